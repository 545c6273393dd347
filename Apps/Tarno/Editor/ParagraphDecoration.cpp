/*
 * Reads a paragraph's shading and borders from its block format and paints them around its lines.
 * Border values are text fields that are checked while being parsed, and a malformed one gives no
 * border instead of a guessed one. The parsed decoration serves both for painting and for deciding
 * whether two neighbouring paragraphs share one frame. Nothing is kept between calls.
 */
#include "Editor/ParagraphDecoration.h"

#include "Document/Text/BorderLineNames.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/BorderLinePainting.h"

#include <QPainter>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextTable>

namespace tarno {

namespace {
// A border wider than this is a corrupt value, not a design.
constexpr qreal maxBorderPoints = 72;
} // namespace

qreal ParagraphBorder::span() const
{
    return borderLineSpan(line, width);
}

std::optional<ParagraphBorder> parseParagraphBorder(const QString& value)
{
    QStringList fields = value.split(u':');
    // The name is looked for in the last field once there are three or more, so it can follow the
    // width directly. A word that is no known name stays in the list and fails below as a number
    // or as a field too many.
    std::optional<BorderLine::Style> line =
        fields.size() > 2 ? borderLineFromName(fields.back()) : std::nullopt;
    if (line) {
        fields.removeLast();
    }
    // Splitting gives at least one field even for an empty value, so the first can be read; its
    // length is then what refuses it.
    const QString& hex = fields[0];
    if (hex.size() != 6 || fields.size() > 3) {
        return std::nullopt;
    }
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    // Four eighths, half a point, when no width is given.
    qreal eighths = 4;
    if (fields.size() > 1) {
        eighths = fields[1].toDouble(&ok);
        if (!ok || !(eighths > 0)) {
            return std::nullopt;
        }
    }
    ParagraphBorder border{QColor::fromRgb(rgb), std::min(eighths / 8.0, maxBorderPoints), std::nullopt};
    if (fields.size() > 2) {
        const qreal space = fields[2].toDouble(&ok);
        if (!ok || !(space >= 0)) {
            return std::nullopt;
        }
        // The space is not divided by 8 as the width is, but it has the same upper limit.
        border.space = std::min(space, maxBorderPoints);
    }
    border.line = line.value_or(BorderLine::Style::solid);
    return border;
}

ParagraphDecoration paragraphDecoration(const QTextBlockFormat& format)
{
    ParagraphDecoration decoration;
    if (format.hasProperty(QTextFormat::BackgroundBrush)) {
        decoration.background = format.background();
    }
    // Comes after the brush so that it wins over it. A value that is no colour leaves the brush in
    // place.
    if (const std::optional<QString> shading = stringValue(format, TextKeys::tarnoParagraphBg)) {
        if (const std::optional<QColor> color = colorFromHexString(*shading)) {
            decoration.background = QBrush(*color);
        }
    }
    auto border = [&](const TextKey& key) -> std::optional<ParagraphBorder> {
        const std::optional<QString> value = stringValue(format, key);
        return value ? parseParagraphBorder(*value) : std::nullopt;
    };
    decoration.top = border(TextKeys::tarnoTopBorder);
    decoration.left = border(TextKeys::tarnoLeftBorder);
    decoration.bottom = border(TextKeys::tarnoBottomBorder);
    decoration.right = border(TextKeys::tarnoRightBorder);
    return decoration;
}

// True when the second paragraph directly follows the first and both have the same borders, side
// margins and table cell. Different shading does not keep them apart.
bool bordersJoin(const QTextBlock& first, const QTextBlock& second)
{
    if (!first.isValid() || !second.isValid() || first.next() != second)
        return false;
    const QTextBlockFormat a = first.blockFormat();
    const QTextBlockFormat b = second.blockFormat();
    // The parsed borders are compared, not their text, so "FF0000" and "ff0000:4" count as the
    // same.
    const ParagraphDecoration framed = paragraphDecoration(a);
    if (!framed.top && !framed.left && !framed.bottom && !framed.right)
        return false;
    const ParagraphDecoration other = paragraphDecoration(b);
    if (framed.top != other.top || framed.left != other.left || framed.bottom != other.bottom ||
        framed.right != other.right || a.leftMargin() != b.leftMargin() || a.rightMargin() != b.rightMargin())
        return false;
    // Not over a table's edge, nor from one of its cells to the next.
    const QTextCursor at(first);
    const QTextCursor after(second);
    QTextTable* table = at.currentTable();
    if (table != after.currentTable())
        return false;
    // Outside tables both pointers are null and the paragraphs join.
    return !table || table->cellAt(first.position()) == table->cellAt(second.position());
}

void drawParagraphDecoration(QPainter* painter, const ParagraphDecoration& decoration, const QRectF& lines)
{
    // Shading and borders stand a little outside the text they frame.
    constexpr qreal inset = 4;
    // A border kept apart from the text has its line's middle half its
    // width inside the room the paragraph keeps for it.
    const auto reach = [](const std::optional<ParagraphBorder>& border) {
        // A space of 6 and a line spanning 2 reach out 7. A border without a space, or no border,
        // adds nothing.
        return border && border->space ? *border->space + border->span() / 2 : 0;
    };
    // Left and right stand out by the fixed inset whatever their borders say; only top and bottom
    // follow their space.
    const QRectF box = lines.adjusted(-inset, -reach(decoration.top), inset, reach(decoration.bottom));
    // Filled before the borders are stroked, or the shading would cover their inner halves.
    if (decoration.background.style() != Qt::NoBrush) {
        painter->fillRect(box, decoration.background);
    }
    // The last point is the direction away from the text, which tells the painting which side of
    // the line is the outer one.
    auto stroke = [&](const ParagraphBorder& border, QPointF a, QPointF b, QPointF outward) {
        strokeBorderLine(painter, QBrush(border.color), border.line, border.width, a, b, outward);
    };
    if (decoration.top) {
        stroke(*decoration.top, box.topLeft(), box.topRight(), QPointF(0, -1));
    }
    if (decoration.bottom) {
        stroke(*decoration.bottom, box.bottomLeft(), box.bottomRight(), QPointF(0, 1));
    }
    if (decoration.left) {
        stroke(*decoration.left, box.topLeft(), box.bottomLeft(), QPointF(-1, 0));
    }
    if (decoration.right) {
        stroke(*decoration.right, box.topRight(), box.bottomRight(), QPointF(1, 0));
    }
}

} // namespace tarno
