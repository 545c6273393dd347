#pragma once

// The words a paragraph's border value ends with when it is drawn as two
// lines ("RRGGBB:size:space:double"); a value without one is a single line.

#include "TarnoEngine/RichDocument.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tarno {

// "double", "thinThick" or "thickThin"; empty for a single line.
QString borderLineName(BorderLine::Style style);
// The two-line style a word names; nothing for any other word.
std::optional<BorderLine::Style> borderLineFromName(QStringView name);

} // namespace tarno
