/*
 * Inserts, styles, navigates and edits tables through QTextTable. Most editing commands open a
 * CommandScope, find the cell where the selection starts, and cancel the scope when there is none
 * or when the change is not allowed. Cell backgrounds and borders instead act on every cell the
 * selection's paragraphs lie in. A merged cell answers for all the grid positions it covers, so
 * code that walks the grid compares a cell's own row and column with the position asked for. Tab
 * movement only changes the selection, except past the last cell, where it adds a row.
 */
#include "Commands/TableCommands.h"

#include "Commands/CommandFonts.h"
#include "Commands/CommandScope.h"
#include "Commands/CommandText.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"

#include <QTextDocument>

#include <set>

namespace tarno::RichTextCommands {

namespace {

// The page is always light: the colours a preset stores are the light
// appearance's values, fixed.
QColor separatorColor()
{
    return QColor(0xC6, 0xC6, 0xC8);
}
QColor tertiaryLabelColor()
{
    // Black with an alpha of 66 out of 255, about a quarter opaque.
    return QColor(0, 0, 0, 66);
}
QColor controlBackgroundColor()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor systemBlue(qreal alpha)
{
    QColor color(0x00, 0x7A, 0xFF);
    color.setAlphaF(float(alpha));
    return color;
}
QColor textColor(qreal alpha)
{
    QColor color(0, 0, 0);
    color.setAlphaF(float(alpha));
    return color;
}
QColor grey(qreal white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

// Sets all four sides alike, so a side that should differ must be set after this call.
void setEdges(QTextTableCellFormat& format, qreal width, const QBrush& brush)
{
    format.setBorder(width);
    format.setBorderBrush(brush);
}

// Shares the full width evenly: four columns get 25 percent each. The list needs one entry per
// column, so it is rebuilt whenever the number of columns changes, and widths set earlier are
// lost.
void setEqualWidths(QTextTable* table, int columns)
{
    QTextTableFormat format = table->format();
    format.setColumnWidthConstraints(
        QList<QTextLength>(columns, QTextLength(QTextLength::PercentageLength, 100.0 / columns)));
    table->setFormat(format);
}

QTextCharFormat cellTextFormat()
{
    QTextCharFormat format;
    setFont(format, systemFont(12));
    return format;
}

// Fills a new cell: its format, its paragraph and its text, if any.
void fillCell(QTextTableCell cell, const QTextTableCellFormat& format, qreal spacing,
              const QString& text = {})
{
    QTextCursor cursor = cell.firstCursorPosition();
    QTextBlockFormat paragraph;
    paragraph.setTopMargin(spacing);
    paragraph.setBottomMargin(spacing);
    cursor.setBlockFormat(paragraph);
    // With the default empty text nothing is inserted, and the font then reaches the cell only
    // through the format set below.
    cursor.insertText(text, cellTextFormat());
    // The cell's format is its first paragraph's block character format:
    // set last, as a whole. It carries the cell text's font as well, which
    // is what text typed into the empty cell takes.
    QTextCharFormat mark = format;
    mark.merge(cellTextFormat());
    cell.setFormat(mark);
}

// The format of a cell a row or column command adds.
QTextTableCellFormat newCellFormat()
{
    QTextTableCellFormat format;
    setEdges(format, 1, separatorColor());
    format.setPadding(6);
    return format;
}

void fillNewCell(const QTextTableCell& cell)
{
    fillCell(cell, newCellFormat(), 2);
}

// Each cell once, by its starting row and column.
template <typename Visit> void forEachCell(QTextTable* table, Visit visit)
{
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt gives the same merged cell for every position it covers. A cell at row 0,
            // column 0 that spans two columns also comes back for column 1, where this test
            // rejects it.
            if (cell.isValid() && cell.row() == r && cell.column() == c) {
                visit(cell);
            }
        }
    }
}

// For nested tables this is the inner one, so commands act on the table closest to the position.
QTextTable* innermostTable(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    return cursor.currentTable();
}

bool insideText(QTextDocument* document, int position)
{
    // The character count includes the document's final paragraph end. With a count of 10,
    // positions 0 to 8 pass and 9, the very end, does not.
    return position < document->characterCount() - 1;
}

// Gives no value at the document's end, outside any table, or where the table has no valid cell.
// Callers can therefore use the table and cell in a result without checking them again.
std::optional<TableCellInfo> cellAt(QTextDocument* document, int position)
{
    if (!insideText(document, position)) {
        return std::nullopt;
    }
    QTextTable* table = innermostTable(document, position);
    if (!table) {
        return std::nullopt;
    }
    const QTextTableCell cell = table->cellAt(position);
    if (!cell.isValid()) {
        return std::nullopt;
    }
    return TableCellInfo{table, cell, document->findBlock(position), cell.row(), cell.column()};
}

// The cell the command's selection starts in; outside a table the command
// ends here and leaves no undo step.
std::optional<TableCellInfo> caretCell(CommandScope& scope)
{
    std::optional<TableCellInfo> at = cellAt(scope.document(), scope.selection().selectionStart());
    if (!at) {
        scope.cancel();
    }
    return at;
}

// Works on a copy of the target's cursor and hands it back, since moving the copy alone would not
// move the visible caret.
void placeCaret(const CommandTarget& target, int position)
{
    QTextCursor caret = target.textCursor();
    caret.setPosition(position);
    target.setTextCursor(caret);
}

// The cell's text without its last paragraph end, so the next key replaces
// it.
void selectCellText(const CommandTarget& target, const QTextTableCell& cell)
{
    QTextCursor selection = target.textCursor();
    selection.setPosition(cell.firstPosition());
    selection.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    target.setTextCursor(selection);
}

// The cells the selection's paragraphs lie in, each once, in text order.
std::vector<QTextTableCell> touchedCells(const CommandScope& scope)
{
    std::vector<QTextTableCell> cells;
    // The table is part of the key beside the cell's first position. A cell with three selected
    // paragraphs is met three times but added once.
    std::set<std::pair<QTextTable*, int>> seen;
    touchedBlocks(scope.selection()).forEach([&](const QTextBlock& block) {
        // A paragraph inside a nested table counts for the inner cell, not for the outer cell
        // around it.
        QTextTable* table = innermostTable(scope.document(), block.position());
        if (!table) {
            return;
        }
        const QTextTableCell cell = table->cellAt(block.position());
        if (cell.isValid() && seen.insert({table, cell.firstPosition()}).second) {
            cells.push_back(cell);
        }
    });
    return cells;
}

} // namespace

// These strings are also what tableStylePresetFromRawValue compares against, so changing one
// changes which names are recognised.
QString rawValue(TableStylePreset preset)
{
    switch (preset) {
    case TableStylePreset::plain:
        return QStringLiteral("Plain");
    case TableStylePreset::gridLight:
        return QStringLiteral("Grid Light");
    case TableStylePreset::gridMedium:
        return QStringLiteral("Grid Medium");
    case TableStylePreset::stripedRows:
        return QStringLiteral("Striped Rows");
    case TableStylePreset::stripedBlue:
        return QStringLiteral("Striped Blue");
    case TableStylePreset::headerBold:
        return QStringLiteral("Bold Header");
    case TableStylePreset::minimal:
        return QStringLiteral("Minimal");
    }
    return {};
}

// Searches by comparing with rawValue, so the two directions cannot drift apart. The match is
// exact, including case and spaces: "Grid Light" is found, "grid light" is not.
std::optional<TableStylePreset> tableStylePresetFromRawValue(const QString& raw)
{
    for (TableStylePreset preset : allTableStylePresets) {
        if (rawValue(preset) == raw) {
            return preset;
        }
    }
    return std::nullopt;
}

// The values are given by position, so their order must match the fields of TableStyleConfig. An
// absent colour means the preset has no background of that kind.
TableStyleConfig config(TableStylePreset preset)
{
    switch (preset) {
    case TableStylePreset::plain:
        return {0.5, separatorColor(), std::nullopt, false, std::nullopt, 6, 0, 0};
    case TableStylePreset::gridLight:
        return {0.5, tertiaryLabelColor(), controlBackgroundColor(), true, std::nullopt, 6, 0, 0};
    case TableStylePreset::gridMedium:
        return {1, separatorColor(), systemBlue(0.15), true, std::nullopt, 8, 0, 0};
    case TableStylePreset::stripedRows: {
        QColor striped = controlBackgroundColor();
        striped.setAlphaF(0.5f);
        return {0.5, tertiaryLabelColor(), controlBackgroundColor(), true, striped, 6, 0, 0};
    }
    case TableStylePreset::stripedBlue:
        return {0.5, systemBlue(0.3), systemBlue(0.15), true, systemBlue(0.05), 6, 0, 0};
    case TableStylePreset::headerBold:
        return {0, QColor(Qt::transparent), textColor(0.08), true, std::nullopt, 6, 2, 0};
    case TableStylePreset::minimal:
        return {0, QColor(Qt::transparent), std::nullopt, false, std::nullopt, 4, 1, 1};
    }
    return {};
}

void insertTable(int rows, int columns, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    // Refused before any edit; a column count of zero would also divide by zero in the width
    // calculation below.
    if (rows <= 0 || columns <= 0) {
        scope.cancel();
        return;
    }
    QTextCursor& edit = scope.edit();
    // Moving the cursor without an anchor drops the selection from `edit`, so selected text is not
    // replaced: the table goes in where it starts.
    edit.setPosition(scope.selection().selectionStart());
    // Read before the insertion, because inserting the table splits the paragraph and moves the
    // cursor into the first cell.
    const bool atParagraphStart = edit.atBlockStart();
    const QTextBlockFormat paragraph = edit.blockFormat();
    const QTextCharFormat characters = edit.charFormat();

    QTextTableFormat format;
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(8);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setBorder(0.5);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(grey(0.78));
    format.setColumnWidthConstraints(
        QList<QTextLength>(columns, QTextLength(QTextLength::PercentageLength, 100.0 / columns)));
    QTextTable* table = edit.insertTable(rows, columns, format);

    forEachCell(table, [](const QTextTableCell& cell) {
        QTextTableCellFormat cellFormat;
        setEdges(cellFormat, 0.5, grey(0.78));
        cellFormat.setPadding(8);
        if (cell.row() == 0) {
            cellFormat.setBackground(grey(0.96));
        }
        // Row 0 gets the placeholder text "Header" in each column, and the other cells start
        // empty.
        fillCell(cell, cellFormat, 3, cell.row() == 0 ? QStringLiteral("Header") : QString());
    });

    // At a paragraph's start the table leaves an empty paragraph before it
    // that only the text's structure needs: mark it so saving skips it.
    if (atParagraphStart) {
        QTextCursor before(scope.document());
        before.setPosition(table->firstPosition() - 1);
        // A block's length counts its own paragraph end, so a length of 1 means that the paragraph
        // holds no text.
        if (before.block().length() <= 1) {
            QTextBlockFormat separator;
            setValue(separator, TextKeys::frameSeparator, true);
            before.setBlockFormat(separator);
        }
    }
    continueParagraphAfter(scope.document(), *table, paragraph, characters);
    // The first position after the table's last cell, so typing goes on below the table.
    placeCaret(target, table->lastPosition() + 1);
}

void applyTableStyle(TableStylePreset preset, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::optional<TableCellInfo> at = caretCell(scope);
    if (!at) {
        return;
    }
    const TableStyleConfig style = config(preset);
    QTextCursor& edit = scope.edit();
    QTextTable* table = at->table;

    // The table's own border is kept in step with its cells, because toggleTableCellBorders falls
    // back on it for a cell that has no left border of its own.
    QTextTableFormat tableFormat = table->format();
    tableFormat.setBorder(style.borderWidth);
    tableFormat.setBorderBrush(style.borderColor);
    table->setFormat(tableFormat);

    forEachCell(table, [&](const QTextTableCell& cell) {
        // Starting from the cell's present format keeps the properties that the preset does not
        // set.
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        setEdges(format, style.borderWidth, style.borderColor);
        format.setPadding(style.cellPadding);
        if (cell.row() == 0) {
            // Has to follow setEdges, which would otherwise overwrite the heavier line under the
            // header.
            if (style.headerBottomBorder > 0) {
                format.setBottomBorder(style.headerBottomBorder);
                format.setBottomBorderBrush(separatorColor());
            }
            if (style.headerBg) {
                format.setBackground(*style.headerBg);
            }
        } else if (style.stripedBg && cell.row() % 2 == 1) {
            format.setBackground(*style.stripedBg);
        } else {
            format.clearBackground();
        }
        // setFormat is not const and the visitor gets a const reference, so it is called on a copy
        // of the handle, which still refers to the same cell.
        QTextTableCell(cell).setFormat(format);

        if (cell.row() == 0 && style.headerBold) {
            // One font for the whole cell: the bold face of its first
            // character's font.
            const QFont first =
                fontOf(characterFormatAt(scope.document(), cell.firstPosition())).value_or(systemFont(12));
            const QFont bold = withBold(first, true);
            // The cell's format does not change the font of text already in it, so the bold font
            // is set on the runs themselves.
            changeRuns(edit, cell.firstPosition(), cell.lastPosition(), [&](QTextCharFormat& run) {
                setFont(run, bold);
                return true;
            });
        }
    });
}

std::optional<TableCellInfo> tableCellAtCursor(const CommandTarget& target)
{
    // A null target or one without a document gives no cell, so callers may ask at any time.
    QTextDocument* document = target.isNull() ? nullptr : target.document();
    if (!document) {
        return std::nullopt;
    }
    return cellAt(document, target.textCursor().selectionStart());
}

int tableRowCount(const QTextTable* table)
{
    return table ? table->rows() : 0;
}

void tableTabToNextCell(const CommandTarget& target)
{
    const std::optional<TableCellInfo> at = tableCellAtCursor(target);
    if (!at) {
        return;
    }
    // Grid positions in reading order after the caret's cell; a position a
    // merged cell covers from before is passed over, so Tab never sticks in
    // a wide cell.
    QTextTable* table = at->table;
    int row = at->row;
    // Starts beyond the whole width of the caret's cell: from column 1 with a span of 2 the search
    // begins at column 3.
    int column = at->column + at->cell.columnSpan();
    for (;;) {
        if (column >= table->columns()) {
            row += 1;
            column = 0;
        }
        if (row >= table->rows()) {
            // Past the last cell Tab makes a new row. tableAddRow finds the caret's cell again and
            // places the caret itself, so nothing is selected here.
            tableAddRow(target);
            return;
        }
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.isValid() && cell.row() == row && cell.column() == column) {
            selectCellText(target, cell);
            return;
        }
        // Skips the full width of a cell that began in a row above. The step is at least 1, so the
        // loop always moves forward and ends.
        column += cell.isValid() ? std::max(1, cell.columnSpan()) : 1;
    }
}

void tableTabToPreviousCell(const CommandTarget& target)
{
    const std::optional<TableCellInfo> at = tableCellAtCursor(target);
    if (!at) {
        return;
    }
    // Back through the grid positions in reading order; a cell is met where
    // it starts, so a merged cell is stepped over to its own start.
    QTextTable* table = at->table;
    int row = at->row;
    int column = at->column - 1;
    for (;;) {
        if (column < 0) {
            row -= 1;
            column = table->columns() - 1;
        }
        // In the first cell there is nowhere to go back to, and the selection stays as it is.
        if (row < 0) {
            return;
        }
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.isValid() && cell.row() == row && cell.column() == column) {
            selectCellText(target, cell);
            return;
        }
        // If a cell covers columns 1 and 2, column 2 jumps to 1, where the cell starts and is
        // accepted. A cell that began in a higher row is passed one column at a time until its own
        // row is reached. The column falls on each turn, so the loop ends.
        column = cell.isValid() && cell.row() == row ? cell.column() : column - 1;
    }
}

void tableAddRow(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::optional<TableCellInfo> at = caretCell(scope);
    if (!at) {
        return;
    }
    // Called for its effect on the scope, as the cursor is not needed: the table is changed
    // directly. It comes after the checks that may still leave without an edit.
    scope.edit();
    QTextTable* table = at->table;
    // Below the whole cell, not just its first row: a cell at row 1 spanning 2 rows puts the new
    // row at 3.
    const int row = at->row + at->cell.rowSpan();
    table->insertRows(row, 1);
    // A cell spanning across the new row grows into it; the rest are new.
    int caret = -1;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (cell.row() == row && cell.column() == c) {
            fillNewCell(cell);
            if (caret < 0) {
                caret = cell.firstPosition();
            }
        }
    }
    // No cell starts in the new row when merged cells cover all of it; the caret then stays where
    // it was.
    if (caret >= 0) {
        placeCaret(target, caret);
    }
}

void tableAddColumn(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::optional<TableCellInfo> at = caretCell(scope);
    if (!at) {
        return;
    }
    scope.edit();
    QTextTable* table = at->table;
    // To the right of the whole cell: column 1 with a span of 2 gives 3.
    const int column = at->column + at->cell.columnSpan();
    table->insertColumns(column, 1);
    for (int r = 0; r < table->rows(); ++r) {
        const QTextTableCell cell = table->cellAt(r, column);
        // A merged cell that reaches across the new column keeps its content and format; only
        // cells that start in the column are filled.
        if (cell.row() == r && cell.column() == column) {
            fillNewCell(cell);
        }
    }
    // The old widths were meant for one column fewer. Going from three to four columns changes
    // each share from a third to 25 percent.
    setEqualWidths(table, table->columns());
}

void tableDeleteRow(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::optional<TableCellInfo> at = caretCell(scope);
    if (!at) {
        return;
    }
    const QTextCursor& selection = scope.selection();
    QTextTable* table = at->table;
    // A set gives each row once, in rising order, however many of its paragraphs are selected.
    std::set<int> rows;
    if (selection.hasSelection()) {
        touchedBlocks(selection).forEach([&](const QTextBlock& block) {
            // Paragraphs outside the table or in a table nested within it are left out, as their
            // row numbers would not belong to this table.
            if (innermostTable(scope.document(), block.position()) == table) {
                rows.insert(table->cellAt(block.position()).row());
            }
        });
    }
    // With only a caret, or when no selected paragraph lies directly in this table, the row of the
    // starting cell is taken.
    if (rows.empty()) {
        rows.insert(at->row);
    }
    // At least one row must remain, so a selection that touches every row deletes nothing.
    if (int(rows.size()) >= table->rows()) {
        scope.cancel();
        return;
    }
    scope.edit();
    // From the bottom up, because a removal renumbers the rows below it. For rows 1 and 3, taking
    // 3 first leaves 1 valid; the other way round, the old row 3 would have become 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        table->removeRows(*it, 1);
    }
    // Removing rows shortens the text, so the position is held to the document's last valid one.
    placeCaret(target, std::min(selection.selectionStart(), scope.document()->characterCount() - 1));
}

void tableDeleteColumn(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::optional<TableCellInfo> at = caretCell(scope);
    if (!at) {
        return;
    }
    // The last remaining column cannot be deleted.
    if (at->table->columns() < 2) {
        scope.cancel();
        return;
    }
    scope.edit();
    // Removes one column, the first that the cell covers, even if the cell is merged across
    // several. The remaining columns then share the width evenly again.
    at->table->removeColumns(at->column, 1);
    setEqualWidths(at->table, at->table->columns());
}

void setTableCellBackgroundColor(const std::optional<QColor>& color, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    if (!insideText(scope.document(), scope.selection().selectionStart())) {
        scope.cancel();
        return;
    }
    // The cells are collected before the first change. If the selection touches none, the scope is
    // cancelled without an edit.
    const std::vector<QTextTableCell> cells = touchedCells(scope);
    if (cells.empty()) {
        scope.cancel();
        return;
    }
    scope.edit();
    for (QTextTableCell cell : cells) {
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        if (color) {
            format.setBackground(*color);
        } else {
            // No colour means that the background property is removed, not painted white.
            format.clearBackground();
        }
        cell.setFormat(format);
    }
}

void toggleTableCellBorders(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    if (!insideText(scope.document(), scope.selection().selectionStart())) {
        scope.cancel();
        return;
    }
    const std::vector<QTextTableCell> cells = touchedCells(scope);
    if (cells.empty()) {
        scope.cancel();
        return;
    }
    // One decision is made for all touched cells, so a mixed selection ends up uniform. It stays
    // at removing borders when the first touched paragraph is not in a table.
    bool off = true;
    const QTextBlock first = touchedBlocks(scope.selection()).first;
    if (const std::optional<TableCellInfo> at = cellAt(scope.document(), first.position())) {
        const QTextTableCellFormat format = at->cell.format().toTableCellFormat();
        // The left edge stands for the whole cell, with the table's border used if the cell sets
        // none. A cell from insertTable has 0.5, so the first toggle sets its edges to 0; the next
        // finds 0 and draws them at width 1.
        const qreal left = format.hasProperty(QTextFormat::TableCellLeftBorder)
                               ? format.leftBorder()
                               : at->table->format().border();
        off = left > 0;
    }
    scope.edit();
    for (QTextTableCell cell : cells) {
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        if (off) {
            setEdges(format, 0, QColor(Qt::transparent));
        } else {
            setEdges(format, 1, separatorColor());
        }
        cell.setFormat(format);
    }
}

} // namespace tarno::RichTextCommands
