#pragma once

#include "TarnoEngine/RichDocument.h"

#include <optional>

namespace tarno {

// The lines one cell has on its four edges.
struct CellEdgeLines
{
    std::optional<BorderLine> top;
    std::optional<BorderLine> left;
    std::optional<BorderLine> bottom;
    std::optional<BorderLine> right;

    bool operator==(const CellEdgeLines&) const = default;
};

// Where a cell stands in its table's grid.
struct CellPlace
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    int rows = 1;
    int columns = 1;
};

// The table's own line at each edge of a cell at `place`: its outer edge
// where the cell touches the table's side, else the line between rows or
// columns. Absent where the table states none or has no stated edges.
CellEdgeLines tableLinesAt(const DocTable& table, const CellPlace& place);

// The cell's own edges over the table's at its place.
CellEdgeLines cellLines(const DocTable& table, const TableCell& cell, const CellPlace& place);

// The room inside a cell of a table that states it: the cell's own sides
// over the table's, every side given (none where neither states one).
// Absent for a table made here, which states none.
std::optional<CellMargins> cellRoom(const DocTable& table, const TableCell& cell);

// The sides of a cell's `room` that differ from its table's: what the cell
// states of its own.
CellMargins ownSides(const CellMargins& room, const CellMargins& table);

// Whether any line of the table shows: its stated edges and its cells'
// (a table without stated edges: its hasBorders).
bool showsBorders(const DocTable& table);

} // namespace tarno
