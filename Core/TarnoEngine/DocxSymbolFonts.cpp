/*
 * Turns text set in the Symbol or Wingdings font into the Unicode characters those fonts draw. Two
 * constant tables pair a one-byte glyph code with a character, and symbolFontCharacter picks one
 * of them by font name after folding a private-use code down to its low byte. symbolFontText walks
 * the UTF-8 text of a run, decodes the codes worth looking up, asks symbolFontCharacter for each
 * and writes the answer through utf8. symbolCode reads a code written as hexadecimal digits, in
 * the form symbolFontCharacter takes. Nothing here keeps state between calls.
 */
#include "TarnoEngine/DocxSymbolFonts.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tarno::docx {
namespace {

using Mapping = std::pair<unsigned char, char32_t>;

// Symbol: Greek, mathematics and arrows. Codes of printable ASCII that are
// not listed show their own character.
constexpr Mapping symbolFont[] = {
    {0x22, U'\u2200'}, {0x24, U'\u2203'}, {0x27, U'\u220B'}, {0x2A, U'\u2217'}, {0x2D, U'\u2212'},
    {0x40, U'\u2245'}, {0x41, U'\u0391'}, {0x42, U'\u0392'}, {0x43, U'\u03A7'}, {0x44, U'\u0394'},
    {0x45, U'\u0395'}, {0x46, U'\u03A6'}, {0x47, U'\u0393'}, {0x48, U'\u0397'}, {0x49, U'\u0399'},
    {0x4A, U'\u03D1'}, {0x4B, U'\u039A'}, {0x4C, U'\u039B'}, {0x4D, U'\u039C'}, {0x4E, U'\u039D'},
    {0x4F, U'\u039F'}, {0x50, U'\u03A0'}, {0x51, U'\u0398'}, {0x52, U'\u03A1'}, {0x53, U'\u03A3'},
    {0x54, U'\u03A4'}, {0x55, U'\u03A5'}, {0x56, U'\u03C2'}, {0x57, U'\u03A9'}, {0x58, U'\u039E'},
    {0x59, U'\u03A8'}, {0x5A, U'\u0396'}, {0x5C, U'\u2234'}, {0x5E, U'\u22A5'}, {0x60, U'\u203E'},
    {0x61, U'\u03B1'}, {0x62, U'\u03B2'}, {0x63, U'\u03C7'}, {0x64, U'\u03B4'}, {0x65, U'\u03B5'},
    {0x66, U'\u03C6'}, {0x67, U'\u03B3'}, {0x68, U'\u03B7'}, {0x69, U'\u03B9'}, {0x6A, U'\u03D5'},
    {0x6B, U'\u03BA'}, {0x6C, U'\u03BB'}, {0x6D, U'\u03BC'}, {0x6E, U'\u03BD'}, {0x6F, U'\u03BF'},
    {0x70, U'\u03C0'}, {0x71, U'\u03B8'}, {0x72, U'\u03C1'}, {0x73, U'\u03C3'}, {0x74, U'\u03C4'},
    {0x75, U'\u03C5'}, {0x76, U'\u03D6'}, {0x77, U'\u03C9'}, {0x78, U'\u03BE'}, {0x79, U'\u03C8'},
    {0x7A, U'\u03B6'}, {0x7E, U'\u223C'}, {0xA0, U'\u20AC'}, {0xA1, U'\u03D2'}, {0xA2, U'\u2032'},
    {0xA3, U'\u2264'}, {0xA4, U'\u2044'}, {0xA5, U'\u221E'}, {0xA6, U'\u0192'}, {0xA7, U'\u2663'},
    {0xA8, U'\u2666'}, {0xA9, U'\u2665'}, {0xAA, U'\u2660'}, {0xAB, U'\u2194'}, {0xAC, U'\u2190'},
    {0xAD, U'\u2191'}, {0xAE, U'\u2192'}, {0xAF, U'\u2193'}, {0xB0, U'\u00B0'}, {0xB1, U'\u00B1'},
    {0xB2, U'\u2033'}, {0xB3, U'\u2265'}, {0xB4, U'\u00D7'}, {0xB5, U'\u221D'}, {0xB6, U'\u2202'},
    {0xB7, U'\u2022'}, {0xB8, U'\u00F7'}, {0xB9, U'\u2260'}, {0xBA, U'\u2261'}, {0xBB, U'\u2248'},
    {0xBC, U'\u2026'}, {0xBF, U'\u21B5'}, {0xC0, U'\u2135'}, {0xC1, U'\u2111'}, {0xC2, U'\u211C'},
    {0xC3, U'\u2118'}, {0xC4, U'\u2297'}, {0xC5, U'\u2295'}, {0xC6, U'\u2205'}, {0xC7, U'\u2229'},
    {0xC8, U'\u222A'}, {0xC9, U'\u2283'}, {0xCA, U'\u2287'}, {0xCB, U'\u2284'}, {0xCC, U'\u2282'},
    {0xCD, U'\u2286'}, {0xCE, U'\u2208'}, {0xCF, U'\u2209'}, {0xD0, U'\u2220'}, {0xD1, U'\u2207'},
    {0xD2, U'\u00AE'}, {0xD3, U'\u00A9'}, {0xD4, U'\u2122'}, {0xD5, U'\u220F'}, {0xD6, U'\u221A'},
    {0xD7, U'\u22C5'}, {0xD8, U'\u00AC'}, {0xD9, U'\u2227'}, {0xDA, U'\u2228'}, {0xDB, U'\u21D4'},
    {0xDC, U'\u21D0'}, {0xDD, U'\u21D1'}, {0xDE, U'\u21D2'}, {0xDF, U'\u21D3'}, {0xE0, U'\u25CA'},
    {0xE1, U'\u2329'}, {0xE2, U'\u00AE'}, {0xE3, U'\u00A9'}, {0xE4, U'\u2122'}, {0xE5, U'\u2211'},
    {0xF1, U'\u232A'}, {0xF2, U'\u222B'},
};

// Wingdings: the bullets, boxes, check marks, arrows and hands documents
// use it for. Where Unicode's own character is rare in fonts, a common one
// of the same look stands in (the arrows).
constexpr Mapping wingdingsFont[] = {
    {0x21, U'\u270F'},     {0x22, U'\u2702'},     {0x23, U'\u2701'}, {0x28, U'\u260E'},
    {0x29, U'\u2706'},     {0x2A, U'\u2709'},     {0x36, U'\u231B'}, {0x37, U'\u2328'},
    {0x3E, U'\u2707'},     {0x3F, U'\u270D'},     {0x41, U'\u270C'}, {0x42, U'\U0001F44C'},
    {0x43, U'\U0001F44D'}, {0x44, U'\U0001F44E'}, {0x45, U'\u261C'}, {0x46, U'\u261E'},
    {0x47, U'\u261D'},     {0x48, U'\u261F'},     {0x4A, U'\u263A'}, {0x4B, U'\U0001F610'},
    {0x4C, U'\u2639'},     {0x4E, U'\u2620'},     {0x4F, U'\u2690'}, {0x51, U'\u2708'},
    {0x52, U'\u263C'},     {0x54, U'\u2744'},     {0x56, U'\u271E'}, {0x58, U'\u2720'},
    {0x59, U'\u2721'},     {0x5A, U'\u262A'},     {0x5B, U'\u262F'}, {0x5D, U'\u2638'},
    {0x5E, U'\u2648'},     {0x5F, U'\u2649'},     {0x60, U'\u264A'}, {0x61, U'\u264B'},
    {0x62, U'\u264C'},     {0x63, U'\u264D'},     {0x64, U'\u264E'}, {0x65, U'\u264F'},
    {0x66, U'\u2650'},     {0x67, U'\u2651'},     {0x68, U'\u2652'}, {0x69, U'\u2653'},
    {0x6C, U'\u25CF'},     {0x6D, U'\u274D'},     {0x6E, U'\u25A0'}, {0x6F, U'\u25A1'},
    {0x71, U'\u2751'},     {0x72, U'\u2752'},     {0x73, U'\u2B27'}, {0x74, U'\u29EB'},
    {0x75, U'\u25C6'},     {0x76, U'\u2756'},     {0x77, U'\u2B25'}, {0x78, U'\u2327'},
    {0x7A, U'\u2318'},     {0x7B, U'\u2740'},     {0x7C, U'\u273F'}, {0x7D, U'\u275D'},
    {0x7E, U'\u275E'},     {0x80, U'\u24EA'},     {0x81, U'\u2460'}, {0x82, U'\u2461'},
    {0x83, U'\u2462'},     {0x84, U'\u2463'},     {0x85, U'\u2464'}, {0x86, U'\u2465'},
    {0x87, U'\u2466'},     {0x88, U'\u2467'},     {0x89, U'\u2468'}, {0x8A, U'\u2469'},
    {0x8B, U'\u24FF'},     {0x8C, U'\u2776'},     {0x8D, U'\u2777'}, {0x8E, U'\u2778'},
    {0x8F, U'\u2779'},     {0x90, U'\u277A'},     {0x91, U'\u277B'}, {0x92, U'\u277C'},
    {0x93, U'\u277D'},     {0x94, U'\u277E'},     {0x95, U'\u277F'}, {0x9E, U'\u00B7'},
    {0x9F, U'\u2022'},     {0xA0, U'\u25AA'},     {0xA1, U'\u25CB'}, {0xA4, U'\u25C9'},
    {0xA5, U'\u25CE'},     {0xA7, U'\u25AA'},     {0xA8, U'\u25FB'}, {0xAA, U'\u2726'},
    {0xAB, U'\u2605'},     {0xAC, U'\u2736'},     {0xAD, U'\u2734'}, {0xAE, U'\u2739'},
    {0xAF, U'\u2735'},     {0xB1, U'\u2316'},     {0xB3, U'\u2311'}, {0xD5, U'\u232B'},
    {0xD6, U'\u2326'},     {0xD8, U'\u27A2'},     {0xDF, U'\u2190'}, {0xE0, U'\u2192'},
    {0xE1, U'\u2191'},     {0xE2, U'\u2193'},     {0xE7, U'\u2B05'}, {0xE8, U'\u2794'},
    {0xE9, U'\u2B06'},     {0xEA, U'\u2B07'},     {0xEF, U'\u21E6'}, {0xF0, U'\u21E8'},
    {0xF1, U'\u21E7'},     {0xF2, U'\u21E9'},     {0xF3, U'\u2B04'}, {0xF4, U'\u21F3'},
    {0xFB, U'\u2717'},     {0xFC, U'\u2713'},     {0xFD, U'\u2612'}, {0xFE, U'\u2611'},
};

// Both ends of both names are passed to std::equal, so names of different length differ: "Symbol"
// does not match a longer name that merely starts with it.
bool sameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // std::tolower is undefined for negative values, which a plain char can hold for the bytes
        // of a non-ASCII font name, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Taking the array by reference lets one template serve both tables, whose lengths differ. The
// scan is linear, so the entries need no particular order; if a code were listed twice, the first
// entry would win.
template <std::size_t N> std::optional<char32_t> find(const Mapping (&table)[N], unsigned char code)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [code](const Mapping& mapping) { return mapping.first == code; });
    return found == std::end(table) ? std::nullopt : std::optional<char32_t>(found->second);
}

} // namespace

// The range test comes before the font name is looked at, so 0x2022 comes back unchanged under
// every font, while 0xF0B7 is folded to 0xB7 and looked up.
std::optional<char32_t> symbolFontCharacter(std::string_view font, char32_t code)
{
    // Symbol fonts place their glyphs at F0xx as well as at xx.
    if (code >= 0xF000 && code <= 0xF0FF)
        code -= 0xF000;
    else if (code > 0xFF)
        return code;
    // The code is at most 0xFF by now, so the narrowing loses nothing: 0xF0FC arrives here as
    // 0xFC.
    const auto byte = static_cast<unsigned char>(code);
    if (sameName(font, "Symbol")) {
        if (const auto found = find(symbolFont, byte))
            return found;
        // The table lists only the ASCII codes whose glyph differs, so an unlisted one stands for
        // itself. As `code` is already folded, 0xF031 gives 0x31, the digit 1, and not the
        // private-use value.
        if (byte >= 0x20 && byte < 0x7F)
            return code;
        // Reached for control codes, 0x7F and unlisted upper codes such as 0xF0.
        return std::nullopt;
    }
    // There is no ASCII fallback here, unlike for Symbol: Wingdings draws pictures at the codes of
    // letters, so an unlisted code such as 0x50 gives nothing rather than the letter P.
    if (sameName(font, "Wingdings"))
        return find(wingdingsFont, byte);
    return std::nullopt;
}

bool isSymbolFont(std::string_view font)
{
    return sameName(font, "Symbol") || sameName(font, "Wingdings");
}

// The loop tests `at + 1` against the size, because `size() - 1` would wrap round on empty text.
bool holdsSymbolCodes(std::string_view text)
{
    // F000-F0FF are EF 80-83 and one more byte in UTF-8.
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        // The mask 0xFC lets through exactly the second bytes 80 to 83; U+F0FC, for example, is EF
        // 83 BC. The third byte is not checked. Stepping one byte at a time raises no false match
        // in valid UTF-8, where EF occurs only as a lead byte.
        if (static_cast<unsigned char>(text[at]) == 0xEF &&
            (static_cast<unsigned char>(text[at + 1]) & 0xFC) == 0x80)
            return true;
    }
    return false;
}

std::string symbolFontText(std::string_view font, std::string_view text)
{
    // Without this, codes above FF in other fonts would be no trouble, but every ASCII character
    // would go through a lookup that finds nothing.
    if (!isSymbolFont(font))
        return std::string(text);
    std::string out;
    // Only a starting size: one ASCII byte can become three bytes or more, and the string then
    // grows.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Printable ASCII is one byte; F000-F0FF are EF 80-83 and one more.
        std::size_t length = 0;
        char32_t code = 0;
        if (byte >= 0x20 && byte < 0x7F) {
            length = 1;
            code = byte;
        } else if (byte == 0xEF && at + 2 < text.size() &&
                   (static_cast<unsigned char>(text[at + 1]) & 0xFC) == 0x80 &&
                   (static_cast<unsigned char>(text[at + 2]) & 0xC0) == 0x80) {
            length = 3;
            // Puts the code point back together from its three bytes. For EF 83 BC, 83 gives 3
            // shifted to 0xC0 and BC gives 0x3C, so the code is 0xF0FC.
            code = 0xF000 | (char32_t(static_cast<unsigned char>(text[at + 1]) & 0x3F) << 6) |
                   (static_cast<unsigned char>(text[at + 2]) & 0x3F);
        }
        // A length of 0 marks a byte that starts nothing to look up. Codes F000 to F01F are left
        // out as well, since they would fold to control codes.
        const auto shown = length != 0 && code >= 0x20 && (code < 0xF000 || code >= 0xF020)
                               ? symbolFontCharacter(font, code)
                               : std::nullopt;
        // Keeps a lookup from putting a control character into the text.
        if (shown && *shown >= 0x20 && *shown != 0x7F) {
            out += utf8(*shown);
            at += length;
        } else {
            // Copies a single byte, even of a longer character. The remaining bytes follow on
            // later turns, because continuation bytes (80 to BF) match neither branch above, so
            // characters the table lacks come through whole.
            out += text[at];
            ++at;
        }
    }
    return out;
}

std::optional<char32_t> symbolCode(std::string_view text)
{
    // Six digits give at most 0xFFFFFF, so the sum below cannot overflow. That still allows values
    // past U+10FFFF, which utf8 replaces.
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    char32_t value = 0;
    for (const char c : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
        // One bad character rejects the whole value, so a prefix such as "0x" or a space is not
        // accepted.
        if (digit < 0)
            return std::nullopt;
        // "F0FC" builds up as 15, 240, 3855 and 61692, which is 0xF0FC.
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
}

std::string utf8(char32_t c)
{
    // Must come before the length is chosen: a surrogate would otherwise be written as three bytes
    // that are not valid UTF-8.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes hold 5 and 6 bits: U+03B1 gives CE B1.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes hold 4, 6 and 6 bits: U+2022 gives E2 80 A2.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes hold 3, 6, 6 and 6 bits: U+1F44C, one of the Wingdings hands, gives F0 9F 91
        // 8C.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace tarno::docx
