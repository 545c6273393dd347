#pragma once

// A table row's height in the editor's text, in points: positive is the least
// the row takes, negative the height it keeps whatever its text, as RTF's
// \trrh has it. Every cell that starts in the row carries it on its format,
// so that a row the user adds or removes takes its own along.

#include "Platform/TextPropertyIds.h"

#include <QTextFormat>

class QTextTable;

namespace tarno {

inline constexpr int tableRowHeightProperty = TextPropertyId::tableRowHeight;

// The row's height from the first of its own cells that states one; 0 when
// none does.
double signedRowHeight(const QTextTable& table, int row);
// Sets the height (0 removes it) on every cell that starts in the row.
void setSignedRowHeight(QTextTable& table, int row, double height);

} // namespace tarno
