#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace tarno {

// Reads "RRGGBB" or "AARRGGBB", with an optional leading "#" and surrounding
// white space, into an sRGB colour. Eight digits whose alpha is "00" are read
// as the opaque six-digit colour, since stored colours are written that way.
// Like a lenient scanner, reading stops at the first non-hex character and
// keeps what was read so far ("12345G" gives 0x012345); an optional "0x"
// prefix is accepted. Absent when the length is neither 6 nor 8.
std::optional<QColor> colorFromHexString(const QString& text);

} // namespace tarno
