#include "Platform/RtfDocumentWriter.h"

#include "Platform/CellVerticalAlignment.h"
#include "Platform/TableRowHeight.h"

#include <QTextTable>

namespace tarno::rtfwriter {

namespace {

// The text width of a Letter page with one-inch margins, for tables whose
// columns have no fixed width.
constexpr double defaultTableWidth = 468;

} // namespace

QByteArray DocumentWriter::inTableWords() const
{
    return m_tableDepth > 1 ? "\\intbl\\itap" + number(m_tableDepth) : QByteArray("\\intbl");
}

void DocumentWriter::writeTable(const QTextTable* table)
{
    // What the cell around a nested table was writing goes on after it.
    const QTextBlock outerCellEnd = m_lastCellBlock;
    ++m_tableDepth;
    const bool nested = m_tableDepth > 1;
    m_openList.reset();
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<double> widths(columns, defaultTableWidth / std::max(1, columns));
    for (int c = 0; c < columns && c < constraints.size(); ++c) {
        const QTextLength& length = constraints[c];
        if (length.type() == QTextLength::FixedLength)
            widths[c] = length.rawValue();
        else if (length.type() == QTextLength::PercentageLength)
            widths[c] = length.rawValue() * defaultTableWidth / 100;
    }

    QByteArray lastDefinition;
    for (int r = 0; r < table->rows(); ++r) {
        // A row defined as the one before it keeps that definition, which
        // readers carry over: a long table's cells are defined once, not
        // once a row.
        const QByteArray definition = rowDefinition(*table, r, widths);
        m_rowHoldsTable = false;
        // A nested row is defined after its cells, where readers that know
        // nesting look for it.
        if (!nested && definition != lastDefinition) {
            m_body += definition;
            m_body += '\n';
            lastDefinition = definition;
        }
        // Each row starts its paragraphs afresh.
        m_openCellParagraph.clear();
        m_openLook.reset();
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                continue; // the cell across the columns before is one cell
            if (cell.row() != r) {
                // A row a cell merged down covers: an empty paragraph, and
                // no list item.
                const QByteArray plain = "\\pard\\plain" + inTableWords();
                if (std::exchange(m_openCellParagraph, plain) != plain)
                    m_body += plain;
                m_openLook = QByteArray();
                m_body += nested ? "\\nestcell\n" : "\\cell\n";
                continue;
            }
            // A cursor would lay the cell out to find its place.
            m_lastCellBlock = m_text->findBlock(cell.lastPosition());
            bool afterTable = false;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                const auto* inner = qobject_cast<const QTextTable*>(it.currentFrame());
                if (inner)
                    writeTable(inner);
                else if (const QTextFrame* child = it.currentFrame())
                    writeFrame(child, true);
                else
                    writeBlock(it.currentBlock(), true, placeAmongTables(it, it == cell.begin(), afterTable));
                afterTable = inner != nullptr;
            }
        }
        if (nested) {
            // Readers that cannot nest tables read the paragraph mark in
            // \nonesttables in its place.
            m_body += "{\\*\\nesttableprops" + definition + "\\nestrow}{\\nonesttables\\par}\n";
            m_openCellParagraph.clear();
            m_openLook.reset();
        } else {
            // A nested row's definition stands in for this row's at its
            // end: it is said again.
            if (m_rowHoldsTable) {
                m_body += definition;
                lastDefinition = definition;
            }
            m_body += "\\row\n";
        }
    }
    --m_tableDepth;
    m_openCellParagraph.clear();
    m_openLook.reset();
    m_lastCellBlock = outerCellEnd;
    // The row around a nested table holds one.
    m_rowHoldsTable = nested;
    m_openList.reset();
}

QByteArray DocumentWriter::rowDefinition(const QTextTable& table, int row, const std::vector<double>& widths)
{
    const QTextTableFormat format = table.format();
    const bool borders = format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None;
    const int gap = twips(format.cellPadding());
    const int columns = table.columns();

    // The room inside each cell, top, left, bottom and right: its own, or
    // the table's at its sides. The row states the most common once; a
    // cell that differs states its own.
    using Padding = std::array<int, 4>;
    const Padding tableGap{0, gap, 0, gap};
    std::vector<QTextTableCell> cells;
    std::vector<QTextTableCellFormat> formats;
    std::vector<Padding> paddings(std::size_t(columns), tableGap);
    std::map<Padding, int> counts;
    for (int c = 0; c < columns; ++c) {
        cells.push_back(table.cellAt(row, c));
        formats.push_back(cells.back().format().toTableCellFormat());
        const QTextTableCellFormat& cell = formats.back();
        Padding& padding = paddings[std::size_t(c)];
        if (cell.hasProperty(QTextFormat::TableCellLeftPadding))
            padding = {twips(cell.topPadding()), twips(cell.leftPadding()), twips(cell.bottomPadding()),
                       twips(cell.rightPadding())};
        if (cells.back().column() == c)
            ++counts[padding];
    }
    Padding rowPadding = tableGap;
    int most = 0;
    for (const auto& [padding, count] : counts) {
        if (count > most) {
            most = count;
            rowPadding = padding;
        }
    }

    QByteArray out = "\\trowd\\trgaph" + number(gap);
    if (format.layoutDirection() == Qt::RightToLeft)
        out += "\\rtlrow";
    if (const double height = signedRowHeight(table, row))
        out += "\\trrh" + number(twips(height));
    if (row < table.format().headerRowCount())
        out += "\\trhdr";
    if (m_hooks.tables && !m_hooks.tables(table))
        out += "\\trkeep";
    if (rowPadding != tableGap) {
        out += "\\trpaddt" + number(rowPadding[0]) + "\\trpaddl" + number(rowPadding[1]) + "\\trpaddb" +
               number(rowPadding[2]) + "\\trpaddr" + number(rowPadding[3]) +
               "\\trpaddft3\\trpaddfl3\\trpaddfb3\\trpaddfr3";
    }
    double right = 0;
    for (int c = 0; c < columns; ++c) {
        // A cell merged across columns is one cell as wide as they are,
        // as readers make of the grid its rows' edges draw: it is defined
        // once, not once for each column it covers. A cell merged down
        // says in each row whether it starts there.
        const QTextTableCell& cell = cells[std::size_t(c)];
        right += widths[std::size_t(c)];
        if (cell.column() + cell.columnSpan() - 1 != c)
            continue;
        const int first = cell.column();
        const QTextTableCellFormat& cellFormat = formats[std::size_t(first)];
        if (cellFormat.tableCellRowSpan() > 1)
            out += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
        if (const auto alignment = cellVerticalAlignment(cellFormat)) {
            out += *alignment == CellVerticalAlignment::middle   ? "\\clvertalc"
                   : *alignment == CellVerticalAlignment::bottom ? "\\clvertalb"
                                                                 : "\\clvertalt";
        }
        if (cellFormat.hasProperty(QTextFormat::TableCellTopBorder)) {
            // The cell's own lines, edge by edge. An edge left unsaid has
            // none, so a cell that draws any says only those it draws, and
            // one that draws none says it of one edge. A line the next
            // cell in the row starting here draws at its left is drawn by
            // that cell alone, as readers join the two.
            QByteArray edges[] = {cellEdge("\\clbrdrt", cellFormat, QTextFormat::TableCellTopBorder),
                                  cellEdge("\\clbrdrl", cellFormat, QTextFormat::TableCellLeftBorder),
                                  cellEdge("\\clbrdrb", cellFormat, QTextFormat::TableCellBottomBorder),
                                  cellEdge("\\clbrdrr", cellFormat, QTextFormat::TableCellRightBorder)};
            const bool drawsAny = std::any_of(std::begin(edges), std::end(edges), [](const QByteArray& edge) {
                return !edge.endsWith("\\brdrnone");
            });
            if (!drawsAny) {
                out += edges[0];
            } else {
                // A cell merged down keeps its own: the cells beside it in
                // the rows below may not draw the line.
                if (c + 1 < columns && cell.rowSpan() == 1) {
                    const QTextTableCell& next = cells[std::size_t(c) + 1];
                    const QTextTableCellFormat& nextFormat = formats[std::size_t(c) + 1];
                    if (next.row() == row && next.column() == c + 1 &&
                        nextFormat.hasProperty(QTextFormat::TableCellTopBorder) &&
                        cellEdge("\\clbrdrr", nextFormat, QTextFormat::TableCellLeftBorder) == edges[3])
                        edges[3] = "\\brdrnone";
                }
                for (const QByteArray& edge : edges) {
                    if (!edge.endsWith("\\brdrnone"))
                        out += edge;
                }
            }
        } else if (borders) {
            // Readers draw the lines each cell states, not the row's. A
            // line between two cells is drawn once, by the cell after it or
            // below it: only the table's last column and row state their
            // right and bottom lines.
            out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10";
            if (cell.row() + cell.rowSpan() == table.rows())
                out += "\\clbrdrb\\brdrs\\brdrw10";
            if (cell.column() + cell.columnSpan() == columns)
                out += "\\clbrdrr\\brdrs\\brdrw10";
        }
        if (const Padding& padding = paddings[std::size_t(first)]; padding != rowPadding) {
            // The top as \clpadl and the left as \clpadt, as Word writes them
            // and readers take them.
            out += "\\clpadl" + number(padding[0]) + "\\clpadfl3\\clpadt" + number(padding[1]) +
                   "\\clpadft3\\clpadb" + number(padding[2]) + "\\clpadfb3\\clpadr" + number(padding[3]) +
                   "\\clpadfr3";
        }
        const QBrush background = cellFormat.background();
        if (background.style() != Qt::NoBrush)
            out += "\\clcbpat" + number(colorIndex(background.color()));
        out += "\\cellx" + number(twips(right));
    }
    return out;
}

// The edge's width, style and brush follow its width property in Qt's
// numbering of the cell border properties.
QByteArray DocumentWriter::cellEdge(const char* side, const QTextTableCellFormat& format,
                                    QTextFormat::Property width)
{
    const int offset = int(width) - int(QTextFormat::TableCellTopBorder);
    const auto style = QTextFormat::Property(int(QTextFormat::TableCellTopBorderStyle) + offset);
    const auto brush = QTextFormat::Property(int(QTextFormat::TableCellTopBorderBrush) + offset);
    const double points = format.doubleProperty(width);
    const int lineStyle =
        format.hasProperty(style) ? format.intProperty(style) : int(QTextFrameFormat::BorderStyle_Solid);
    QByteArray out = side;
    if (!(points > 0) || lineStyle == QTextFrameFormat::BorderStyle_None)
        return out + "\\brdrnone";
    if (lineStyle == QTextFrameFormat::BorderStyle_Double)
        out += "\\brdrdb";
    else if (lineStyle == QTextFrameFormat::BorderStyle_Dotted)
        out += "\\brdrdot";
    else if (lineStyle == QTextFrameFormat::BorderStyle_Dashed)
        out += "\\brdrdash";
    else
        out += "\\brdrs";
    out += "\\brdrw" + number(std::max(1, twips(points)));
    if (format.hasProperty(brush)) {
        const QBrush b = format.brushProperty(brush);
        if (b.style() != Qt::NoBrush && b.color().alpha() > 0)
            out += "\\brdrcf" + number(colorIndex(b.color()));
    }
    return out;
}

} // namespace tarno::rtfwriter
