/*
 * Settles which border lines and how much inner room a cell gets when both the table and the cell
 * may state them. The table's value is the base and whatever the cell states replaces it side by
 * side: cellLines does this over tableLinesAt, cellRoom does it for margins. ownSides goes the
 * other way, reducing a full room to the sides that differ from the table. The functions only read
 * what they are given and keep no state.
 */
#include "TarnoEngine/TableBorders.h"

#include <array>
#include <cmath>

namespace tarno {

CellEdgeLines tableLinesAt(const DocTable& table, const CellPlace& place)
{
    if (!table.borders)
        return {};
    const BorderEdges& edges = *table.borders;
    CellEdgeLines lines;
    lines.top = place.row == 0 ? edges.top : edges.insideH;
    // The last row a cell covers decides, not its first: with 4 rows, a cell at row 2 spanning 2
    // gives 2 + 2 >= 4 and takes the outer edge, while a span of 1 takes insideH.
    lines.bottom = place.row + place.rowSpan >= place.rows ? edges.bottom : edges.insideH;
    lines.left = place.column == 0 ? edges.left : edges.insideV;
    lines.right = place.column + place.columnSpan >= place.columns ? edges.right : edges.insideV;
    return lines;
}

CellEdgeLines cellLines(const DocTable& table, const TableCell& cell, const CellPlace& place)
{
    CellEdgeLines lines = tableLinesAt(table, place);
    // Being stated is what counts, not being visible, so a cell edge that draws nothing still
    // replaces the table's line.
    if (cell.borders.top)
        lines.top = cell.borders.top;
    if (cell.borders.left)
        lines.left = cell.borders.left;
    if (cell.borders.bottom)
        lines.bottom = cell.borders.bottom;
    if (cell.borders.right)
        lines.right = cell.borders.right;
    return lines;
}

namespace {
constexpr std::array marginSides{&CellMargins::top, &CellMargins::left, &CellMargins::bottom,
                                 &CellMargins::right};
} // namespace

std::optional<CellMargins> cellRoom(const DocTable& table, const TableCell& cell)
{
    if (!table.cellMargins)
        return std::nullopt;
    CellMargins room;
    for (auto side : marginSides)
        room.*side = (cell.margins.*side).value_or((*table.cellMargins.*side).value_or(0));
    return room;
}

CellMargins ownSides(const CellMargins& room, const CellMargins& table)
{
    // Files round twips to points differently; sides this close are one.
    constexpr double sameWidth = 0.01;
    CellMargins own;
    for (auto side : marginSides) {
        // An absent table side counts as 0, as in cellRoom. Against a table side of 5.4, a room of
        // 5.405 is left out and 5.5 is kept.
        if (room.*side && std::abs(*(room.*side) - (table.*side).value_or(0)) > sameWidth)
            own.*side = room.*side;
    }
    return own;
}

bool showsBorders(const DocTable& table)
{
    const auto visible = [](const std::optional<BorderLine>& line) { return line && line->visible(); };
    // Stated edges outrank hasBorders: if none of them is visible the flag is not asked, and the
    // cells decide.
    if (table.borders) {
        const BorderEdges& edges = *table.borders;
        if (visible(edges.top) || visible(edges.left) || visible(edges.bottom) || visible(edges.right) ||
            visible(edges.insideH) || visible(edges.insideV))
            return true;
    } else if (table.hasBorders) {
        return true;
    }
    for (const TableRow& row : table.rows) {
        for (const TableCell& cell : row.cells) {
            const BorderEdges& edges = cell.borders;
            if (visible(edges.top) || visible(edges.left) || visible(edges.bottom) || visible(edges.right))
                return true;
        }
    }
    return false;
}

} // namespace tarno
