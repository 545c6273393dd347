/*
 * Turns a table of the document model into OpenDocument table markup. writeTable works in passes:
 * it places each cell on a grid, settles the column widths, writes the table and column elements,
 * then works out which cells continue a vertical merge before it writes the rows. The start
 * columns found in the first pass are used by the later ones, so they have to be complete before
 * widths, merges or spans are looked at. Markup goes to the caller's string, while formatting is
 * collected in style bodies handed to styleName, whose returned name the element then refers to.
 */
#include "TarnoEngine/ODTContentWriter.h"

#include "TarnoEngine/ODTBorderLines.h"
#include "TarnoEngine/TableBorders.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Tables: the grid and its column widths, the table's width and place,
// merged cells as spans and covered cells, and each cell's padding, lines
// and fill.

namespace tarno::odtwriter {
namespace {

// Grid columns written per table; a wider (hostile) row is cut there.
constexpr int maxGridColumns = 1024;

// An absent or invisible line gives "none". Otherwise the value is width, style and colour, in
// that order: a dotted line with no usable colour gives its width, "dotted" and #000000.
std::string borderValue(const std::optional<BorderLine>& line)
{
    if (!line || !line->visible())
        return "none";
    const char* style = "solid";
    if (line->style == BorderLine::Style::dotted)
        style = "dotted";
    else if (line->style == BorderLine::Style::dashed)
        style = "dashed";
    else if (isTwoLines(line->style))
        style = "double";
    // Two lines' width is both of them and the gap between.
    const double width = isTwoLines(line->style) ? odtTwoLinesTotal(line->style, line->width) : line->width;
    return points(width) + ' ' + style + ' ' + hexColor(line->color).value_or("#000000");
}

// One side's border and, for two lines of unequal width, which is which.
void appendBorder(std::string& body, std::string_view side, const std::optional<BorderLine>& line)
{
    const std::string name(side);
    attribute(body, "fo:border-" + name, borderValue(line));
    if (line && line->visible() && isTwoLines(line->style))
        attribute(body, "style:border-line-width-" + name, odtTwoLinesWidths(line->style, line->width));
}

} // namespace

// A cell's lines: its own over the table's when the table states its
// edges or the cell its own, else the table's plain grid or none.
std::string ContentWriter::cellStyle(const TableCell& cell, const DocTable& table, const CellPlace& place)
{
    // The body continues a style element whose start tag is still open, so it begins with the ">"
    // that ends that tag.
    std::string body = "><style:table-cell-properties";
    if (const std::optional<CellMargins> room = cellRoom(table, cell)) {
        // One attribute does for four equal sides. The sides are dereferenced without a check, so
        // cellRoom has to give either all four or nothing at all.
        if (room->top == room->left && room->top == room->bottom && room->top == room->right) {
            attribute(body, "fo:padding", points(*room->top));
        } else {
            attribute(body, "fo:padding-top", points(*room->top));
            attribute(body, "fo:padding-left", points(*room->left));
            attribute(body, "fo:padding-bottom", points(*room->bottom));
            attribute(body, "fo:padding-right", points(*room->right));
        }
    } else {
        attribute(body, "fo:padding", "2pt");
    }
    const CellEdgeLines lines = cellLines(table, cell, place);
    // One stated edge is enough to have all four sides written one by one. In a table with
    // hasBorders but no borders of its own, a cell that states only its top gets that line on top
    // and a default BorderLine on the other three sides. Where the table does state borders, grid
    // is empty and a side without a line becomes "none".
    if (table.borders || lines != CellEdgeLines{}) {
        const std::optional<BorderLine> grid =
            table.hasBorders && !table.borders ? std::optional<BorderLine>(BorderLine{}) : std::nullopt;
        appendBorder(body, "top", lines.top ? lines.top : grid);
        appendBorder(body, "left", lines.left ? lines.left : grid);
        appendBorder(body, "bottom", lines.bottom ? lines.bottom : grid);
        appendBorder(body, "right", lines.right ? lines.right : grid);
    } else {
        attribute(body, "fo:border", table.hasBorders ? "0.5pt solid #000000" : "none");
    }
    if (const auto background = hexColor(cell.backgroundColor))
        attribute(body, "fo:background-color", *background);
    // A cell that states no alignment gets no attribute, which differs from stating top.
    if (cell.verticalAlignment) {
        attribute(body, "style:vertical-align",
                  *cell.verticalAlignment == TableCell::VerticalAlignment::center   ? "middle"
                  : *cell.verticalAlignment == TableCell::VerticalAlignment::bottom ? "bottom"
                                                                                    : "top");
    }
    body += "/>";
    return styleName("Cell", "table-cell", body);
}

double ContentWriter::textWidth() const
{
    // A document without a page setup is measured with the default one. Margins wider than the
    // paper give 0, not a negative width.
    const PageSetup page = m_document.pageSetup.value_or(PageSetup());
    return std::max(0.0, page.width - page.marginLeft - page.marginRight);
}

void ContentWriter::writeTable(std::string& out, const DocTable& table, BreakBefore breakBefore)
{
    const std::string name = "Table" + std::to_string(++m_tableCount);

    // Grid position of each cell, and the widths of the grid columns.
    std::vector<std::vector<int>> starts(table.rows.size());
    // Spans are added up along each row: spans of 2, 1 and 3 give start columns 0, 2 and 3 and a
    // row 6 columns wide. A span below 1 counts as 1, and the sum stops at maxGridColumns. The
    // widest row sets the number of columns.
    int columns = 0;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        int column = 0;
        for (const TableCell& cell : table.rows[r].cells) {
            starts[r].push_back(column);
            column = std::min(column + std::clamp(cell.columnSpan, 1, maxGridColumns), maxGridColumns);
        }
        columns = std::max(columns, column);
    }
    // An empty entry is a column that nothing has given a width yet. The steps below fill only
    // empty entries, so the earlier source wins: a complete grid, cells of one column, spanning
    // cells, then single grid values.
    std::vector<std::optional<double>> widths(static_cast<std::size_t>(columns));
    // A width that is absent, zero, negative, infinite or not a number counts as not given.
    const auto usable = [](const std::optional<double>& width) {
        return width && std::isfinite(*width) && *width > 0;
    };
    // The grid the table was read with gives the columns when it has one
    // width for each: cells spanning several are as wide as those together.
    if (table.gridColumns.size() == widths.size() &&
        std::all_of(table.gridColumns.begin(), table.gridColumns.end(),
                    [&](double width) { return usable(width); }))
        std::copy(table.gridColumns.begin(), table.gridColumns.end(), widths.begin());
    // The first cell in row order with a usable width sets its column, and later rows don't change
    // it. The bound on start passes over cells placed at the column limit, which have no entry in
    // widths.
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
            const TableCell& cell = table.rows[r].cells[c];
            const auto start = static_cast<std::size_t>(starts[r][c]);
            if (usable(cell.width) && std::clamp(cell.columnSpan, 1, maxGridColumns) == 1 &&
                start < widths.size() && !widths[start])
                widths[start] = cell.width;
        }
    // This runs after the cells of one column, as their widths are exact and an even split is only
    // an estimate. A cell 90 wide over three unknown columns gives each 30; if one of the three is
    // already known, the cell is passed over.
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
            const TableCell& cell = table.rows[r].cells[c];
            const int span = std::clamp(cell.columnSpan, 1, maxGridColumns);
            const int start = starts[r][c];
            const int end = std::min(start + span, columns);
            if (span == 1 || !usable(cell.width))
                continue;
            const bool allUnknown = std::none_of(widths.begin() + start, widths.begin() + end,
                                                 [](const auto& width) { return width.has_value(); });
            if (allUnknown)
                for (int k = start; k < end; ++k)
                    widths[static_cast<std::size_t>(k)] = *cell.width / (end - start);
        }
    // The grid the table was read with fills the columns no cell gives.
    if (table.gridColumns.size() == widths.size()) {
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (!widths[c] && usable(table.gridColumns[c]))
                widths[c] = table.gridColumns[c];
    }
    // The test for columns is needed because all_of holds for an empty range, and a table without
    // cells would otherwise get a total width of 0.
    const bool allWidths = columns > 0 && std::all_of(widths.begin(), widths.end(),
                                                      [](const auto& width) { return width.has_value(); });

    // takeDocumentStart is called for every table, even where a section break then replaces its
    // result.
    std::optional<PageStart> start = takeDocumentStart();
    if (breakBefore == BreakBefore::section)
        start = pendingSectionStart();
    // The master page is an attribute of the style element itself, so it has to come before the
    // ">", while the page number belongs to the table properties that follow.
    std::string tableBody = start ? " style:master-page-name=\"" + start->master + "\">" : ">";
    tableBody += "<style:table-properties";
    if (start && start->number)
        attribute(tableBody, "style:page-number", std::to_string(*start->number));
    // The table's own width comes first. Without one, columns of 100, 150 and 50 make a table 300
    // wide, but a single unknown column leaves the width open.
    std::optional<double> tableWidth = usable(table.width) ? table.width : std::nullopt;
    if (!tableWidth && allWidths) {
        double total = 0;
        for (const auto& width : widths)
            total += *width;
        tableWidth = total;
    }
    const bool percent = table.widthPercent && std::isfinite(*table.widthPercent) && *table.widthPercent > 0;
    if (tableWidth || percent) {
        // A width in percent needs a width in length beside it: the text
        // width's share where nothing else gives one.
        attribute(tableBody, "style:width",
                  points(tableWidth.value_or(textWidth() * *table.widthPercent / 100)));
        if (percent)
            attribute(tableBody, "style:rel-width", number(*table.widthPercent) + "%");
        attribute(tableBody, "table:align",
                  table.alignment == DocTable::Alignment::center  ? "center"
                  : table.alignment == DocTable::Alignment::right ? "right"
                                                                  : "left");
        // The indent is written only for a left-aligned table, and it may be negative.
        if (table.alignment == DocTable::Alignment::left && std::isfinite(table.indent) && table.indent != 0)
            attribute(tableBody, "fo:margin-left", points(table.indent));
    } else {
        attribute(tableBody, "table:align", "margins");
    }
    // Only a plain page break is written here; a section break already starts a new page through
    // the master page named above.
    if (breakBefore == BreakBefore::page)
        attribute(tableBody, "fo:break-before", "page");
    if (table.isRightToLeft)
        attribute(tableBody, "style:writing-mode", "rl-tb");
    tableBody += "/>";
    out += "<table:table table:name=\"" + name + "\" table:style-name=\"" +
           styleName("Tbl", "table", tableBody) + "\">";
    // Each grid column gets its element even when its width is unknown, so that the number of
    // columns still matches the cells below.
    for (const auto& width : widths) {
        out += "<table:table-column";
        if (width) {
            const std::string columnBody =
                "><style:table-column-properties style:column-width=\"" + points(*width) + "\"/>";
            out += " table:style-name=\"" + styleName("Col", "table-column", columnBody) + "\"";
        }
        out += "/>";
    }

    // A cell continues a vertical merge only under a cell that starts or
    // continues one in the same grid column; a stray "continues" is an
    // ordinary cell.
    std::vector<std::vector<bool>> continuing(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
            bool value = false;
            // Only start columns are compared: a cell that starts at column 2 continues one above
            // that starts at 2, whatever their spans.
            if (r > 0 && table.rows[r].cells[c].verticalMerge == TableCell::VerticalMerge::continues) {
                for (std::size_t a = 0; a < table.rows[r - 1].cells.size(); ++a)
                    if (starts[r - 1][a] == starts[r][c] && table.rows[r - 1].cells[a].verticalMerge)
                        value = true;
            }
            continuing[r].push_back(value);
        }
    }
    // A row with no cell starting at this column gives false, which ends the vertical span being
    // counted.
    const auto continuesAt = [&](std::size_t r, int column) {
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c)
            if (starts[r][c] == column)
                return static_cast<bool>(continuing[r][c]);
        return false;
    };

    // Only the leading header rows repeat on later pages; the format keeps
    // them in a group of their own.
    std::size_t headerRows = 0;
    // Header flags of yes, yes, no, yes give 2: the last row is written as an ordinary one.
    while (headerRows < table.rows.size() && table.rows[headerRows].isHeader)
        ++headerRows;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (r == 0 && headerRows > 0)
            out += "<table:table-header-rows>";
        out += "<table:table-row";
        if (const auto& height = table.rows[r].height;
            height && std::isfinite(height->points) && height->points > 0) {
            const bool exact = height->rule == RowHeight::Rule::exact;
            const std::string rowBody = std::string("><style:table-row-properties ") +
                                        (exact ? "style:row-height" : "style:min-row-height") + "=\"" +
                                        points(height->points) + "\"/>";
            out += " table:style-name=\"" + styleName("Row", "table-row", rowBody) + "\"";
        }
        out += ">";
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
            const TableCell& cell = table.rows[r].cells[c];
            // The span is cut to the columns left in the grid, so a span of 5 that starts at
            // column 1022 of 1024 becomes 2.
            const int span = std::min(std::clamp(cell.columnSpan, 1, maxGridColumns), columns - starts[r][c]);
            // A merged-over cell still takes its place in the row, and whatever text or nested
            // tables it has are kept inside the covered cell.
            if (continuing[r][c]) {
                out += "<table:covered-table-cell>";
                if (!cell.paragraphs.empty() || !cell.nestedTables.empty())
                    writeCellContent(out, cell);
                out += "</table:covered-table-cell>";
            } else {
                // A restart followed by two continuing cells in the same column gives 3 rows. The
                // count stops at the first row that doesn't continue, or at the table's end.
                std::size_t rows = 1;
                if (cell.verticalMerge == TableCell::VerticalMerge::restart) {
                    while (r + rows < table.rows.size() && continuesAt(r + rows, starts[r][c]))
                        ++rows;
                }
                const CellPlace place{int(r), starts[r][c], int(rows), span, int(table.rows.size()), columns};
                out += "<table:table-cell table:style-name=\"" + cellStyle(cell, table, place) +
                       "\" office:value-type=\"string\"";
                if (span > 1)
                    out += " table:number-columns-spanned=\"" + std::to_string(span) + "\"";
                if (rows > 1)
                    out += " table:number-rows-spanned=\"" + std::to_string(rows) + "\"";
                out += ">";
                writeCellContent(out, cell);
                out += "</table:table-cell>";
            }
            // A span of 3 is one cell and two covered ones. Continuing cells go through this too,
            // so a merged block of 2 rows by 3 columns has three covered cells in its second row.
            for (int k = 1; k < span; ++k)
                out += "<table:covered-table-cell/>";
        }
        out += "</table:table-row>";
        if (headerRows > 0 && r + 1 == headerRows)
            out += "</table:table-header-rows>";
    }
    out += "</table:table>";
}

} // namespace tarno::odtwriter
