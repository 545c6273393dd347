#pragma once

#include <QBrush>
#include <QColor>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QTextBlockFormat;

namespace tarno {

struct ParagraphBorder
{
    QColor color;
    qreal width = 0; // points
};

// The shading and borders drawn around a paragraph.
struct ParagraphDecoration
{
    QBrush background;
    std::optional<ParagraphBorder> top, left, bottom, right;

    bool isEmpty() const { return background.style() == Qt::NoBrush && !top && !left && !bottom && !right; }
};

ParagraphDecoration paragraphDecoration(const QTextBlockFormat& format);

// Fills and strokes `box`, the lines of a paragraph on one page, with a
// little room on either side.
void drawParagraphDecoration(QPainter* painter, const ParagraphDecoration& decoration, const QRectF& box);

// Reads a border value "RRGGBB:size", the size in eighths of a point;
// nothing for a malformed value.
std::optional<ParagraphBorder> parseParagraphBorder(const QString& value);

} // namespace tarno
