#pragma once

// Tables in the text: inserting one, restyling it with a preset, and the
// row, column and cell commands. Tables are QTextTables; a command acts on
// the innermost table holding the caret and is one undo step. Cells a
// command does not create keep their backgrounds, borders, padding and
// spans.

#include "Commands/CommandTarget.h"

#include <QColor>
#include <QString>
#include <QTextBlock>
#include <QTextTable>

#include <array>
#include <optional>

namespace tarno::RichTextCommands {

enum class TableStylePreset
{
    plain,
    gridLight,
    gridMedium,
    stripedRows,
    stripedBlue,
    headerBold,
    minimal
};

// In the order pickers offer them.
inline constexpr std::array<TableStylePreset, 7> allTableStylePresets{
    TableStylePreset::plain,       TableStylePreset::gridLight,   TableStylePreset::gridMedium,
    TableStylePreset::stripedRows, TableStylePreset::stripedBlue, TableStylePreset::headerBold,
    TableStylePreset::minimal};

// "Plain", "Grid Light", ..., the label a picker shows.
QString rawValue(TableStylePreset preset);
std::optional<TableStylePreset> tableStylePresetFromRawValue(const QString& raw);

struct TableStyleConfig
{
    qreal borderWidth = 0;           // every edge of every cell, points
    QColor borderColor;              // of those edges
    std::optional<QColor> headerBg;  // row 0; none keeps what it has
    bool headerBold = false;         // row 0's text becomes bold
    std::optional<QColor> stripedBg; // odd rows; none clears the other rows
    qreal cellPadding = 0;
    qreal headerBottomBorder = 0; // above 0: row 0's bottom edge
    qreal footerTopBorder = 0;    // carried, never applied
};
TableStyleConfig config(TableStylePreset preset);

// A table of `rows` x `columns` at the start of the selection: row 0 reads
// "Header" on light grey, the other cells are empty. Inserted mid-line it
// splits the line around itself; a selection is not replaced and stays after
// it, and the caret goes right after the table. Nothing for 0 rows or 0
// columns.
void insertTable(int rows, int columns, const CommandTarget& target = activeTextView());
// Restyles the table at the caret; nothing outside a table.
void applyTableStyle(TableStylePreset preset, const CommandTarget& target = activeTextView());

struct TableCellInfo
{
    QTextTable* table = nullptr;
    QTextTableCell cell;
    QTextBlock paragraph; // the caret's paragraph in the cell
    int row = 0;          // the cell's starting row
    int column = 0;       // the cell's starting column
};
// The cell at the start of the selection; nothing at the end of the text or
// outside a table.
std::optional<TableCellInfo> tableCellAtCursor(const CommandTarget& target = activeTextView());
int tableRowCount(const QTextTable* table);

// A row below the caret's cell; the caret goes to its first cell.
void tableAddRow(const CommandTarget& target = activeTextView());
// Selects the text of the cell after the caret's, row by row; in the last
// cell adds a row instead.
void tableTabToNextCell(const CommandTarget& target = activeTextView());
// Selects the text of the cell before the caret's, row by row back; in the
// first cell nothing happens.
void tableTabToPreviousCell(const CommandTarget& target = activeTextView());
// A column right of the caret's cell; all columns become equally wide.
void tableAddColumn(const CommandTarget& target = activeTextView());
// The rows a selection touches in the caret's table (the caret's row
// without one); nothing when that would be every row.
void tableDeleteRow(const CommandTarget& target = activeTextView());
// The caret's column; nothing on a table of one column.
void tableDeleteColumn(const CommandTarget& target = activeTextView());
// The background of every cell a selected paragraph lies in; none removes
// it.
void setTableCellBackgroundColor(const std::optional<QColor>& color,
                                 const CommandTarget& target = activeTextView());
// Switches the borders of the selected cells: off when the first selected
// paragraph's cell has a left border, or is no cell at all; else 1 point.
void toggleTableCellBorders(const CommandTarget& target = activeTextView());

} // namespace tarno::RichTextCommands
