#pragma once

#include "TarnoEngine/RichDocument.h"

#include <QBrush>
#include <QColor>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QTextBlock;
class QTextBlockFormat;

namespace tarno {

struct ParagraphBorder
{
    QColor color;
    qreal width = 0; // points
    // Between the text and the border, in points, as a file gives it: the
    // paragraph then makes room for it and the border's width.
    std::optional<qreal> space;
    // Solid, or two lines (width is then each line's, or the thick one's).
    BorderLine::Style line = BorderLine::Style::solid;

    // How wide the border's lines are across.
    qreal span() const;
    // How much further than its text the paragraph reaches on that side.
    qreal room() const { return space ? *space + span() : 0; }

    bool operator==(const ParagraphBorder&) const = default;
};

// The shading and borders drawn around a paragraph.
struct ParagraphDecoration
{
    QBrush background;
    std::optional<ParagraphBorder> top, left, bottom, right;

    bool isEmpty() const { return background.style() == Qt::NoBrush && !top && !left && !bottom && !right; }
    qreal topRoom() const { return top ? top->room() : 0; }
    qreal bottomRoom() const { return bottom ? bottom->room() : 0; }
};

ParagraphDecoration paragraphDecoration(const QTextBlockFormat& format);

// Whether `second`, the paragraph after `first` in the same text, is framed
// with it as one: both have borders, the same borders and indents. No
// border is drawn between them and neither keeps room for one there.
bool bordersJoin(const QTextBlock& first, const QTextBlock& second);

// Fills and strokes `box`, the lines of a paragraph on one page, with a
// little room on either side; a top or bottom border with a file's spacing
// stands that far from the lines, in the room the paragraph keeps for it.
void drawParagraphDecoration(QPainter* painter, const ParagraphDecoration& decoration, const QRectF& box);

// Reads a border value "RRGGBB:size" or "RRGGBB:size:space", the size in
// eighths of a point and the space in points, and a last field naming two
// lines ("double", "thinThick", "thickThin"); nothing for a malformed value.
std::optional<ParagraphBorder> parseParagraphBorder(const QString& value);

} // namespace tarno
