#include "TarnoEngine/XmlText.h"

#include <array>
#include <cstdint>

namespace tarno::XmlText {

namespace {

bool isAllowedScalar(char32_t c)
{
    if (c < 0x20) {
        return c == 0x09 || c == 0x0A || c == 0x0D;
    }
    return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of the well-formed UTF-8 sequence starting at text[i] and its
// scalar value; 0 when the bytes there are not a well-formed sequence
// (stray continuation byte, truncated, overlong, surrogate, above U+10FFFF).
std::size_t decodeScalar(std::string_view text, std::size_t i, char32_t& scalar)
{
    const auto byteAt = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byteAt(i);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const std::uint8_t next = byteAt(i + k);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    scalar = value;
    return length;
}

// The bytes that are not copied as they are: markup characters, control
// characters and the start of every multi-byte sequence.
constexpr auto attentionTable = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 0x20; ++b)
        table[b] = b != 0x09 && b != 0x0A;
    for (int b = 0x80; b < 0x100; ++b)
        table[b] = true;
    table['&'] = table['<'] = table['>'] = table['"'] = true;
    return table;
}();

bool needsAttention(std::uint8_t byte)
{
    return attentionTable[byte];
}

} // namespace

void appendEscaped(std::string& out, std::string_view text)
{
    // Most text needs nothing done: it goes over in runs, and only the bytes
    // a run ends at are looked at one by one.
    std::size_t runStart = 0;
    std::size_t i = 0;
    const auto flush = [&] { out.append(text.data() + runStart, i - runStart); };
    while (i < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (!needsAttention(byte)) {
            ++i;
            continue;
        }
        if (byte >= 0x80) {
            char32_t scalar = 0;
            const std::size_t length = decodeScalar(text, i, scalar);
            if (length != 0 && isAllowedScalar(scalar)) {
                i += length;
                continue;
            }
            // A byte that belongs to no well-formed sequence is dropped, and
            // so is a scalar XML does not allow.
            flush();
            i += length == 0 ? 1 : length;
            runStart = i;
            continue;
        }
        flush();
        switch (byte) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (isAllowedScalar(byte)) {
                out += static_cast<char>(byte);
            }
            break;
        }
        ++i;
        runStart = i;
    }
    flush();
}

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

bool isHexColor(std::string_view color)
{
    if (color.size() != 6) {
        return false;
    }
    for (const char c : color) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

} // namespace tarno::XmlText
