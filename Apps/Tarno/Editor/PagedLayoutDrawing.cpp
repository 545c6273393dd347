// Drawing the placed layout: blocks with their decorations, and tables
// with their backgrounds and borders.
#include "Editor/PagedLayout.h"

#include "Document/Text/NeighbourSpacing.h"
#include "Document/Text/TableCellBorders.h"
#include "Document/Text/TextColors.h"
#include "Editor/BorderLinePainting.h"
#include "Editor/LinePieces.h"
#include "Editor/ParagraphDecoration.h"
#include "Editor/Pdf/PdfPaintDevice.h"
#include "Editor/TabLeaders.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace tarno {

void PagedLayout::drawBlockDecoration(QPainter* painter, const BlockLines& lines, qreal left, qreal right,
                                      int firstPage, int lastPage) const
{
    ParagraphDecoration decoration = paragraphDecoration(lines.block.blockFormat());
    if (decoration.isEmpty()) {
        return;
    }
    // Paragraphs framed as one: the frame runs on over the space between
    // them, with no border across it.
    const bool joinsBefore = bordersJoin(lines.block.previous(), lines.block);
    const bool joinsAfter = bordersJoin(lines.block, lines.block.next());
    if (joinsBefore)
        decoration.top.reset();
    if (joinsAfter)
        decoration.bottom.reset();
    const NeighbourSpacing spacing =
        joinsBefore || joinsAfter ? neighbourSpacing(lines.block) : NeighbourSpacing{};
    // Whether a neighbour's lines stand on `page`, where the frame then
    // spans the space between.
    const auto onPage = [&](const QTextBlock& block, bool last, int page) {
        const QTextLayout* other = block.layout();
        return other && other->lineCount() > 0 &&
               pageAt(other->lineAt(last ? other->lineCount() - 1 : 0).y()) == page;
    };
    const QTextLayout* layout = lines.block.layout();
    // One box per page the paragraph touches.
    int k = 0;
    while (k < layout->lineCount()) {
        const bool first = k == 0;
        const int page = pageAt(layout->lineAt(k).y());
        // The lines' own tops, above any text set lower in them.
        qreal top = layout->lineAt(k).y() - lines.lines[std::size_t(k)].drop;
        qreal bottom = top;
        while (k < layout->lineCount() && pageAt(layout->lineAt(k).y()) == page) {
            const LineInfo& info = lines.lines[std::size_t(k)];
            bottom = layout->lineAt(k).y() - info.drop + info.height;
            ++k;
        }
        if (page < firstPage || page > lastPage) {
            continue;
        }
        if (first && joinsBefore && onPage(lines.block.previous(), true, page))
            top -= spacing.before;
        if (k == layout->lineCount() && joinsAfter && onPage(lines.block.next(), false, page))
            bottom += spacing.after;
        drawParagraphDecoration(painter, decoration, QRectF(left, top, right - left, bottom - top));
    }
}

// Qt strikes text through in its underline's colour when the format names
// one. A comment marks its range with a pale underline colour, so the text's
// own strikethrough all but vanished there: it is drawn again over Qt's, in
// the text's colour.
void PagedLayout::drawStrikeOutsOverUnderlineColor(QPainter* painter, const PaintContext& context,
                                                   const QTextBlock& block) const
{
    const QTextLayout* layout = block.layout();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (!format.fontStrikeOut() || !format.underlineColor().isValid()) {
            continue;
        }
        const QFontMetricsF metrics(format.font());
        const QColor color = format.foreground().style() != Qt::NoBrush
                                 ? format.foreground().color()
                                 : context.palette.color(QPalette::Text);
        const QPen oldPen = painter->pen();
        painter->setPen(QPen(color, metrics.lineWidth(), Qt::SolidLine, Qt::FlatCap));
        const int from = fragment.position() - block.position();
        for (const LinePiece& piece : linePieces(*layout, from, from + fragment.length())) {
            const qreal y = piece.line.y() + piece.line.ascent() - metrics.ascent() / 3;
            painter->drawLine(QPointF(piece.left, y), QPointF(piece.right, y));
        }
        painter->setPen(oldPen);
    }
}

void PagedLayout::drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                            const QRectF& clip) const
{
    QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) {
        return;
    }
    const int position = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    auto addSelection = [&](const Selection& selection) {
        const int start = selection.cursor.selectionStart() - position;
        const int end = selection.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start) {
            QTextLayout::FormatRange range;
            range.start = std::max(0, start);
            range.length = end - range.start;
            range.format = selection.format;
            selections.append(range);
        }
    };
    if (m_drawsExtraSelections) {
        for (const Selection& selection : m_dimmingSelections) {
            addSelection(selection);
        }
        for (const Selection& selection : m_findSelections) {
            addSelection(selection);
        }
    }
    for (const Selection& selection : context.selections) {
        addSelection(selection);
    }
    painter->setPen(context.palette.color(QPalette::Text));
    PdfPaintDevice::expectText(painter, block, QPointF(0, 0), clip);
    layout->draw(painter, QPointF(0, 0), selections, clip);
    drawTabLeaders(painter, block);
    drawStrikeOutsOverUnderlineColor(painter, context, block);

    int caret = context.cursorPosition;
    if (caret < -1) {
        caret = layout->preeditAreaPosition() - (caret + 2);
    } else {
        caret -= position;
    }
    if (caret >= 0 && caret < length) {
        QTextLine line = layout->lineForTextPosition(caret);
        if (line.isValid()) {
            // One device pixel wide at any zoom.
            const qreal scale = std::max<qreal>(1e-6, std::abs(painter->deviceTransform().m11()));
            const QRectF rect(line.cursorToX(caret), line.y(), 1 / scale, line.ascent() + line.descent());
            painter->fillRect(rect, context.palette.color(QPalette::Text));
        }
    }
}

QRectF PagedLayout::cellRect(const TableBox& box, const CellBox& cell, int page) const
{
    const Flow start = box.rowStart[std::size_t(cell.row)];
    const Flow end = box.rowEnd[std::size_t(cell.row + cell.rowSpan - 1)];
    if (page < start.page || page > end.page) {
        return QRectF();
    }
    const qreal top = linePageTop(page) + (page == start.page ? start.y : 0);
    // A row going on to the next page ends above the page's note area, so
    // that the footnotes its cells refer to are drawn under the table.
    const qreal bottom = linePageTop(page) + (page == end.page ? end.y : lineRoom(page) - noteReserve(page));
    const auto [left, right] = box.columnsAcross(cell.column, cell.columnSpan);
    return QRectF(left, top, right - left, bottom - top);
}

void PagedLayout::drawTable(QPainter* painter, const PaintContext& context, const Item& item, int firstPage,
                            int lastPage, const QRectF& clip) const
{
    QTextTable* table = item.table;
    if (!table) {
        return;
    }
    drawTableFrame(painter, *item.box, *table, firstPage, lastPage);
    for (const CellBox& cell : item.box->cells) {
        // A row of a height the file fixes shows only what fits in it.
        const bool exact = item.box->rowHeight[std::size_t(cell.row)] < 0 && cell.rowSpan == 1;
        const Flow start = item.box->rowStart[std::size_t(cell.row)];
        if (exact && start.page >= firstPage && start.page <= lastPage) {
            painter->save();
            painter->setClipRect(cellRect(*item.box, cell, start.page), Qt::IntersectClip);
        }
        for (const BlockLines& lines : cell.blocks) {
            if (!lines.hidden)
                drawBlock(painter, context, lines.block, clip);
        }
        if (exact && start.page >= firstPage && start.page <= lastPage)
            painter->restore();
    }
    drawRepeatedHeader(painter, context, item, firstPage, lastPage, clip);
}

void PagedLayout::drawRepeatedHeader(QPainter* painter, const PaintContext& context, const Item& item,
                                     int firstPage, int lastPage, const QRectF& clip) const
{
    const TableBox& box = *item.box;
    if (box.headerRows == 0 || !item.table)
        return;
    const Flow& top = box.rowStart.front();
    // The copy is no place of the text: it shows neither caret nor selection.
    PaintContext copyContext = context;
    copyContext.cursorPosition = -1;
    copyContext.selections.clear();
    for (int page = std::max(firstPage, top.page + 1); page <= std::min(lastPage, item.lastPage); ++page) {
        const qreal shift = linePageTop(page) - (linePageTop(top.page) + top.y);
        painter->save();
        painter->translate(0, shift);
        for (const CellBox& cell : box.cells) {
            if (cell.row >= box.headerRows)
                continue;
            drawCellFrame(painter, box, *item.table, cell, top.page);
            for (const BlockLines& lines : cell.blocks) {
                if (!lines.hidden)
                    drawBlock(painter, copyContext, lines.block, clip.translated(0, -shift));
            }
        }
        painter->restore();
    }
}

// Backgrounds and borders of the table and of the tables inside its cells,
// outer first; the text goes over them.
void PagedLayout::drawTableFrame(QPainter* painter, const TableBox& box, QTextTable& table, int firstPage,
                                 int lastPage) const
{
    for (const CellBox& cell : box.cells) {
        for (int page = std::max(firstPage, box.rowStart[std::size_t(cell.row)].page);
             page <= std::min(lastPage, box.rowEnd[std::size_t(cell.row + cell.rowSpan - 1)].page); ++page)
            drawCellFrame(painter, box, table, cell, page);
        for (const NestedBox& nested : cell.nested) {
            if (nested.table) {
                drawTableFrame(painter, *nested.box, *nested.table, firstPage, lastPage);
            }
        }
    }
}

void PagedLayout::drawCellFrame(QPainter* painter, const TableBox& box, QTextTable& table,
                                const CellBox& cell, int page) const
{
    const QTextTableFormat format = table.format();
    const QBrush tableBrush =
        format.borderBrush().style() == Qt::NoBrush ? QBrush(Qt::black) : format.borderBrush();
    const QTextTableCellFormat cellFormat = table.cellAt(cell.row, cell.column).format().toTableCellFormat();
    const QBrush background = cellFormat.background();
    const QRectF rect = cellRect(box, cell, page);
    if (rect.isEmpty()) {
        return;
    }
    if (background.style() != Qt::NoBrush) {
        painter->fillRect(rect, background);
    }
    // Collapsed borders: every cell strokes its own edges on the
    // grid line, so neighbours share one line.
    auto edge = [&](QTextFormat::Property width, QTextFormat::Property brush, QTextFormat::Property style,
                    QPointF a, QPointF b, QPointF outward, bool tableEdge = false) {
        const qreal w = cellFormat.hasProperty(width) ? cellFormat.doubleProperty(width) : box.border;
        const int lineStyle = cellFormat.hasProperty(style) ? cellFormat.intProperty(style)
                                                            : int(QTextFrameFormat::BorderStyle_Solid);
        if (w <= 0 || lineStyle == QTextFrameFormat::BorderStyle_None) {
            return;
        }
        // A line the cell states at the table's top or bottom lies inside
        // the table, in the room its row keeps for it.
        if (tableEdge && cellFormat.hasProperty(width)) {
            const QPointF inward = -outward * (borderLineSpan(cellLineStyle(lineStyle), w) / 2);
            a += inward;
            b += inward;
        }
        // A line the cell states without a colour of its own (a file's
        // "auto") is drawn in the text's colour, as office programs draw
        // it; the table's brush is for the lines of its own grid.
        const QBrush b2 = cellFormat.hasProperty(brush)   ? cellFormat.brushProperty(brush)
                          : cellFormat.hasProperty(width) ? QBrush(pageTextColor())
                                                          : tableBrush;
        strokeBorderLine(painter, b2, cellLineStyle(lineStyle), w, a, b, outward);
    };
    // A line between two cells is stroked by both: it faces the same
    // way for each, as the bottom or right edge of the one before.
    const QPointF upward = cell.row == 0 ? QPointF(0, -1) : QPointF(0, 1);
    const bool leftmost =
        box.rightToLeft ? cell.column + cell.columnSpan >= int(box.columnX.size()) - 1 : cell.column == 0;
    const QPointF leftward = leftmost ? QPointF(-1, 0) : QPointF(1, 0);
    const bool tableTop = cell.row == 0 && page == box.rowStart.front().page;
    const bool tableBottom = cell.row + cell.rowSpan >= table.rows() && page == box.rowEnd.back().page;
    edge(QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush,
         QTextFormat::TableCellTopBorderStyle, rect.topLeft(), rect.topRight(), upward, tableTop);
    edge(QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush,
         QTextFormat::TableCellBottomBorderStyle, rect.bottomLeft(), rect.bottomRight(), QPointF(0, 1),
         tableBottom);
    // Those lines inside, the lines down the sides end where the table
    // does, not half a line past it.
    const auto side = [&](QTextFormat::Property width, qreal x) {
        const qreal cap = cellFormat.hasProperty(width) ? cellFormat.doubleProperty(width) / 2 : 0;
        return std::pair{QPointF(x, rect.top() + (tableTop ? cap : 0)),
                         QPointF(x, rect.bottom() - (tableBottom ? cap : 0))};
    };
    // A cell's left line as it is read is its start's: at its right where
    // the columns run right to left.
    struct Line
    {
        QTextFormat::Property width, brush, style;
    };
    const Line start{QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush,
                     QTextFormat::TableCellLeftBorderStyle};
    const Line end{QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush,
                   QTextFormat::TableCellRightBorderStyle};
    const Line& atLeft = box.rightToLeft ? end : start;
    const Line& atRight = box.rightToLeft ? start : end;
    const auto [leftTop, leftBottom] = side(atLeft.width, rect.left());
    const auto [rightTop, rightBottom] = side(atRight.width, rect.right());
    edge(atLeft.width, atLeft.brush, atLeft.style, leftTop, leftBottom, leftward);
    edge(atRight.width, atRight.brush, atRight.style, rightTop, rightBottom, QPointF(1, 0));
}

void PagedLayout::drawFreePictures(QPainter* painter, int firstPage, int lastPage, const QRectF& clip,
                                   bool behind) const
{
    const auto drawBlockPictures = [&](const BlockLines& lines) {
        if (const Wrapping* wrapping = lines.wrapping.get()) {
            for (std::size_t k = 0; k < wrapping->pictures.size() && k < wrapping->rects.size(); ++k) {
                const FreePicture& picture = wrapping->pictures[k];
                if (liesBehindText(picture) == behind && wrapping->rects[k].intersects(clip))
                    drawFreePicture(painter, document(), picture, wrapping->rects[k]);
            }
        }
        const QTextLayout* layout = lines.block.layout();
        if (lines.freePictures.empty() || !layout || layout->lineCount() == 0)
            return;
        const int page = pageAt(layout->lineAt(0).y());
        if (page < firstPage || page > lastPage)
            return;
        for (const FreePicture& picture : lines.freePictures) {
            if (liesBehindText(picture) != behind)
                continue;
            const PictureAnchorFrame frame = blockAnchorFrame(lines.block, QPointF(0, 0), picture.offset,
                                                              pageRect(page), contentRect(page));
            const QRectF rect = freePictureRect(picture, frame);
            if (rect.intersects(clip))
                drawFreePicture(painter, document(), picture, rect);
        }
    };
    for (std::size_t i = std::size_t(m_pages[std::size_t(firstPage)].firstItem); i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.firstPage > lastPage)
            break;
        if (!item.box) {
            drawBlockPictures(item.lines);
            continue;
        }
        for (const CellBox& cell : item.box->cells) {
            for (const BlockLines& lines : cell.blocks)
                drawBlockPictures(lines);
        }
    }
}

void PagedLayout::draw(QPainter* painter, const PaintContext& context)
{
    if (m_pages.empty()) {
        return;
    }
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const int firstPage = std::clamp(pageAt(clip.top()), 0, m_pageCount - 1);
    const int lastPage = std::clamp(pageAt(clip.bottom()), 0, m_pageCount - 1);
    // Drawing a paragraph lays its text out again even where the clip leaves
    // none of it, so only those near the clip are drawn: a key redraws a line
    // or two, not every paragraph of the page. The margin keeps what reaches
    // out of its lines (shading, borders, tall glyphs).
    constexpr qreal reach = 24;
    auto outsideClip = [&](const Item& item) {
        qreal top = linePageTop(item.before.page) + item.before.y;
        qreal bottom = linePageTop(item.after.page) + item.after.y;
        // A frame at the page's foot stands where its lines are.
        if (item.footHeight > 0) {
            if (const QTextLayout* layout = item.block.layout(); layout->lineCount() > 0) {
                top = layout->lineAt(0).y();
                bottom = top + item.footHeight;
            }
        }
        return bottom + reach < clip.top() || top - reach > clip.bottom();
    };
    painter->save();
    drawFreePictures(painter, firstPage, lastPage, clip, true);
    for (std::size_t i = std::size_t(m_pages[std::size_t(firstPage)].firstItem); i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.firstPage > lastPage) {
            break;
        }
        if (outsideClip(item)) {
            continue;
        }
        if (item.box) {
            drawTable(painter, context, item, firstPage, lastPage, clip);
        } else if (!item.lines.hidden) {
            const auto [left, width] =
                item.frameArea
                    ? *item.frameArea
                    : textArea(m_sections[std::size_t(item.before.section)].body, item.block.blockFormat());
            drawBlockDecoration(painter, item.lines, left, left + width, firstPage, lastPage);
            drawBlock(painter, context, item.block, clip);
        }
    }
    drawFreePictures(painter, firstPage, lastPage, clip, false);
    painter->restore();
}

} // namespace tarno
