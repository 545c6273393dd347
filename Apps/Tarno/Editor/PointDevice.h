#pragma once

#include <QtGlobal>

class QPaintDevice;

namespace tarno {

// A 72-dpi paint device, shared by every user. Text laid out on it resolves a size in
// points to that many layout units, so it draws at its size under any
// painter scale (QPainter::setFont would resolve fonts again for the target
// device: 16.7 times too big in a PDF).
QPaintDevice* pointDevice();

// QTextEngine scales tab positions by the device's dpi over Qt's default
// dpi; a position in points times this factor lands on that many points of
// a layout on pointDevice().
qreal tabPositionScale();

} // namespace tarno
