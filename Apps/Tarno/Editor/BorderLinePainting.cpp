/*
 * Draws a border edge as one pen stroke, or as two parallel solid strokes on either side of it.
 * The span function gives the total breadth, from which the stroke function works out how far each
 * of the two lines lies from the edge.
 */
#include "Editor/BorderLinePainting.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace tarno {

qreal borderLineSpan(BorderLine::Style style, qreal width)
{
    switch (style) {
    case BorderLine::Style::doubled:
        return 3 * width;
    case BorderLine::Style::thinThick:
    case BorderLine::Style::thickThin:
        return width * (1 + 2 * thinLineShare);
    default:
        return width;
    }
}

void strokeBorderLine(QPainter* painter, const QBrush& brush, BorderLine::Style style, qreal width, QPointF a,
                      QPointF b, QPointF outward)
{
    if (!isTwoLines(style)) {
        Qt::PenStyle pen = Qt::SolidLine;
        if (style == BorderLine::Style::dotted) {
            pen = Qt::DotLine;
        } else if (style == BorderLine::Style::dashed) {
            pen = Qt::DashLine;
        }
        painter->setPen(QPen(brush, width, pen, Qt::SquareCap));
        painter->drawLine(a, b);
        return;
    }
    const qreal length = std::hypot(outward.x(), outward.y());
    // A zero outward vector gives no direction: both lines then fall on the edge itself, and
    // nothing is divided by zero.
    const QPointF unit = length > 0 ? outward / length : QPointF();
    const qreal thin = width * thinLineShare;
    qreal innerWidth = width;
    qreal outerWidth = width;
    if (style == BorderLine::Style::thinThick) {
        innerWidth = thin;
    } else if (style == BorderLine::Style::thickThin) {
        outerWidth = thin;
    }
    // Offsets run to the lines' centres, negative towards the framed side. A double line of width
    // 2 spans 6, so half is 3 and the centres lie at -2 and 2, with a gap of 2 between.
    const qreal half = borderLineSpan(style, width) / 2;
    const auto line = [&](qreal lineWidth, qreal offset) {
        painter->setPen(QPen(brush, lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(a + unit * offset, b + unit * offset);
    };
    line(innerWidth, -half + innerWidth / 2);
    line(outerWidth, half - outerWidth / 2);
}

} // namespace tarno
