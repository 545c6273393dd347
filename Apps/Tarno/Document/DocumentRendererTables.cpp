// Tables: the grid a table needs (its widest row, spans counted),
// column widths from the file's cell, grid and table widths fitted to the
// text width, merged cells, each cell's lines, room and shading, and the
// cell's own paragraphs and nested tables.

#include "Document/DocumentRenderer.h"

#include "Document/Text/ColorHex.h"
#include "Document/Text/FramePlacementValue.h"
#include "Document/Text/KeptElements.h"
#include "Document/Text/KeptPropertyValues.h"
#include "Document/Text/PageSetupLimits.h"
#include "Document/Text/ParagraphSpacing.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TableCellBorders.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/CellVerticalAlignment.h"
#include "Platform/TableRowHeight.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace tarno::documentrenderer {

namespace {

// Cell widths are stored as percentages of this text width (points).
constexpr double fullTextWidth = 468;
// No column is narrower than this (points): room for a short word beside the
// cell padding, so that a file's auto or zero width never stacks a column's
// text one letter a line.
constexpr double minimumColumnWidth = 36;
// A grid narrower than this altogether is a placeholder some programs
// write, not a layout of the columns (points).
constexpr double minimumGridWidth = 72;
// The grid of a table may hold this many times the cells its file gives,
// and this many more, in the empty cells that fill its shorter rows.
constexpr long long gridCellsPerCell = 16;
constexpr long long spareGridCells = 65'536;
// However few cells a table gives, the grid may be this wide.
constexpr long long alwaysAllowedColumns = 64;

int spanOf(const TableCell& cell)
{
    return std::max(cell.columnSpan, 1);
}

// The columns the row's cell at `index`, starting at `column`, covers in a
// grid `columns` wide: its span, cut where it would leave no column for
// the cells after it in its row.
int fittedSpan(const TableRow& row, std::size_t index, int column, int columns)
{
    const int after = int(row.cells.size() - index - 1);
    return std::clamp(spanOf(row.cells[index]), 1, std::max(1, columns - column - after));
}

// The grid a table needs: its widest row, spans counted. Every column is
// shown, however many; only spans reaching past every cell and grid column
// the file gives are cut, and a grid whose empty cells would far outnumber
// the file's, so that a hostile span stays cheap.
int columnCount(const DocTable& table)
{
    long long widest = 1;
    std::size_t widestCells = 0;
    std::size_t cells = 0;
    for (const TableRow& row : table.rows) {
        long long sum = 0;
        for (const TableCell& cell : row.cells)
            sum += spanOf(cell);
        widest = std::max(widest, sum);
        widestCells = std::max(widestCells, row.cells.size());
        cells += row.cells.size();
    }
    const long long rows = std::max<long long>(1, static_cast<long long>(table.rows.size()));
    const long long stated =
        std::max<long long>({static_cast<long long>(widestCells),
                             static_cast<long long>(table.gridColumns.size()), alwaysAllowedColumns});
    const long long affordable = std::max(
        alwaysAllowedColumns, (static_cast<long long>(cells) * gridCellsPerCell + spareGridCells) / rows);
    return static_cast<int>(std::min({widest, stated, affordable}));
}

// Raises narrow columns to the minimum and scales the table down to the
// text width, taking the room from the wider columns.
void fitColumns(std::vector<double>& widths, double available)
{
    const double columns = double(widths.size());
    if (columns * minimumColumnWidth >= available) {
        std::fill(widths.begin(), widths.end(), available / columns);
        return;
    }
    double total = 0;
    double flexible = 0;
    for (double& width : widths) {
        width = std::max(width, minimumColumnWidth);
        total += width;
        flexible += width - minimumColumnWidth;
    }
    if (total <= available || flexible <= 0)
        return;
    const double excess = total - available;
    for (double& width : widths)
        width -= excess * (width - minimumColumnWidth) / flexible;
}

// The grid's widths when it gives every column one and is no placeholder:
// the file's own layout of the columns, which a cell spanning several
// takes as they are together, however narrow each. Scaled down to fit the
// text width.
std::optional<std::vector<double>> gridWidths(const DocTable& table, int columns, double available)
{
    if (table.gridColumns.size() != std::size_t(columns))
        return std::nullopt;
    double total = 0;
    for (double width : table.gridColumns) {
        if (!(width > 0))
            return std::nullopt;
        total += width;
    }
    if (total < minimumGridWidth)
        return std::nullopt;
    std::vector<double> widths = table.gridColumns;
    if (total > available) {
        for (double& width : widths)
            width *= available / total;
    }
    return widths;
}

// Column widths in points for a table that states any width: the grid's
// where it lays every column out (within `gridRoom`), else a cell's own
// width (points, or percent of the table) for the columns it covers, else
// the grid's, else an even share of what is left. No column is then
// narrower than a short word needs, and the table fits the text width.
// Absent for a table that states no width at all.
std::optional<std::vector<double>> columnWidths(const DocTable& table, int columns, double available,
                                                double gridRoom)
{
    bool stated = !table.gridColumns.empty() || table.width || table.widthPercent;
    for (const TableRow& row : table.rows) {
        for (const TableCell& cell : row.cells)
            stated = stated || cell.width || cell.widthPercent;
    }
    if (!stated)
        return std::nullopt;
    if (auto grid = gridWidths(table, columns, gridRoom))
        return grid;

    double gridTotal = 0;
    for (double width : table.gridColumns)
        gridTotal += width;
    double tableWidth = available;
    if (table.width)
        tableWidth = *table.width;
    else if (table.widthPercent)
        tableWidth = available * *table.widthPercent / 100;
    else if (gridTotal > 0)
        tableWidth = gridTotal;

    std::vector<std::optional<double>> widths(static_cast<std::size_t>(columns));
    for (const TableRow& row : table.rows) {
        int c = 0;
        for (std::size_t i = 0; i < row.cells.size() && c < columns; ++i) {
            const TableCell& cell = row.cells[i];
            const int span = fittedSpan(row, i, c, columns);
            std::optional<double> width = cell.width;
            if (!width && cell.widthPercent)
                width = tableWidth * *cell.widthPercent / 100;
            if (span == 1 && width && !widths[std::size_t(c)])
                widths[std::size_t(c)] = *width;
            c += span;
        }
    }
    double known = 0;
    int unknown = 0;
    for (int c = 0; c < columns; ++c) {
        auto& width = widths[std::size_t(c)];
        if (!width && std::size_t(c) < table.gridColumns.size() && table.gridColumns[std::size_t(c)] > 0)
            width = table.gridColumns[std::size_t(c)];
        if (width)
            known += *width;
        else
            ++unknown;
    }
    const double share = unknown > 0 ? std::max(0.0, tableWidth - known) / unknown : 0;
    std::vector<double> result;
    result.reserve(std::size_t(columns));
    for (const auto& width : widths)
        result.push_back(width.value_or(share));
    fitColumns(result, available);
    return result;
}

std::vector<double> columnPercentages(const DocTable& table, int columns)
{
    std::vector<double> percentages(std::size_t(columns), 100.0 / columns);
    std::vector<std::optional<double>> widths(static_cast<std::size_t>(columns));
    int c = 0;
    bool anyWidth = false;
    const TableRow& first = table.rows.front();
    for (std::size_t i = 0; i < first.cells.size() && c < columns; ++i) {
        const TableCell& cell = first.cells[i];
        const int span = fittedSpan(first, i, c, columns);
        if (cell.width) {
            for (int k = c; k < c + span; ++k)
                widths[std::size_t(k)] = *cell.width / span;
            anyWidth = true;
        }
        c += span;
    }
    if (!anyWidth)
        return percentages;
    double total = 0;
    int withoutWidth = 0;
    for (int k = 0; k < columns; ++k) {
        if (widths[std::size_t(k)]) {
            percentages[std::size_t(k)] = std::min(*widths[std::size_t(k)] / fullTextWidth * 100, 90.0);
            total += percentages[std::size_t(k)];
        } else {
            ++withoutWidth;
        }
    }
    if (withoutWidth > 0) {
        const double share = std::max(100 - total, 2.0 * withoutWidth) / withoutWidth;
        for (int k = 0; k < columns; ++k) {
            if (!widths[std::size_t(k)])
                percentages[std::size_t(k)] = share;
        }
    }
    double sum = 0;
    for (double p : percentages)
        sum += p;
    if (sum > 0 && std::abs(sum - 100) > 0.1) {
        for (double& p : percentages)
            p = p / sum * 100;
    }
    return percentages;
}

std::optional<int> cellStartingAt(const TableRow& row, int column, int columns)
{
    int c = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        if (c == column)
            return int(i);
        if (c > column)
            break;
        c += fittedSpan(row, i, c, columns);
    }
    return std::nullopt;
}

// Whether a cell holds anything to show: text, an object or a table.
bool holdsContent(const TableCell& cell)
{
    if (!cell.nestedTables.empty())
        return true;
    for (const Paragraph& paragraph : cell.paragraphs) {
        for (const Run& run : paragraph.runs) {
            const auto* text = std::get_if<TextRun>(&run);
            if (!text || !text->text.empty())
                return true;
        }
    }
    return false;
}

bool isDark(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF() < 0.5;
}

} // namespace

// The page of the section being written: the last one a section up to it
// states, else the document's.
const std::optional<PageSetup>& Renderer::sectionPage() const
{
    const std::size_t sections = std::min(m_sectionBreaks, m_model.laterSections.size());
    for (std::size_t k = sections; k > 0; --k) {
        if (m_model.laterSections[k - 1].page)
            return m_model.laterSections[k - 1].page;
    }
    return m_model.pageSetup;
}

// The width of the text on the page of the section being written.
double Renderer::textWidth() const
{
    if (const auto& page = sectionPage(); page && leavesTextArea(*page))
        return page->width - page->marginLeft - page->marginRight;
    return fullTextWidth;
}

// How far a table in the body may stand out to the left of the text: to
// the paper's edge.
double Renderer::pageMarginLeft() const
{
    if (const auto& page = sectionPage(); page && leavesTextArea(*page))
        return std::max(0.0, page->marginLeft);
    return 72;
}

// And to the right: a table a little wider than the text runs on into the
// margin, as it does where it was written.
double Renderer::pageMarginRight() const
{
    if (const auto& page = sectionPage(); page && leavesTextArea(*page))
        return std::max(0.0, page->marginRight);
    return 72;
}

// In a cell the block's character format is merged, as beginBlock does.
void Renderer::markUnusedBlockAsSeparator(QTextCursor& cursor, bool inCell) const
{
    QTextBlockFormat separator;
    setValue(separator, TextKeys::frameSeparator, true);
    cursor.setBlockFormat(separator);
    if (inCell)
        cursor.mergeBlockCharFormat(systemFontFormat({}, m_defaultSize));
    else
        cursor.setBlockCharFormat(systemFontFormat({}, m_defaultSize));
}

// Writes the table at the target, which is the body or a cell;
// `available` is the width it may take.
void Renderer::writeTable(const DocTable& table, Target target, double available)
{
    const bool nested = &target.cursor != &m_cursor;
    if (table.rows.empty())
        return;
    const int columns = columnCount(table);
    const int rows = int(table.rows.size());

    // A cell joins the merge of the cell above it in its column only where
    // that one starts or joins one: a continuation with nothing above it
    // to continue is a cell of its own, as the office suite shows it.
    std::vector<std::vector<bool>> joinsAbove(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const TableRow& row = table.rows[std::size_t(r)];
        int c = 0;
        for (std::size_t i = 0; i < row.cells.size() && c < columns; ++i) {
            bool joins = false;
            if (r > 0 && row.cells[i].verticalMerge == TableCell::VerticalMerge::continues) {
                const TableRow& above = table.rows[std::size_t(r - 1)];
                const std::optional<int> index = cellStartingAt(above, c, columns);
                joins = index && std::size_t(*index) < joinsAbove[std::size_t(r - 1)].size() &&
                        (joinsAbove[std::size_t(r - 1)][std::size_t(*index)] ||
                         above.cells[std::size_t(*index)].verticalMerge == TableCell::VerticalMerge::restart);
            }
            joinsAbove[std::size_t(r)].push_back(joins);
            c += fittedSpan(row, i, c, columns);
        }
    }

    std::vector<CellPlacement> placements;
    for (int r = 0; r < rows; ++r) {
        const TableRow& row = table.rows[std::size_t(r)];
        int c = 0;
        for (std::size_t i = 0; i < row.cells.size() && c < columns; ++i) {
            const TableCell& cell = row.cells[i];
            const int span = fittedSpan(row, i, c, columns);
            if (joinsAbove[std::size_t(r)][i]) {
                c += span;
                continue;
            }
            int rowSpan = 1;
            std::vector<const TableCell*> covered;
            if (cell.verticalMerge == TableCell::VerticalMerge::restart) {
                for (int next = r + 1; next < rows; ++next) {
                    const TableRow& below = table.rows[std::size_t(next)];
                    const std::optional<int> index = cellStartingAt(below, c, columns);
                    const std::vector<bool>& joins = joinsAbove[std::size_t(next)];
                    if (!index || std::size_t(*index) >= joins.size() || !joins[std::size_t(*index)])
                        break;
                    ++rowSpan;
                    // Text a file left in a covered cell is shown, not lost.
                    if (holdsContent(below.cells[std::size_t(*index)]))
                        covered.push_back(&below.cells[std::size_t(*index)]);
                }
            }
            placements.push_back({&cell, r, c, rowSpan, span, 0, std::move(covered)});
            c += span;
        }
    }

    QTextTableFormat format;
    setKeptProperties(format, keptTablePropertiesProperty, table.keptProperties);
    if (table.isRightToLeft)
        format.setLayoutDirection(Qt::RightToLeft);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    // A file's table pads each cell as the file says; one made here
    // keeps the editor's padding.
    format.setCellPadding(table.cellMargins ? 0 : 4);
    if (table.cellMargins) {
        setValue(format, TextKeys::rowsMayBreak, true);
        setFileCellMargins(format, *table.cellMargins);
    }
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // A table whose file states its edges draws each cell's own lines;
    // the table's border stays for the grid of tables made here.
    if (table.borders) {
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    } else if (table.hasBorders) {
        format.setBorder(0.5);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QGuiApplication::palette().color(QPalette::Mid));
    } else {
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    }
    QList<QTextLength> constraints;
    std::vector<double> columnPoints;
    // A body table set at the left may reach the paper's right edge: its
    // grid is scaled down only past that, so its cells keep the widths their
    // lines and tab stops were written for.
    const bool leftSet =
        table.alignment != DocTable::Alignment::center && table.alignment != DocTable::Alignment::right;
    const double leftmost = nested ? 0.0 : -pageMarginLeft();
    const double reach = available + (nested || !leftSet ? 0.0 : pageMarginRight());
    const double gridRoom = reach - std::min(0.0, std::max(leftmost, table.indent));
    if (const auto widths = columnWidths(table, columns, available, gridRoom)) {
        double total = 0;
        for (double width : *widths) {
            constraints.push_back(QTextLength(QTextLength::FixedLength, width));
            total += width;
        }
        columnPoints = *widths;
        format.setWidth(QTextLength(QTextLength::FixedLength, total));
        if (table.alignment == DocTable::Alignment::center)
            format.setAlignment(Qt::AlignHCenter);
        else if (table.alignment == DocTable::Alignment::right)
            format.setAlignment(Qt::AlignRight);
        else {
            const double shown = std::clamp(table.indent, leftmost, std::max(0.0, reach - total));
            format.setLeftMargin(shown);
            if (shown != table.indent)
                setValue(format, TextKeys::tableIndentBeyond, table.indent - shown);
        }
    } else {
        for (double percentage : columnPercentages(table, columns)) {
            constraints.push_back(QTextLength(QTextLength::PercentageLength, percentage));
            columnPoints.push_back(available * percentage / 100);
        }
    }
    for (CellPlacement& placement : placements) {
        for (int k = placement.column; k < placement.column + placement.columnSpan; ++k)
            placement.width += columnPoints[std::size_t(k)];
        const std::optional<CellMargins> room = cellRoom(table, *placement.cell);
        const double across = room ? *room->left + *room->right : 2 * format.cellPadding();
        placement.width = std::max(0.0, placement.width - across - format.border());
    }
    format.setColumnWidthConstraints(constraints);
    // The rows a page the table goes on to shows again: those from the
    // first that the file marks.
    int headerRows = 0;
    while (headerRows < rows && table.rows[std::size_t(headerRows)].isHeader)
        ++headerRows;
    format.setHeaderRowCount(headerRows);

    // The block the table follows stays before it; an unclaimed one (at
    // the start of the text or right after another table) is only there
    // because QTextDocument needs it.
    if (!target.blockUsed)
        markUnusedBlockAsSeparator(target.cursor, nested);
    QTextTable* qtable = target.cursor.insertTable(rows, columns, format);

    for (const CellPlacement& placement : placements) {
        if (placement.rowSpan > 1 || placement.columnSpan > 1)
            qtable->mergeCells(placement.row, placement.column, placement.rowSpan, placement.columnSpan);
    }
    for (const CellPlacement& placement : placements) {
        writeCell(*qtable, placement);
        const CellPlace place{placement.row, placement.column, placement.rowSpan, placement.columnSpan,
                              rows,          columns};
        const CellEdgeLines lines = cellLines(table, *placement.cell, place);
        const std::optional<CellMargins> room = cellRoom(table, *placement.cell);
        if (table.borders || lines != CellEdgeLines{} || room) {
            QTextTableCell cell = qtable->cellAt(placement.row, placement.column);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            if (table.borders || lines != CellEdgeLines{})
                setCellEdgeLines(cellFormat, lines, table.borders.has_value());
            if (room)
                setCellRoom(cellFormat, *room);
            cell.setFormat(cellFormat);
        }
    }

    for (int r = 0; r < rows; ++r) {
        if (const auto& height = table.rows[std::size_t(r)].height; height && height->points > 0)
            setSignedRowHeight(*qtable, r,
                               height->rule == RowHeight::Rule::exact ? -height->points : height->points);
        if (const KeptProperties& kept = table.rows[std::size_t(r)].keptProperties; !kept.empty())
            setKeptRowProperties(*qtable, r, kept);
    }

    if (nested) {
        // Qt keeps a block after a table inside a cell as well.
        target.cursor = qtable->lastCursorPosition();
        target.cursor.movePosition(QTextCursor::NextBlock);
    } else {
        target.cursor.movePosition(QTextCursor::End);
    }
    markUnusedBlockAsSeparator(target.cursor, nested);
    target.blockUsed = false;
}

void Renderer::writeCell(QTextTable& table, const CellPlacement& placement)
{
    QTextTableCell cell = table.cellAt(placement.row, placement.column);
    if (!placement.cell->keptProperties.empty()) {
        QTextCharFormat cellFormat = cell.format();
        setKeptProperties(cellFormat, keptCellPropertiesProperty, placement.cell->keptProperties);
        cell.setFormat(cellFormat);
    }
    if (const auto& alignment = placement.cell->verticalAlignment) {
        QTextCharFormat cellFormat = cell.format();
        setCellVerticalAlignment(
            cellFormat, *alignment == TableCell::VerticalAlignment::center   ? CellVerticalAlignment::middle
                        : *alignment == TableCell::VerticalAlignment::bottom ? CellVerticalAlignment::bottom
                                                                             : CellVerticalAlignment::top);
        cell.setFormat(cellFormat);
    }
    std::optional<QColor> textColor;
    if (placement.cell->backgroundColor) {
        if (const auto background = colorFromHexString(qString(*placement.cell->backgroundColor))) {
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(*background);
            cell.setFormat(cellFormat);
            if (isDark(*background))
                textColor = QColor(Qt::white);
        }
    }
    QTextCursor cursor = cell.firstCursorPosition();
    bool blockUsed = false;
    ParagraphContext context;
    context.inCell = true;
    context.cellTextColor = textColor;
    ListNumbering lists; // a cell's lists are its own
    std::vector<CellContent> content = cellContent(*placement.cell);
    for (const TableCell* covered : placement.coveredWithContent) {
        const std::vector<CellContent> more = cellContent(*covered);
        content.insert(content.end(), more.begin(), more.end());
    }
    for (const CellContent& item : content) {
        if (const auto* table = std::get_if<const DocTable*>(&item)) {
            lists.interrupt();
            writeTable(**table, {cursor, blockUsed}, placement.width);
            continue;
        }
        const Paragraph& paragraph = *std::get<const Paragraph*>(item);
        const ParagraphStyle& style = paragraph.style;
        QString marker;
        std::optional<int> listLevel;
        if (style.listType) {
            listLevel = std::clamp(style.listLevel, 0, maxListLevel);
            marker = lists.marker(style, *listLevel);
        } else {
            lists.interrupt();
        }
        // A cell's paragraph takes what a body paragraph takes: its indents
        // and a hanging first line, and lines spaced as the file says, so
        // that a label and its value in the next cell share the row's lines.
        QTextBlockFormat blockFormat = bodyBlockFormat(style, listLevel);
        setBlankTextFont(blockFormat, paragraph);
        if (listLevel)
            setListBlockValues(blockFormat, style);
        setKeptElements(blockFormat, keptElementsIn(paragraph));
        setShownBy(blockFormat, paragraph.shownBy);
        setKeptProperties(blockFormat, keptParagraphPropertiesProperty, style.keptProperties);
        const QTextCharFormat keys = paragraphKeys(style, listLevel);
        copyEngineKeys(keys, blockFormat);
        QTextCharFormat mark = markFormat(style, keys, context);
        // The cell's first block shares its character format with the
        // cell: the highlight of its mark, which files show on no
        // character, would fill the whole cell.
        if (!blockUsed && cursor.position() == cell.firstPosition())
            mark.clearBackground();
        beginBlock({cursor, blockUsed}, blockFormat, mark);
        writeRuns(paragraph, {cursor, blockUsed}, keys, marker, context);
    }
}

} // namespace tarno::documentrenderer
