#pragma once

// Where a table cell's content stands between the cell's top and bottom
// edges, on the cell's format in the editor's text: at the top (also where
// the format says nothing, as for a cell made here), in the middle, or at
// the bottom, as RTF's \clvertalt, \clvertalc and \clvertalb have it.

#include "Platform/TextPropertyIds.h"

#include <QTextFormat>

#include <optional>

namespace tarno {

inline constexpr int cellVerticalAlignmentProperty = TextPropertyId::cellVerticalAlignment;

enum class CellVerticalAlignment
{
    top,
    middle,
    bottom
};

// Absent where the format states none.
std::optional<CellVerticalAlignment> cellVerticalAlignment(const QTextFormat& cellFormat);
// Absent removes it.
void setCellVerticalAlignment(QTextFormat& cellFormat, std::optional<CellVerticalAlignment> alignment);

} // namespace tarno
