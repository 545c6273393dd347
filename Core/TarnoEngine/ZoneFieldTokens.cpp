/*
 * Maps field instructions to the tokens shown in zone text, and cuts zone text back into plain
 * stretches and fields. The two functions share no state and meet only in the token spellings, so
 * a token changed in one must be changed in the other. Plain pieces are views into the caller's
 * text, which must outlive them.
 */
#include "TarnoEngine/ZoneFieldTokens.h"

#include "TarnoEngine/FieldInstructions.h"

#include <algorithm>
#include <array>
#include <string>

namespace tarno {

std::optional<std::string_view> zoneFieldToken(std::string_view instruction)
{
    const std::string type = fieldTypeAndRest(instruction).first;
    if (type == "NUMPAGES" || type == "SECTIONPAGES")
        return "{pages}";
    if (type == "PAGE")
        return "{page}";
    if (type == "DATE" || type == "CREATEDATE" || type == "SAVEDATE" || type == "PRINTDATE")
        return "{date}";
    if (type == "TIME")
        return "{time}";
    return std::nullopt;
}

std::vector<ZoneTextPiece> splitZoneFields(std::string_view text)
{
    struct Token
    {
        std::string_view text;
        std::array<ZoneTextPiece, 4> pieces;
        // How many of the four slots are in use; the rest stay empty and are not copied.
        std::size_t count;
    };
    static constexpr Token tokens[] = {
        {"{page}", {ZoneTextPiece{{}, ZoneField::page}}, 1},
        {"{pages}", {ZoneTextPiece{{}, ZoneField::pageCount}}, 1},
        {"{pageXofY}",
         {ZoneTextPiece{"Page ", {}}, ZoneTextPiece{{}, ZoneField::page}, ZoneTextPiece{" of ", {}},
          ZoneTextPiece{{}, ZoneField::pageCount}},
         4},
        {"{date}", {ZoneTextPiece{{}, ZoneField::date}}, 1},
        {"{time}", {ZoneTextPiece{{}, ZoneField::time}}, 1},
    };
    std::vector<ZoneTextPiece> pieces;
    std::size_t plainStart = 0;
    std::size_t i = text.find('{');
    while (i != std::string_view::npos) {
        const Token* match = nullptr;
        // The closing brace is part of each token, so "{page}" cannot match the start of "{pages}"
        // and the table order does not matter.
        for (const Token& token : tokens) {
            if (text.substr(i, token.text.size()) == token.text) {
                match = &token;
                break;
            }
        }
        if (!match) {
            // An unknown brace stays plain text because plainStart does not move: "{x}{page}"
            // gives "{x}", then the page field.
            i = text.find('{', i + 1);
            continue;
        }
        if (i > plainStart)
            pieces.push_back({text.substr(plainStart, i - plainStart), std::nullopt});
        pieces.insert(pieces.end(), match->pieces.begin(), match->pieces.begin() + match->count);
        plainStart = i + match->text.size();
        i = text.find('{', plainStart);
    }
    // Empty text still gives one empty piece, while text ending in a token gets no empty tail.
    if (plainStart < text.size() || pieces.empty())
        pieces.push_back({text.substr(plainStart), std::nullopt});
    return pieces;
}

} // namespace tarno
