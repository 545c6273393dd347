/*
 * Strips characters that XML forbids from UTF-8 text, given whole or in pieces. Both routes decode
 * with sequenceLength() and judge the result with isAllowed(). The whole-text route validates
 * everything before it removes anything, so it can still hand back invalid text untouched. The
 * piecewise route cannot look ahead: it carries an unfinished character from one add() to the
 * next, and after the first invalid bytes it only copies. Pieces must come in text order, with
 * finish() after the last one.
 */
#include "TarnoEngine/XmlCharacterFilter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tarno {
namespace {

// Length of the valid UTF-8 sequence at `i`, or nothing when it is invalid
// (overlong forms, encoded surrogates and values past U+10FFFF included).
std::optional<std::size_t> sequenceLength(const std::uint8_t* text, std::size_t size, std::size_t i,
                                          char32_t& scalar)
{
    const std::uint8_t lead = text[i];
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        scalar = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte gives the top bits and each further byte adds six: E2 82 AC starts at 2,
        // becomes 0x82, then 0x20AC. The minimum catches overlong forms: C0 80 decodes to 0, which
        // is below 0x80.
        length = 2, scalar = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, scalar = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, scalar = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Tested before the loop, which would otherwise read past the end for a cut sequence.
    if (i + length > size)
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const std::uint8_t next = text[i + k];
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        scalar = (scalar << 6) | (next & 0x3F);
    }
    if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
        return std::nullopt;
    return length;
}

std::optional<std::size_t> sequenceLength(const Bytes& text, std::size_t i, char32_t& scalar)
{
    return sequenceLength(text.data(), text.size(), i, scalar);
}

// Expects a scalar that sequenceLength() accepted; surrogates and values past U+10FFFF are not
// tested again here.
bool isAllowed(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// The length a lead byte announces; 0 for a byte no sequence starts with.
std::size_t announcedLength(std::uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Whether the bytes from `i` to the end begin a sequence the next piece may
// complete.
bool cutShort(const std::uint8_t* text, std::size_t size, std::size_t i)
{
    const std::size_t length = announcedLength(text[i]);
    // When all announced bytes are present, the sequence failed because of their values, and more
    // text cannot mend it. E2 82 at the end is cut short; E2 41 is not.
    if (length < 2 || i + length <= size)
        return false;
    for (std::size_t k = i + 1; k < size; ++k) {
        if ((text[k] & 0xC0) != 0x80)
            return false;
    }
    return true;
}

} // namespace

Bytes removeDisallowedXmlCharacters(Bytes text)
{
    // One validating pass; a second, copying pass only when something must go.
    bool needsFilter = false;
    for (std::size_t i = 0; i < text.size();) {
        // Eight plain ASCII bytes at a time: no byte with the top bit set and
        // none below 0x20 (each byte + 0x60 stays below 0x80 only for those).
        if (i + 8 <= text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof word);
            constexpr std::uint64_t high = 0x8080808080808080ull;
            // 0x1F + 0x60 is 0x7F and 0x20 + 0x60 is 0x80, so the sum's top bit marks bytes from
            // 0x20 up. With all top bits clear in the word, a sum is at most 0xDF and no carry
            // reaches the next byte.
            if (((word | (word + 0x6060606060606060ull)) & high) == high && (word & high) == 0) {
                i += 8;
                continue;
            }
        }
        if (text[i] >= 0x20 && text[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t scalar = 0;
        const auto length = sequenceLength(text, i, scalar);
        if (!length)
            return text;
        needsFilter = needsFilter || !isAllowed(scalar);
        i += *length;
    }
    if (!needsFilter)
        return text;

    Bytes kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t scalar = 0;
        // Dereferenced without a test because the first pass accepted every sequence at these same
        // positions.
        const std::size_t length = *sequenceLength(text, i, scalar);
        if (isAllowed(scalar))
            kept.insert(kept.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                        text.begin() + static_cast<std::ptrdiff_t>(i + length));
        i += length;
    }
    return kept;
}

void XmlCharacterPieces::add(std::string_view piece, std::string& out)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(piece.data());
    const std::size_t size = piece.size();
    std::size_t i = 0;
    if (m_heldSize > 0) {
        const std::size_t length = announcedLength(m_held[0]);
        // Takes continuation bytes only; any other byte stays in the piece. The announced length
        // is at most 4, so m_held cannot overflow.
        while (m_heldSize < length && i < size && (data[i] & 0xC0) == 0x80)
            m_held[m_heldSize++] = data[i++];
        if (m_heldSize < length && i == size)
            return; // a piece shorter than the character
        char32_t scalar = 0;
        // If another byte interrupted the character, m_heldSize is below the announced length,
        // decoding fails, and the held bytes go out unchanged.
        const auto complete = sequenceLength(m_held.data(), m_heldSize, 0, scalar);
        m_valid = complete.has_value();
        if (!m_valid || isAllowed(scalar))
            out.append(reinterpret_cast<const char*>(m_held.data()), m_heldSize);
        else
            m_removedAny = true;
        m_heldSize = 0;
    }
    if (!m_valid) {
        out.append(piece.substr(i));
        return;
    }
    // Start of the run not yet written to `out`. For 'a', 0x01, 'b' the run "a" is appended at the
    // 0x01, keptFrom becomes 2, and "b" follows at the end.
    std::size_t keptFrom = i;
    while (i < size) {
        if (data[i] >= 0x20 && data[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t scalar = 0;
        const auto length = sequenceLength(data, size, i, scalar);
        if (!length) {
            out.append(piece.substr(keptFrom, i - keptFrom));
            if (cutShort(data, size, i)) {
                // At most three bytes, since the sequence needs more than the piece has left.
                m_heldSize = size - i;
                std::copy(data + i, data + size, m_held.begin());
            } else {
                m_valid = false;
                out.append(piece.substr(i));
            }
            return;
        }
        if (!isAllowed(scalar)) {
            out.append(piece.substr(keptFrom, i - keptFrom));
            m_removedAny = true;
            keptFrom = i + *length;
        }
        i += *length;
    }
    out.append(piece.substr(keptFrom));
}

void XmlCharacterPieces::finish(std::string& out)
{
    // With nothing held, m_valid keeps the verdict add() reached.
    if (m_heldSize == 0)
        return;
    m_valid = false;
    out.append(reinterpret_cast<const char*>(m_held.data()), m_heldSize);
    m_heldSize = 0;
}

} // namespace tarno
