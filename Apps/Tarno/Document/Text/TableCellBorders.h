#pragma once

// A table cell's border lines and padding as the editor's text keeps them:
// the cell format's own edge widths, brushes, styles and paddings, which the
// paged view draws over the table's and saving reads back.

#include "TarnoEngine/TableBorders.h"

#include <QTextTableCellFormat>
#include <QTextTableFormat>

namespace tarno {

// Puts each present line on its edge; an absent one leaves the edge to the
// table's border, unless `everyEdge`, when it is set to no line.
void setCellEdgeLines(QTextTableCellFormat& format, const CellEdgeLines& lines, bool everyEdge);

// The lines the cell format states, edge by edge (a width of 0 or a style of
// none reads as a line of style none).
CellEdgeLines cellEdgeLines(const QTextTableCellFormat& format);

// The line a cell edge's Qt border style stands for.
BorderLine::Style cellLineStyle(int style);

// Sets the cell's padding side by side (an absent side to none).
void setCellRoom(QTextTableCellFormat& format, const CellMargins& room);

// The padding the cell format states on all four sides; absent when it
// leaves any to the table's.
std::optional<CellMargins> cellRoom(const QTextTableCellFormat& format);

// The room its file states for all of a table's cells (an absent side as
// none), kept on the table's format apart from the padding each cell is
// drawn with; absent on a table that states none.
void setFileCellMargins(QTextTableFormat& format, const CellMargins& margins);
std::optional<CellMargins> fileCellMargins(const QTextTableFormat& format);

} // namespace tarno
