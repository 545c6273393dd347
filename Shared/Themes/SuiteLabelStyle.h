#pragma once

class QWidget;

namespace tarno {

// The section-label look: the theme's label font, upper case, tracked by half
// a point, in the secondary text colour (following light and dark).
void applySuiteLabelStyle(QWidget* label);

} // namespace tarno
