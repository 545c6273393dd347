/*
 * Turns rows of cells, each known only by its right edge, into cells with a row, a column and
 * spans. The edges of all rows are first gathered into shared grid lines, and each cell then takes
 * the columns between the lines nearest its own edges. Merged cells are folded into the one they
 * continue on the same pass, row by row from the top. The result points into the table it was
 * given, which must outlive it unchanged.
 */
#include "Platform/RtfTableGrid.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace tarno::rtfreader {

namespace {

// Cell edges of different rows closer than this are one grid line.
constexpr int gridToleranceTwips = 15;

} // namespace

std::vector<int> gridLines(const Table& table)
{
    // Each edge with its row: two edges of one row are two lines however
    // close, or that row's cells could not each have a column of their own.
    std::vector<std::pair<int, std::size_t>> edges;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (const CellDef& def : table.rows[r].defs)
            edges.emplace_back(def.right, r);
    }
    // Sorted, each edge need only be compared with the newest line.
    std::sort(edges.begin(), edges.end());
    std::vector<int> lines;
    std::set<std::size_t> rowsOnLine;
    for (const auto& [edge, row] : edges) {
        // The distance is taken from the edge that began the line, so closeness does not chain:
        // 1000, 1010 and 1020 from three rows give lines at 1000 and 1020.
        if (lines.empty() || edge - lines.back() > gridToleranceTwips || rowsOnLine.count(row)) {
            lines.push_back(edge);
            rowsOnLine.clear();
        }
        rowsOnLine.insert(row);
    }
    return lines;
}

namespace {

// The lines must be ascending. A position past the last line takes the last, and one halfway
// between two takes the upper: 1500 between 1000 and 2000 gives the index of 2000. No lines at all
// would give -1, so placeCells asks only when it has some.
int nearestLine(const std::vector<int>& lines, int position)
{
    const auto it = std::lower_bound(lines.begin(), lines.end(), position);
    if (it == lines.end())
        return int(lines.size()) - 1;
    if (it != lines.begin() && position - *(it - 1) < *it - position)
        return int(it - lines.begin()) - 1;
    return int(it - lines.begin());
}

} // namespace

std::vector<PlacedCell> placeCells(Table& table, int& columns)
{
    // One row with fewer edges than cells takes the whole table off the grid: cells are then
    // simply counted from the left, one column each.
    bool everyCellHasEdges = true;
    for (const Row& row : table.rows)
        everyCellHasEdges = everyCellHasEdges && row.defs.size() >= row.cells.size();
    const std::vector<int> lines = everyCellHasEdges ? gridLines(table) : std::vector<int>{};
    const bool onGrid = everyCellHasEdges && !lines.empty();

    std::vector<PlacedCell> placed;
    std::map<int, std::size_t> openRowMerges; // column -> placed cell
    columns = 0;
    for (int r = 0; r < int(table.rows.size()); ++r) {
        Row& row = table.rows[r];
        // Built anew for each row, so a merge that a row does not continue is closed for the rows
        // below. Indices are kept, not pointers, because placed may reallocate as it grows.
        std::map<int, std::size_t> continued;
        std::optional<std::size_t> previous;
        int nextColumn = 0;
        for (int i = 0; i < int(row.cells.size()); ++i) {
            int column = nextColumn;
            int span = 1;
            if (onGrid) {
                column = i == 0 ? 0 : nearestLine(lines, row.defs[i - 1].right) + 1;
                const int last = nearestLine(lines, row.defs[i].right);
                // Edges that run backwards or snap to one line must not make cells overlap.
                column = std::max(column, nextColumn);
                span = std::max(1, last - column + 1);
            }
            nextColumn = column + span;
            columns = std::max(columns, nextColumn);
            const CellMerge merge = i < int(row.defs.size()) ? row.defs[i].merge : CellMerge{};
            std::vector<Para*> content;
            for (Para& para : row.cells[i].paragraphs)
                content.push_back(&para);

            std::optional<std::size_t> into;
            if (merge.columns && !merge.firstOfColumns && previous)
                into = previous;
            else if (merge.rows && !merge.firstOfRows) {
                // Only a merge that covers this same starting column in the row above is joined;
                // otherwise the cell is placed as one of its own.
                if (const auto open = openRowMerges.find(column); open != openRowMerges.end())
                    into = open->second;
            }
            if (into) {
                PlacedCell& target = placed[*into];
                target.rowSpan = std::max(target.rowSpan, r - target.row + 1);
                target.columnSpan = std::max(target.columnSpan, column + span - target.column);
                target.paragraphs.insert(target.paragraphs.end(), content.begin(), content.end());
                // Noted under this cell's own column, so that in a block merged both ways the cell
                // below finds the same target.
                if (merge.rows)
                    continued[column] = *into;
                previous = into;
                continue;
            }
            PlacedCell cell;
            cell.row = r;
            cell.column = column;
            cell.columnSpan = span;
            if (i < int(row.defs.size())) {
                cell.background = row.defs[i].background;
                cell.edges = row.defs[i].edges;
                cell.padding = row.defs[i].padding;
                cell.verticalAlignment = row.defs[i].verticalAlignment;
            }
            cell.paragraphs = std::move(content);
            // Counted before later cells append theirs, so the first ownParagraphs entries remain
            // its own.
            cell.ownParagraphs = cell.paragraphs.size();
            cell.tables = &row.cells[i].tables;
            placed.push_back(std::move(cell));
            previous = placed.size() - 1;
            if (merge.firstOfRows)
                continued[column] = *previous;
        }
        openRowMerges = std::move(continued);
    }
    return placed;
}

} // namespace tarno::rtfreader
