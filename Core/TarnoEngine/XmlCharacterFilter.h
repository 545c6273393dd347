#pragma once

#include "FormatKit/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarno {

// Removes from UTF-8 text every character that XML 1.0 does not allow (the
// control characters other than tab, line feed and carriage return, U+FFFE
// and U+FFFF), which some producers leave in package parts and which would
// otherwise make the whole part unreadable. Text that is not valid UTF-8 is
// returned unchanged; so is text with nothing to remove, without a copy.
Bytes removeDisallowedXmlCharacters(Bytes text);

// The same removal over a text that comes in pieces: a character split
// between two pieces is held back until the next. Whether the whole text
// is UTF-8 is known only at its end, so pieces are cleaned as if it were,
// and passed on unchanged from the first bytes that are not. The output is
// what removeDisallowedXmlCharacters() gives the whole text, unless the
// text proved no UTF-8 (not valid() after finish()) once something had been
// removed (removedAny()).
class XmlCharacterPieces
{
public:
    // Appends the piece, cleaned, to `out`.
    void add(std::string_view piece, std::string& out);
    // Appends what is held back (a character the text ends inside, which
    // makes the text no UTF-8).
    void finish(std::string& out);
    bool valid() const { return m_valid; }
    bool removedAny() const { return m_removedAny; }

private:
    std::array<std::uint8_t, 4> m_held{};
    std::size_t m_heldSize = 0;
    bool m_valid = true;
    bool m_removedAny = false;
};

} // namespace tarno
