#pragma once

#include "Platform/RtfReadBlocks.h"

#include <QColor>

#include <cstddef>
#include <optional>
#include <vector>

namespace tarno::rtfreader {

// A cell of the read table at its place in the grid, with the cells merged
// into it.
struct PlacedCell
{
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    std::optional<QColor> background;
    std::array<std::optional<RtfBorder>, 4> edges; // top, left, bottom, right
    std::array<double, 4> padding{};               // likewise, in points
    std::optional<CellVerticalAlignment> verticalAlignment;
    std::vector<Para*> paragraphs;
    std::size_t ownParagraphs = 0;              // the rest came from the cells merged into it
    std::vector<NestedTable>* tables = nullptr; // nested in its own paragraphs
};

// The grid lines of a table: every distinct right cell edge of every row,
// edges of different rows a few twips apart taken as one.
std::vector<int> gridLines(const Table& table);

// Places every cell on the grid its rows' edges draw: a cell wider than the
// grid columns spans them, and \clmrg and \clvmrg cells join the cell
// before them or above them.
std::vector<PlacedCell> placeCells(Table& table, int& columns);

} // namespace tarno::rtfreader
