#pragma once

// The one conversion between colours and the model's colour strings: six
// hexadecimal digits RRGGBB, no "#".

#include <QColor>
#include <QString>

#include <optional>

namespace tarno {

// Six upper-case digits of the colour in sRGB. Each component is clamped to
// 0...1, multiplied by 255 and truncated (0.5 gives 7F), never rounded; alpha
// is ignored. An invalid colour gives "000000".
QString hexString(const QColor& color);

// The opaque colour a translucent one shows over white paper (an opaque
// colour is itself); the model's colours have no alpha.
QColor shownOnWhite(const QColor& color);

// The colour of a six-digit string: surrounding white space and one leading
// "#" are dropped; anything but six characters gives nothing. The six are
// read as one hexadecimal number up to the first non-digit (an optional "0x"
// is skipped), so "12345G" is 0x012345 and "GGGGGG" is black.
std::optional<QColor> colorFromHexString(QStringView string);

} // namespace tarno
