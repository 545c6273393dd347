/*
 * Translates a cell's border lines and padding to and from the properties of Qt's cell formats.
 * Writing and reading borders walk the same table of edges, so a line put on an edge is read back
 * from the same properties. A missing property has a meaning: an edge without a width, or a cell
 * lacking any one padding, leaves the matter to the table. The margins a file states for a whole
 * table travel apart from this, as one string of four numbers on the table's format.
 */
#include "Document/Text/TableCellBorders.h"

#include "Document/Text/ColorHex.h"
#include "Document/Text/TextAttributes.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace tarno {

namespace {

struct EdgeProperties
{
    // A pointer to the member of CellEdgeLines for this edge, so that one loop can serve all four
    // through lines.*edge.line.
    std::optional<BorderLine> CellEdgeLines::*line;
    QTextFormat::Property width;
    QTextFormat::Property brush;
    QTextFormat::Property style;
};

// Both setCellEdgeLines and cellEdgeLines go by these rows: a member paired with another edge's
// property would move its line to that edge.
constexpr std::array<EdgeProperties, 4> edges{{
    {&CellEdgeLines::top, QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush,
     QTextFormat::TableCellTopBorderStyle},
    {&CellEdgeLines::left, QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush,
     QTextFormat::TableCellLeftBorderStyle},
    {&CellEdgeLines::bottom, QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush,
     QTextFormat::TableCellBottomBorderStyle},
    {&CellEdgeLines::right, QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush,
     QTextFormat::TableCellRightBorderStyle},
}};

// cellLineStyle undoes this mapping, so the two must change together: thinThick goes out as Groove
// and comes back as thinThick.
QTextFrameFormat::BorderStyle qtStyle(BorderLine::Style style)
{
    switch (style) {
    case BorderLine::Style::none:
        return QTextFrameFormat::BorderStyle_None;
    case BorderLine::Style::dotted:
        return QTextFrameFormat::BorderStyle_Dotted;
    case BorderLine::Style::dashed:
        return QTextFrameFormat::BorderStyle_Dashed;
    case BorderLine::Style::doubled:
        return QTextFrameFormat::BorderStyle_Double;
    // Qt has no thin and thick pair: the two styles it does not otherwise
    // use carry them.
    case BorderLine::Style::thinThick:
        return QTextFrameFormat::BorderStyle_Groove;
    case BorderLine::Style::thickThin:
        return QTextFrameFormat::BorderStyle_Ridge;
    case BorderLine::Style::solid:
        break;
    }
    return QTextFrameFormat::BorderStyle_Solid;
}

} // namespace

BorderLine::Style cellLineStyle(int style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_None:
        return BorderLine::Style::none;
    case QTextFrameFormat::BorderStyle_Dotted:
        return BorderLine::Style::dotted;
    // Three Qt styles fold into one, so a dot-dash edge that is read and set again becomes plain
    // dashed.
    case QTextFrameFormat::BorderStyle_Dashed:
    case QTextFrameFormat::BorderStyle_DotDash:
    case QTextFrameFormat::BorderStyle_DotDotDash:
        return BorderLine::Style::dashed;
    case QTextFrameFormat::BorderStyle_Double:
        return BorderLine::Style::doubled;
    case QTextFrameFormat::BorderStyle_Groove:
        return BorderLine::Style::thinThick;
    case QTextFrameFormat::BorderStyle_Ridge:
        return BorderLine::Style::thickThin;
    default:
        return BorderLine::Style::solid;
    }
}

void setCellEdgeLines(QTextTableCellFormat& format, const CellEdgeLines& lines, bool everyEdge)
{
    for (const EdgeProperties& edge : edges) {
        const std::optional<BorderLine>& line = lines.*edge.line;
        if (!line && !everyEdge)
            continue;
        // An absent line gets this far only with everyEdge. The width is stored as 0 rather than
        // cleared, because an edge without a width property would read as left to the table.
        if (!line || !line->visible()) {
            format.setProperty(edge.width, 0.0);
            format.setProperty(edge.style, int(QTextFrameFormat::BorderStyle_None));
            format.clearProperty(edge.brush);
            continue;
        }
        format.setProperty(edge.width, line->width);
        format.setProperty(edge.style, int(qtStyle(line->style)));
        // Without a colour, or with one that does not parse, the brush is cleared, so a colour set
        // earlier cannot stay on the new line.
        const std::optional<QColor> color =
            line->color ? colorFromHexString(QString::fromStdString(*line->color)) : std::nullopt;
        if (color)
            format.setProperty(edge.brush, QBrush(*color));
        else
            format.clearProperty(edge.brush);
    }
}

CellEdgeLines cellEdgeLines(const QTextTableCellFormat& format)
{
    CellEdgeLines lines;
    for (const EdgeProperties& edge : edges) {
        // The width alone decides whether the cell states this edge; a style or brush without it
        // is ignored.
        if (!format.hasProperty(edge.width))
            continue;
        BorderLine line;
        line.width = format.doubleProperty(edge.width);
        // A missing style has to be tested for, since intProperty would give 0 for it, which is
        // BorderStyle_None, and the line would vanish.
        line.style = format.hasProperty(edge.style) ? cellLineStyle(format.intProperty(edge.style))
                                                    : BorderLine::Style::solid;
        if (!(line.width > 0) || line.style == BorderLine::Style::none) {
            // Every way of having no line becomes the same value: a dotted edge of width 0 reads
            // just like a solid-coloured edge of style none.
            line = BorderLine{BorderLine::Style::none, 0, std::nullopt};
        } else if (format.hasProperty(edge.brush)) {
            const QBrush brush = format.brushProperty(edge.brush);
            // A brush that paints nothing leaves the line without a colour of its own.
            if (brush.style() != Qt::NoBrush && brush.color().alpha() > 0)
                line.color = hexString(shownOnWhite(brush.color())).toStdString();
        }
        lines.*edge.line = line;
    }
    return lines;
}

void setCellRoom(QTextTableCellFormat& format, const CellMargins& room)
{
    format.setTopPadding(room.top.value_or(0));
    format.setLeftPadding(room.left.value_or(0));
    format.setBottomPadding(room.bottom.value_or(0));
    format.setRightPadding(room.right.value_or(0));
}

std::optional<CellMargins> cellRoom(const QTextTableCellFormat& format)
{
    const std::array sides{QTextFormat::TableCellTopPadding, QTextFormat::TableCellLeftPadding,
                           QTextFormat::TableCellBottomPadding, QTextFormat::TableCellRightPadding};
    // The padding getters return 0 for a missing property, so only this test tells a stated 0 from
    // a side left to the table.
    for (const QTextFormat::Property side : sides) {
        if (!format.hasProperty(side))
            return std::nullopt;
    }
    return CellMargins{format.topPadding(), format.leftPadding(), format.bottomPadding(),
                       format.rightPadding()};
}

void setFileCellMargins(QTextTableFormat& format, const CellMargins& margins)
{
    // The order top, left, bottom, right is the one fileCellMargins reads back. With only left and
    // right given as 5.4, the string is "0 5.4 0 5.4".
    QStringList sides;
    for (const auto& side : {margins.top, margins.left, margins.bottom, margins.right})
        sides << QString::number(side.value_or(0));
    setValue(format, TextKeys::fileCellMargins, sides.join(QLatin1Char(' ')));
}

std::optional<CellMargins> fileCellMargins(const QTextTableFormat& format)
{
    const std::optional<QString> value = stringValue(format, TextKeys::fileCellMargins);
    if (!value)
        return std::nullopt;
    // Empty pieces are kept, so a doubled space makes a fifth piece and the value is turned down.
    const QStringList sides = value->split(QLatin1Char(' '));
    if (sides.size() != 4)
        return std::nullopt;
    std::array<double, 4> widths{};
    for (std::size_t k = 0; k < widths.size(); ++k) {
        bool ok = false;
        widths[k] = sides[qsizetype(k)].toDouble(&ok);
        if (!ok || !std::isfinite(widths[k]) || widths[k] < 0)
            return std::nullopt;
    }
    return CellMargins{widths[0], widths[1], widths[2], widths[3]};
}

} // namespace tarno
