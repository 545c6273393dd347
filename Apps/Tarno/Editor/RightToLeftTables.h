#pragma once

#include <optional>

class QTextDocument;

namespace tarno {

// Where Left (`leftward`) or Right leaves the caret that Qt moved from
// `before` to `after`, when that took it out of a cell of a table whose
// columns run right to left: past the cell on the arrow's side, in the cell
// seen there or out of the table, whichever way the text the caret left
// runs. None where the caret stayed in its cell or the table runs left to
// right.
std::optional<int> caretPastRightToLeftCell(const QTextDocument& document, int before, int after,
                                            bool leftward);

// Qt's own layout sets a table's columns from the left, whatever the
// table's direction. For a copy only that layout lays out and draws (a
// header or footer band), each table whose columns run right to left is
// turned round: its cells stand in the order they are seen, each with its
// start and end lines on the sides they are drawn on. The table is then
// marked left to right, so that it is turned once. The text of the cells
// stays as it was.
void turnRightToLeftTables(QTextDocument& copy);

} // namespace tarno
