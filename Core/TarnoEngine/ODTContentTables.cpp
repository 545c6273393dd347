// Tables: column widths and shares, rows, and cells with their spans,
// merges, borders and backgrounds.

#include "TarnoEngine/ODTContentState.h"

#include "TarnoEngine/TableBorders.h"

#include <algorithm>

namespace tarno {
namespace {

// Grid columns tracked per table and repeated column definitions honoured;
// real tables stay far below, and the grid is a vector sized by them.
constexpr int maxGridColumns = 1024;
// Rows a cell may span; a larger value is clamped.
constexpr int maxRowSpan = 1 << 20;
// No row is taller than the tallest page anyone sets (points).
constexpr double maxRowHeight = 10'000;

// Reads a repeat or span count that is always between 1 and maximum: absent, malformed, zero and
// negative values all become 1, and with a maximum of 1024 a value of 5000 becomes 1024.
int clampedCount(std::optional<std::string_view> text, int maximum)
{
    const auto number = odtcontent::parseInteger(text);
    if (!number || *number < 1)
        return 1;
    // The minimum is taken as long long, so a huge value is cut down before the narrowing cast.
    return static_cast<int>(std::min<long long>(*number, maximum));
}

} // namespace

// Opens a table on the stack; its columns, rows and cells then work on the top entry until
// endTable pops it. Without a resolved style the defaults of OpenTable stand.
void ODTContentParser::State::startTable(const XmlAttributes& attributes)
{
    chargeBlock();
    startPendingColumns();
    tables.emplace_back();
    if (const ParsedODTStyle* style = resolve(attributes.value("table:style-name"))) {
        // The new table is already pushed, so a size of 1 means no table encloses it. Only such a
        // table, standing directly in the body, may set page numbers or start sections.
        const bool topLevel = inBody && !readsZones && tables.size() == 1 && paragraphs.empty() &&
                              (containers.empty() || containers.back().kind == ContainerKind::body);
        if (topLevel && blocks.empty()) {
            if (style->pageNumber)
                firstPageNumber = style->pageNumber;
            if (style->masterPageName && !firstMasterPage)
                firstMasterPage = style->masterPageName;
        }
        // A table that starts a master page after other content starts a
        // section, as a paragraph does.
        if (topLevel && !blocks.empty() && style->masterPageName)
            breakSectionBeforeNextBlock({*style->masterPageName, style->pageNumber, std::nullopt});
        tables.back().width = style->tableWidth;
        tables.back().widthPercent = style->tableWidthPercent;
        tables.back().indent = style->tableIndent.value_or(0);
        tables.back().alignment = style->tableAlignment.value_or(DocTable::Alignment::left);
        tables.back().isRightToLeft = style->tableRightToLeft.value_or(false);
    }
}

// Adds one entry to both column vectors for each repeat, unset where the style gives no value. The
// two must stay equally long, because settleColumns indexes both with one counter.
void ODTContentParser::State::tableColumn(const XmlAttributes& attributes)
{
    OpenTable& table = tables.back();
    const int repeat = clampedCount(attributes.value("table:number-columns-repeated"), maxGridColumns);
    const ParsedODTStyle* style = resolve(attributes.value("table:style-name"));
    // The size test caps the whole table, since several column elements, each within its own
    // limit, could together exceed it.
    for (int i = 0; i < repeat && table.columnWidths.size() < maxGridColumns; ++i) {
        table.columnWidths.push_back(style ? style->columnWidth : std::nullopt);
        table.columnShares.push_back(style ? style->relativeColumnWidth : std::nullopt);
    }
}

// Begins a row at grid column 0. The row object itself is fresh, either from the table's creation
// or from the reset in endRow.
void ODTContentParser::State::startRow(const XmlAttributes& attributes)
{
    chargeBlock();
    // Has to happen before any cell opens, as startCell sums the settled widths. Only the first
    // row's call does anything.
    settleColumns(tables.back());
    tables.back().inRow = true;
    tables.back().column = 0;
    tables.back().row.isHeader = tables.back().headerRowsDepth > 0;
    if (const ParsedODTStyle* style = resolve(attributes.value("table:style-name"));
        style && style->rowHeight)
        tables.back().row.height =
            RowHeight{std::min(style->rowHeight->points, maxRowHeight), style->rowHeight->rule};
}

// Opens a cell and picks its mode, which endCell reads to decide whether the cell is kept. Every
// cell element, covered or not, moves the grid column on by one.
void ODTContentParser::State::startCell(const XmlAttributes& attributes, bool covered)
{
    chargeBlock();
    OpenTable& table = tables.back();
    table.inCell = true;
    table.cell = TableCell();
    const int column = table.column;
    if (covered) {
        // Spans are keyed by their leftmost column. With a cell of 2 columns and 2 rows at column
        // 0, the covered cell below it at column 0 continues the merge, while those at column 1
        // find no span and count as hidden.
        const auto span = table.verticalSpans.find(column);
        if (span != table.verticalSpans.end() && span->second.remaining > 0) {
            table.cellMode = CellMode::continues;
            table.cell.verticalMerge = TableCell::VerticalMerge::continues;
            // The continuing cell repeats the span and width of the cell that began the merge, so
            // it takes up the same columns in its own row.
            table.cell.columnSpan = span->second.columns;
            table.cell.width = span->second.width;
        } else {
            table.cellMode = CellMode::covered;
        }
        table.column = std::min(column + 1, maxGridColumns);
    } else {
        table.cellMode = CellMode::normal;
        const int columns = clampedCount(attributes.value("table:number-columns-spanned"), maxGridColumns);
        const int rows = clampedCount(attributes.value("table:number-rows-spanned"), maxRowSpan);
        table.cell.columnSpan = columns;
        // The width is the sum over the spanned columns. A single column without a width, or one
        // past the declared columns, makes the sum unusable and the cell falls back to a
        // percentage.
        double width = 0;
        bool widthKnown = true;
        for (int c = column; c < column + columns; ++c) {
            const auto index = static_cast<std::size_t>(c);
            if (index < table.columnWidths.size() && table.columnWidths[index])
                width += *table.columnWidths[index];
            else
                widthKnown = false;
        }
        if (widthKnown)
            table.cell.width = width;
        else
            table.cell.widthPercent = sharePercent(table, column, columns);
        if (const ParsedODTStyle* style = resolve(attributes.value("table:style-name"))) {
            table.cell.backgroundColor = style->cellBackgroundColor;
            table.cell.verticalAlignment = style->cellVerticalAlignment;
            table.cell.borders = style->cellBorders;
            table.cell.margins = style->cellPadding;
        }
        if (rows > 1) {
            table.cell.verticalMerge = TableCell::VerticalMerge::restart;
            // The count leaves out the row being read: a cell spanning 3 rows has 2 still to come.
            table.verticalSpans[column] = VerticalSpan{columns, rows - 1, table.rowIndex, table.cell.width};
        }
        // The columns under a span are taken by the covered cells that
        // follow, one grid column for every cell element.
        table.column = std::min(column + 1, maxGridColumns);
    }
    // The cell's content collects in a container of its own, which also keeps text from reaching a
    // paragraph open outside the table. endCell takes it off again.
    Container cell;
    cell.kind = ContainerKind::cell;
    containers.push_back(std::move(cell));
}

// Moves the container's content into the cell and appends it to the row. Continuing cells are kept
// even when empty; hidden ones without content are dropped, since the covering cell's column span
// already accounts for them.
void ODTContentParser::State::endCell()
{
    OpenTable& table = tables.back();
    std::vector<Paragraph> content = std::move(containers.back().paragraphs);
    std::vector<NestedTable> nestedTables = std::move(containers.back().nestedTables);
    containers.pop_back();
    table.inCell = false;
    if (table.cellMode == CellMode::covered) {
        // A cell hidden under a horizontal span: its text, if any, joins
        // the cell that covers it.
        const bool hasText = !nestedTables.empty() ||
                             std::any_of(content.begin(), content.end(),
                                         [](const Paragraph& paragraph) { return !paragraph.runs.empty(); });
        if (!hasText)
            return;
        if (!table.row.cells.empty()) {
            TableCell& target = table.row.cells.back();
            // Taken before the paragraphs are appended, to shift the nested tables' positions:
            // with 2 paragraphs already there, a table before paragraph 1 of the hidden cell ends
            // up before paragraph 3.
            const std::size_t offset = target.paragraphs.size();
            for (NestedTable& nested : nestedTables) {
                nested.beforeParagraph += offset;
                target.nestedTables.push_back(std::move(nested));
            }
            target.paragraphs.insert(target.paragraphs.end(), std::make_move_iterator(content.begin()),
                                     std::make_move_iterator(content.end()));
            return;
        }
    }
    // A hidden cell with content also arrives here when its row has no earlier cell to join, and
    // becomes a cell itself.
    table.cell.paragraphs = std::move(content);
    table.cell.nestedTables = std::move(nestedTables);
    table.row.cells.push_back(std::move(table.cell));
}

void ODTContentParser::State::endRow()
{
    OpenTable& table = tables.back();
    table.rows.push_back(std::move(table.row));
    table.row = TableRow();
    table.inRow = false;
    for (auto it = table.verticalSpans.begin(); it != table.verticalSpans.end();) {
        // A span begun in this row is not counted down yet, as its count covers later rows only.
        // One of 3 rows begun in row 0 holds 2, drops to 1 after row 1 and is erased after row 2.
        if (it->second.startRow < table.rowIndex && --it->second.remaining <= 0)
            it = table.verticalSpans.erase(it);
        else
            ++it;
    }
    ++table.rowIndex;
}

// Columns that give only their share of the table's width take it from
// a table width the table states; without one they keep the shares as
// percentages, set on the cells.
void ODTContentParser::State::settleColumns(OpenTable& table)
{
    if (table.columnsSettled)
        return;
    table.columnsSettled = true;
    const bool allKnown = std::all_of(table.columnWidths.begin(), table.columnWidths.end(),
                                      [](const auto& width) { return width.has_value(); });
    const bool allShares =
        !table.columnShares.empty() && std::all_of(table.columnShares.begin(), table.columnShares.end(),
                                                   [](const auto& share) { return share.has_value(); });
    // Widths that are all known stay as they are, and a table without any columns leaves here too.
    if (allKnown || !allShares || !table.width)
        return;
    double total = 0;
    for (const auto& share : table.columnShares)
        total += *share;
    // With a table width of 400 and shares of 1 and 3, the columns become 100 and 300.
    for (std::size_t i = 0; i < table.columnWidths.size(); ++i)
        table.columnWidths[i] = *table.width * *table.columnShares[i] / total;
}

// Gives the spanned columns' part of all shares: with shares 1, 1 and 2, a cell over the last two
// gets 75. One missing share anywhere, or a span past the declared columns, gives nothing.
std::optional<double> ODTContentParser::State::sharePercent(const OpenTable& table, int column, int columns)
{
    double total = 0;
    for (const auto& share : table.columnShares) {
        if (!share)
            return std::nullopt;
        total += *share;
    }
    double part = 0;
    for (int c = column; c < column + columns; ++c) {
        const auto index = static_cast<std::size_t>(c);
        if (index >= table.columnShares.size())
            return std::nullopt;
        part += *table.columnShares[index];
    }
    // Shares that add up to zero give no percentage, which avoids dividing by zero.
    return total > 0 ? std::optional<double>(100 * part / total) : std::nullopt;
}

// Pops the table before delivering it, so that during delivery the top of the stack is the
// enclosing table, if there is one.
void ODTContentParser::State::endTable()
{
    OpenTable table = std::move(tables.back());
    tables.pop_back();
    DocTable result;
    result.rows = std::move(table.rows);
    result.width = table.width;
    result.widthPercent = table.widthPercent;
    result.indent = table.indent;
    result.alignment = table.alignment;
    result.isRightToLeft = table.isRightToLeft;
    // The grid is given whole or not at all; with one width unknown it stays empty and the cells'
    // own widths or percentages remain.
    if (!table.columnWidths.empty() && std::all_of(table.columnWidths.begin(), table.columnWidths.end(),
                                                   [](const auto& width) { return width.has_value(); })) {
        for (const auto& width : table.columnWidths)
            result.gridColumns.push_back(*width);
    }
    // The lines are the cells' own: a cell without border properties
    // draws none, as the format has no table-wide edges.
    result.borders = BorderEdges{};
    // Worked out from the result, so the rows and table edges have to be in place first.
    result.hasBorders = showsBorders(result);
    // Likewise the room inside them: a cell whose style gives none has
    // none.
    result.cellMargins = CellMargins{0.0, 0.0, 0.0, 0.0};
    deliver(std::move(result));
}

} // namespace tarno
