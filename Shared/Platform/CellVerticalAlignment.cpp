/*
 * Stores a cell's vertical alignment as an integer property of its text format, keeping "not
 * stated" apart from an explicit top.
 */
#include "Platform/CellVerticalAlignment.h"

namespace tarno {

std::optional<CellVerticalAlignment> cellVerticalAlignment(const QTextFormat& cellFormat)
{
    if (!cellFormat.hasProperty(cellVerticalAlignmentProperty))
        return std::nullopt;
    // Any stored number other than middle's 1 and bottom's 2 reads as top, so no value outside the
    // enum gets out.
    switch (cellFormat.intProperty(cellVerticalAlignmentProperty)) {
    case int(CellVerticalAlignment::middle):
        return CellVerticalAlignment::middle;
    case int(CellVerticalAlignment::bottom):
        return CellVerticalAlignment::bottom;
    default:
        return CellVerticalAlignment::top;
    }
}

void setCellVerticalAlignment(QTextFormat& cellFormat, std::optional<CellVerticalAlignment> alignment)
{
    if (alignment)
        cellFormat.setProperty(cellVerticalAlignmentProperty, int(*alignment));
    else
        cellFormat.clearProperty(cellVerticalAlignmentProperty);
}

} // namespace tarno
