/*
 * Turns attribute text from a DOCX file into switches, numbers, lengths and colours, giving
 * nothing where a number, length or colour does not parse as a whole. The number parsers underlie
 * the font size and VML length readers, and the highlight reader maps a name to hex before the
 * colour check. The functions keep no state, and the style values returned as views point into the
 * caller's text.
 */
#include "TarnoEngine/DocxValues.h"

#include "TarnoEngine/FontSizeBounds.h"
#include "TarnoEngine/XmlReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace tarno::docx {
namespace {

// Drops one plus only where no second sign follows: "+5" becomes "5", while "+-5" keeps its plus
// and so fails in from_chars instead of reading as -5.
std::string_view withoutPlus(std::string_view text)
{
    // from_chars takes a minus sign only; a leading plus is also a sign here.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

bool isOn(std::optional<std::string_view> value)
{
    // The comparison is case-sensitive, so "False" and an empty value both count as on.
    return !value || (*value != "0" && *value != "false" && *value != "off");
}

std::optional<double> parseDecimal(std::string_view text)
{
    text = withoutPlus(text);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing text such as "12pt", and isfinite rejects "inf" and "nan",
    // which from_chars accepts for a double.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> parseInteger(std::string_view text)
{
    text = withoutPlus(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::string_view> vmlStyleValue(std::string_view style, std::string_view property)
{
    const auto trimmed = [](std::string_view text) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        return text;
    };
    while (!style.empty()) {
        const auto end = style.find(';');
        const std::string_view declaration = style.substr(0, end);
        // The last declaration may lack a semicolon: substr has then taken all the remaining text,
        // and emptying the style ends the loop.
        style = end == std::string_view::npos ? std::string_view() : style.substr(end + 1);
        const auto colon = declaration.find(':');
        // The split is at the first colon, so a value may hold colons of its own. The first
        // declaration of the property wins, and its name must match in case.
        if (colon != std::string_view::npos && trimmed(declaration.substr(0, colon)) == property)
            return trimmed(declaration.substr(colon + 1));
    }
    return std::nullopt;
}

std::optional<double> vmlStyleLength(std::string_view style, std::string_view property)
{
    if (const auto found = vmlStyleValue(style, property)) {
        const std::string_view value = *found;
        // Points per unit. The empty unit has to stay last, because every string ends with it and
        // it would otherwise match before the named ones.
        static constexpr std::array<std::pair<std::string_view, double>, 7> units{{{"pt", 1.0},
                                                                                   {"pc", 12.0},
                                                                                   {"in", 72.0},
                                                                                   {"cm", 72.0 / 2.54},
                                                                                   {"mm", 72.0 / 25.4},
                                                                                   {"px", 0.75},
                                                                                   {"", 0.75}}};
        for (const auto& [unit, points] : units) {
            if (!value.ends_with(unit))
                continue;
            std::string_view digits = value.substr(0, value.size() - unit.size());
            while (!digits.empty() && digits.back() == ' ')
                digits.remove_suffix(1);
            // "1.5in" leaves "1.5", which gives 1.5 * 72 = 108 points. An unlisted unit such as
            // "50%" reaches the empty entry with its sign still attached, so it fails to parse
            // here.
            const auto number = parseDecimal(digits);
            if (number && *number > 0)
                return *number * points;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool holdsComplexScript(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the UTF-8 sequence, from one to four bytes.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut off by the end of the text is not decoded, which keeps the loop below
        // from reading past the end.
        if (i + length > text.size())
            break;
        // The mask keeps the lead byte's payload bits, and each following byte adds six more: D7
        // 90 gives 0x17, then (0x17 << 6) | 0x10 = 0x5D0, a Hebrew letter.
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        // The last two ranges hold the Hebrew and Arabic presentation forms, which are encoded
        // apart from the scripts' main blocks.
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0FFF) || (c >= 0xFB1D && c <= 0xFDFF) ||
            (c >= 0xFE70 && c <= 0xFEFF))
            return true;
    }
    return false;
}

std::optional<double> fontSizeFromHalfPoints(std::string_view text)
{
    const auto halfPoints = parseDecimal(text);
    if (!halfPoints)
        return std::nullopt;
    // "21" becomes 10.5 points before the bounds apply.
    return boundedFontSize(*halfPoints * 0.5);
}

std::optional<std::string> normalizedColor(std::string_view text)
{
    // The length test alone turns away "auto" and "none"; a leading "#" fails it too.
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), isHexDigit))
        return std::nullopt;
    std::string color(text);
    std::transform(color.begin(), color.end(), color.begin(), upper);
    return color;
}

std::string highlightHexFromName(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> table{{
        {"yellow", "FFFF00"},
        {"green", "00FF00"},
        {"cyan", "00FFFF"},
        {"magenta", "FF00FF"},
        {"blue", "0000FF"},
        {"red", "FF0000"},
        {"darkblue", "000080"},
        {"darkcyan", "008080"},
        {"darkgreen", "008000"},
        {"darkmagenta", "800080"},
        {"darkred", "800000"},
        {"darkyellow", "808000"},
        {"darkgray", "808080"},
        {"darkgrey", "808080"},
        {"lightgray", "C0C0C0"},
        {"lightgrey", "C0C0C0"},
        {"black", "000000"},
        {"white", "FFFFFF"},
    }};
    // The longest key, "darkmagenta", has 11 characters, so a longer name cannot match and is not
    // copied for the lookup.
    if (name.size() <= 11) {
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
        for (const auto& [key, hex] : table) {
            if (lower == key)
                return std::string(hex);
        }
    }
    return std::string(name);
}

std::optional<std::string> highlightColor(std::string_view value)
{
    // An unknown name comes back unchanged from the lookup, so "none" fails the colour check,
    // while a value already written as six hex digits passes it.
    return normalizedColor(highlightHexFromName(value));
}

bool isSkippedContent(std::string_view localName)
{
    static constexpr std::array<std::string_view, 13> names{
        "del",       "delText",       "delInstrText",  "moveFrom",   "pPrChange",
        "rPrChange", "tcPrChange",    "tblPrChange",   "trPrChange", "sectPrChange",
        "Fallback",  "tblGridChange", "tblPrExChange",
    };
    // Names are compared without a namespace prefix and with exact case, as in "Fallback".
    return std::find(names.begin(), names.end(), localName) != names.end();
}

std::vector<std::pair<std::string, std::string>> namespaceDeclarations(const XmlAttributes& attributes)
{
    std::vector<std::pair<std::string, std::string>> declarations;
    attributes.forEach([&](std::string_view name, std::string_view value) {
        // The prefix starts after the six characters of "xmlns:". A default declaration, plain
        // "xmlns", has no colon and is left out.
        if (name.starts_with("xmlns:"))
            declarations.emplace_back(name.substr(6), value);
    });
    return declarations;
}

} // namespace tarno::docx
