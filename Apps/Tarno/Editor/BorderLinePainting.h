#pragma once

// Border lines drawn as one line or two: a double line, or a thin and a
// thick one with the thick one on the outside (thinThick) or the inside
// (thickThin).

#include "TarnoEngine/RichDocument.h"

#include <QBrush>
#include <QPointF>

class QPainter;

namespace tarno {

// How wide the line or lines of a border of `width` are across: a double
// line is two lines of the width a width apart, a thin and thick pair a
// line of the width with a thinner one beside it.
qreal borderLineSpan(BorderLine::Style style, qreal width);

// Strokes the border from `a` to `b`, its lines centred on that edge;
// `outward` points away from what the border frames. Dotted, dashed and
// solid lines are one line.
void strokeBorderLine(QPainter* painter, const QBrush& brush, BorderLine::Style style, qreal width, QPointF a,
                      QPointF b, QPointF outward);

} // namespace tarno
