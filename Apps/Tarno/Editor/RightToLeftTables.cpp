#include "Editor/RightToLeftTables.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <utility>
#include <vector>

namespace tarno {

namespace {

QTextTable* firstRightToLeftTable(const QTextFrame& frame)
{
    for (QTextFrame* child : frame.childFrames()) {
        auto* table = qobject_cast<QTextTable*>(child);
        if (table && table->format().layoutDirection() == Qt::RightToLeft)
            return table;
        if (QTextTable* inner = firstRightToLeftTable(*child))
            return inner;
    }
    return nullptr;
}

// A cell's left line is its start's: in a table turned round it is drawn
// at the cell's right.
QTextCharFormat withSidesSwapped(QTextCharFormat format)
{
    constexpr std::pair<int, int> sides[] = {
        {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellRightBorder},
        {QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellRightBorderBrush},
        {QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellRightBorderStyle}};
    for (const auto& [left, right] : sides) {
        const QVariant atLeft = format.property(left);
        const QVariant atRight = format.property(right);
        format.clearProperty(left);
        format.clearProperty(right);
        if (atRight.isValid())
            format.setProperty(left, atRight);
        if (atLeft.isValid())
            format.setProperty(right, atLeft);
    }
    return format;
}

struct CellPlace
{
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
};

// The new columns go after the old ones; each cell's content and format
// move to the place that mirrors its own, then the old columns go.
void turnRound(QTextTable& table)
{
    const int rows = table.rows();
    const int columns = table.columns();
    std::vector<CellPlace> cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.isValid() && cell.row() == r && cell.column() == c)
                cells.push_back({r, c, cell.rowSpan(), std::min(cell.columnSpan(), columns - c)});
        }
    }
    QTextTableFormat format = table.format();
    table.insertColumns(columns, columns);
    const auto mirrored = [columns](const CellPlace& place) {
        return columns + columns - place.column - place.columnSpan;
    };
    for (const CellPlace& place : cells) {
        if (place.rowSpan > 1 || place.columnSpan > 1)
            table.mergeCells(place.row, mirrored(place), place.rowSpan, place.columnSpan);
    }
    QTextCursor source(table.document());
    for (const CellPlace& place : cells) {
        const QTextTableCell from = table.cellAt(place.row, place.column);
        QTextTableCell to = table.cellAt(place.row, mirrored(place));
        to.setFormat(withSidesSwapped(from.format()));
        source.setPosition(from.firstPosition());
        source.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
        const QTextDocumentFragment content = source.selection();
        const QTextBlockFormat firstBlock = from.firstCursorPosition().blockFormat();
        QTextCursor into = to.firstCursorPosition();
        into.setBlockFormat(firstBlock);
        into.insertFragment(content);
        // However the fragment came in, the first paragraph keeps its own.
        QTextCursor first = to.firstCursorPosition();
        first.setBlockFormat(firstBlock);
    }
    // Qt's removal keeps a merged cell whose columns all go, narrowed to
    // one: such cells are split first.
    for (const CellPlace& place : cells) {
        if (place.rowSpan > 1 || place.columnSpan > 1)
            table.splitCell(place.row, place.column, 1, 1);
    }
    table.removeColumns(0, columns);
    QList<QTextLength> widths = format.columnWidthConstraints();
    std::reverse(widths.begin(), widths.end());
    format.setColumnWidthConstraints(widths);
    format.setLayoutDirection(Qt::LeftToRight);
    table.setFormat(format);
}

} // namespace

std::optional<int> caretPastRightToLeftCell(const QTextDocument& document, int before, int after,
                                            bool leftward)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(before);
    const QTextTable* table = cursor.currentTable();
    if (!table || table->format().layoutDirection() != Qt::RightToLeft)
        return std::nullopt;
    const QTextTableCell cell = table->cellAt(before);
    if (!cell.isValid() || (after >= cell.firstPosition() && after <= cell.lastPosition()))
        return std::nullopt;
    // The cell at the left is the one after it, as in right-to-left text.
    cursor.setPosition(leftward ? cell.lastPosition() : cell.firstPosition());
    cursor.movePosition(leftward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter);
    return cursor.position();
}

void turnRightToLeftTables(QTextDocument& copy)
{
    // Each table turned is marked left to right, and the tables copied
    // into it with its cells are met again after it.
    while (QTextTable* table = firstRightToLeftTable(*copy.rootFrame()))
        turnRound(*table);
}

} // namespace tarno
