/*
 * Reads and writes a row's height on its cells' formats, skipping cells that merely span into the
 * row, so both functions treat the same cells as the row's own.
 */
#include "Platform/TableRowHeight.h"

#include <QTextTable>

#include <cmath>

namespace tarno {

double signedRowHeight(const QTextTable& table, int row)
{
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        // For a position inside a merged cell, cellAt() gives the merged cell, whose row() and
        // column() are its top-left corner; a cell spanning rows 1 and 2 counts for row 1 only.
        if (cell.row() != row || cell.column() != column)
            continue;
        const QVariant value = cell.format().property(tableRowHeightProperty);
        if (value.typeId() == QMetaType::Double && std::isfinite(value.toDouble()) && value.toDouble() != 0)
            return value.toDouble();
    }
    return 0;
}

void setSignedRowHeight(QTextTable& table, int row, double height)
{
    for (int column = 0; column < table.columns(); ++column) {
        QTextTableCell cell = table.cellAt(row, column);
        if (cell.row() != row || cell.column() != column)
            continue;
        QTextCharFormat format = cell.format();
        if (height != 0 && std::isfinite(height))
            format.setProperty(tableRowHeightProperty, height);
        else
            format.clearProperty(tableRowHeightProperty);
        cell.setFormat(format);
    }
}

} // namespace tarno
