/*
 * Checks the commands that edit an existing table: adding and deleting rows and columns, cell
 * fills, border toggling, and paragraph commands inside merged cells. TableWindow prepares a table
 * whose cells hold their own original coordinates, so after an edit the text of a cell tells where
 * it came from. Tests set the caret or a cell selection through it, run a command, then read text,
 * formats and spans back with textIn and formatOf. The later tests also send the document through
 * DOCX or clone it, to check that the table's shape survives outside the editor.
 */
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "TarnoEngine/DocxParser.h"

#include <QTextTable>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// Returns the first table directly under the root frame, or null; it does not check that there is
// just one.
QTextTable* onlyTable(QTextDocument* text)
{
    for (QTextFrame* frame : text->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            return table;
        }
    }
    return nullptr;
}

// An empty cell gives an empty string, which compares equal to QString().
QString textIn(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

QTextTableCellFormat formatOf(QTextTable* table, int row, int column)
{
    return table->cellAt(row, column).format().toTableCellFormat();
}

// A window holding "x", then a table of rows x columns whose cells read
// "r,c", then "y".
struct TableWindow
{
    EditorWindow window{textOf(QStringLiteral("xy"))};
    // Owned by the window's document, not by this struct. Tests go on using the same pointer after
    // rows and columns change.
    QTextTable* table = nullptr;

    TableWindow(int rows, int columns)
    {
        // Caret 1 lies between "x" and "y", so the table has a paragraph on both sides.
        window.host.setCursor(1);
        C::insertTable(rows, columns);
        table = onlyTable(window.text());
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                // Selecting the cell's content first makes the insertion replace the "Header" text
                // that new tables have in row 0.
                cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                cursor.insertText(QStringLiteral("%1,%2").arg(r).arg(c));
            }
        }
        // Drops the steps that built the table, so an undo in a test cannot take the fixture apart
        // or remove the table that the pointer refers to.
        window.text()->clearUndoRedoStacks();
    }
    void caretIn(int row, int column, int offset = 0)
    {
        window.host.setCursor(table->cellAt(row, column).firstPosition() + offset);
    }
    void select(int fromRow, int fromColumn, int toRow, int toColumn)
    {
        // The caret goes one character into the target cell and the anchor to the start of the
        // first cell. Qt treats a selection across cells as a block of cells: select(1, 0, 3, 1)
        // covers rows 1 to 3 in columns 0 and 1.
        window.host.setCursor(table->cellAt(toRow, toColumn).firstPosition() + 1,
                              table->cellAt(fromRow, fromColumn).firstPosition());
    }
    int caret() { return window.host.item()->textCursor().position(); }
};

TEST(TableEditing, AddRowKeepsTheCellsBelowAsTheyWereAndIsOneUndoStep)
{
    TableWindow t(3, 3);
    t.caretIn(2, 0);
    C::setTableCellBackgroundColor(QColor(Qt::red));
    // Row 2 now has a red cell and a pair merged over columns 1 and 2. The new row goes in
    // directly above it, where copying formats or spans from the wrong row would show.
    t.table->mergeCells(2, 1, 1, 2);
    t.window.text()->clearUndoRedoStacks();
    t.caretIn(1, 1);
    C::tableAddRow();

    ASSERT_EQ(t.table->rows(), 4);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(textIn(t.table, 2, c), QString());
        const QTextTableCellFormat format = formatOf(t.table, 2, c);
        // Cells of an added row get a border of 1 and a padding of 6, unlike the 0.5 border of a
        // freshly inserted table.
        EXPECT_EQ(format.leftBorder(), 1);
        EXPECT_EQ(format.leftPadding(), 6);
        EXPECT_EQ(format.background().style(), Qt::NoBrush);
    }
    // The old row 2 is now row 3 and must bring its text, fill and merged pair along.
    EXPECT_EQ(textIn(t.table, 3, 0), QStringLiteral("2,0"));
    EXPECT_EQ(formatOf(t.table, 3, 0).background().color(), QColor(Qt::red));
    EXPECT_EQ(t.table->cellAt(3, 1).columnSpan(), 2);
    // The caret lands in the first cell of the new row, although it started in column 1.
    EXPECT_EQ(t.caret(), t.table->cellAt(2, 0).firstPosition());

    t.window.text()->undo();
    EXPECT_EQ(t.table->rows(), 3);
}

TEST(TableEditing, AddColumnPutsANewCellRightOfTheCaretsColumnInEveryRow)
{
    TableWindow t(2, 3);
    t.caretIn(1, 1);
    C::tableAddColumn();
    ASSERT_EQ(t.table->columns(), 4);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(textIn(t.table, r, 1), QStringLiteral("%1,1").arg(r));
        EXPECT_EQ(textIn(t.table, r, 2), QString());
        // The old column 2 moves to index 3, so its cells still read "r,2".
        EXPECT_EQ(textIn(t.table, r, 3), QStringLiteral("%1,2").arg(r));
    }
    for (const QTextLength& width : t.table->format().columnWidthConstraints()) {
        EXPECT_EQ(width.type(), QTextLength::PercentageLength);
        // Widths are shared out again equally: 100 percent over four columns is 25 each.
        EXPECT_EQ(width.rawValue(), 25);
    }
}

TEST(TableEditing, DeleteRowDeletesTheSelectedRowsButNeverAll)
{
    TableWindow t(4, 2);
    // Rows 1 to 3 of four are selected, so only row 0 is left.
    t.select(1, 0, 3, 1);
    C::tableDeleteRow();
    ASSERT_EQ(t.table->rows(), 1);
    EXPECT_EQ(textIn(t.table, 0, 1), QStringLiteral("0,1"));

    // With all four rows selected the command must do nothing at all, rather than leave one row or
    // an empty table.
    TableWindow all(4, 2);
    all.select(0, 0, 3, 1);
    const QString before = all.window.text()->toHtml();
    C::tableDeleteRow();
    EXPECT_EQ(all.table->rows(), 4);
    EXPECT_EQ(all.window.text()->toHtml(), before);
}

TEST(TableEditing, DeleteColumnKeepsTheOtherCellsFormatting)
{
    TableWindow t(2, 3);
    t.caretIn(0, 2);
    // Column 2 gets a different look in each row, blue fill in row 0 and no borders in row 1.
    // Deleting column 1 moves it to index 1, where both must still be found.
    C::setTableCellBackgroundColor(QColor(Qt::blue));
    t.caretIn(1, 2);
    C::toggleTableCellBorders();
    t.caretIn(1, 1);
    C::tableDeleteColumn();
    ASSERT_EQ(t.table->columns(), 2);
    EXPECT_EQ(textIn(t.table, 0, 1), QStringLiteral("0,2"));
    EXPECT_EQ(formatOf(t.table, 0, 1).background().color(), QColor(Qt::blue));
    EXPECT_EQ(formatOf(t.table, 1, 1).leftBorder(), 0);
    EXPECT_EQ(formatOf(t.table, 0, 0).leftBorder(), 0.5);
    // Two columns remain, so each takes 50 percent.
    EXPECT_EQ(t.table->format().columnWidthConstraints().value(0).rawValue(), 50);

    // Deleting the only column is refused, and the document stays as it was.
    TableWindow single(2, 1);
    single.caretIn(1, 0);
    const QString before = single.window.text()->toHtml();
    C::tableDeleteColumn();
    EXPECT_EQ(single.window.text()->toHtml(), before);
}

TEST(TableEditing, BackgroundColoursTheWholeCellAndNoneRemovesIt)
{
    TableWindow t(2, 2);
    // Gives the cell a second paragraph and puts the caret there, so the fill has to reach the
    // cell as a whole and not just the caret's paragraph.
    QTextCursor(t.table->cellAt(1, 0).lastCursorPosition()).insertBlock();
    t.window.host.setCursor(t.table->cellAt(1, 0).lastPosition());
    C::setTableCellBackgroundColor(QColor(Qt::green));
    EXPECT_EQ(formatOf(t.table, 1, 0).background().color(), QColor(Qt::green));
    EXPECT_EQ(formatOf(t.table, 1, 1).background().style(), Qt::NoBrush);
    // An empty optional means no fill: the brush is removed, not set to some background colour.
    C::setTableCellBackgroundColor(std::nullopt);
    EXPECT_EQ(formatOf(t.table, 1, 0).background().style(), Qt::NoBrush);
}

TEST(TableEditing, BorderToggleFollowsTheFirstSelectedParagraph)
{
    TableWindow t(2, 2);
    t.caretIn(1, 1);
    C::toggleTableCellBorders(); // had borders: off
    EXPECT_EQ(formatOf(t.table, 1, 1).leftBorder(), 0);
    C::toggleTableCellBorders(); // none: on
    // Switching borders back on gives a width of 1, not the 0.5 that the cell had when the table
    // was inserted.
    EXPECT_EQ(formatOf(t.table, 1, 1).leftBorder(), 1);
    EXPECT_EQ(formatOf(t.table, 1, 1).bottomBorder(), 1);

    // From "x" before the table into it (a selection entering a table takes
    // all of it): the first paragraph is no cell, so the cells lose their
    // borders, the one that had them on too.
    t.window.host.setCursor(t.table->cellAt(0, 1).firstPosition() + 1, 0);
    // At this point only cell (1, 1) has borders of 1 and the others still have 0.5. One toggle
    // must bring the mixed cells to 0 together instead of flipping them one by one.
    C::toggleTableCellBorders();
    EXPECT_EQ(formatOf(t.table, 0, 0).leftBorder(), 0);
    EXPECT_EQ(formatOf(t.table, 0, 1).topBorder(), 0);
    EXPECT_EQ(formatOf(t.table, 1, 1).leftBorder(), 0);
}

TEST(TableEditing, AnEditedDocxTableKeepsItsShapeSpansAndBackgroundsThroughSaving)
{
    // Converts the text to the document model, writes that as DOCX bytes, parses them and builds a
    // new text. Ownership of the result passes from the unique pointer to the shared one through
    // release().
    auto throughDocx = [](const QTextDocument& text) {
        return std::shared_ptr<QTextDocument>(
            TarnoDocument::attributedString(
                DocxParser::parse(DocxParser::writeToData(DocumentRoundtrip::richDocument(text))))
                .release());
    };
    // A 3 x 4 table with a red cell and a merged pair in its last row, as a
    // DOCX file brings it.
    std::shared_ptr<QTextDocument> opened;
    {
        // The source window lives only in this block, so the edits below run on a document that
        // came entirely from the DOCX bytes.
        TableWindow t(3, 4);
        t.caretIn(2, 0);
        C::setTableCellBackgroundColor(QColor(Qt::red));
        t.table->mergeCells(2, 1, 1, 2);
        opened = throughDocx(*t.window.host.documentText);
    }
    EditorWindow window(opened);
    QTextTable* table = onlyTable(window.text());
    ASSERT_TRUE(table);
    ASSERT_EQ(table->columns(), 4);
    // The row goes in below row 1 and moves the red cell and the merged pair to row 3. Deleting
    // column 3 then leaves the pair in columns 1 and 2 whole, so 3 x 4 becomes 4 x 3.
    window.host.setCursor(table->cellAt(1, 1).firstPosition());
    C::tableAddRow();
    window.host.setCursor(table->cellAt(0, 3).firstPosition());
    C::tableDeleteColumn();
    ASSERT_EQ(table->rows(), 4);
    ASSERT_EQ(table->columns(), 3);

    const std::shared_ptr<QTextDocument> reopened = throughDocx(*window.host.documentText);
    QTextTable* saved = onlyTable(reopened.get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->rows(), 4);
    EXPECT_EQ(saved->columns(), 3);
    EXPECT_EQ(textIn(saved, 0, 0), "0,0");
    EXPECT_EQ(textIn(saved, 1, 2), "1,2");
    // Trimmed, so whitespace in the added empty cell after the round trip does not count as a
    // difference.
    EXPECT_EQ(textIn(saved, 2, 0).trimmed(), "");
    EXPECT_EQ(textIn(saved, 3, 0), "2,0");
    EXPECT_EQ(formatOf(saved, 3, 0).background().color(), QColor(Qt::red));
    EXPECT_EQ(formatOf(saved, 1, 0).background().style(), Qt::NoBrush);
    EXPECT_EQ(saved->cellAt(3, 1).columnSpan(), 2);
    // Merging puts the contents of both cells into one, so the text starts with "2,1" but need not
    // end there.
    EXPECT_TRUE(textIn(saved, 3, 1).startsWith(QStringLiteral("2,1")));
}

// Paragraph commands in the first paragraph of a merged cell: that
// paragraph's own format is where the cell keeps its spans and fill, so the
// table keeps its shape and a copy of the text (as printing and the pages
// make) keeps it too.
TEST(TableEditing, ParagraphCommandsInAMergedCellKeepItsSpansAndFill)
{
    // A command to run and the name that SCOPED_TRACE reports when a check fails for it.
    struct Case
    {
        const char* name;
        std::function<void()> command;
    };
    const std::vector<Case> cases = {
        {"Heading 1", [] { C::applyParagraphStyle(QStringLiteral("Heading 1")); }},
        {"callout", [] { C::applyParagraphStyle(QStringLiteral("Callout: Info")); }},
        {"Body", [] { C::applyParagraphStyle(QStringLiteral("Body")); }},
        {"shading on", [] { C::setParagraphShading(QColor(Qt::yellow)); }},
        {"shading off", [] { C::setParagraphShading(std::nullopt); }},
        {"centre", [] { C::setAlignment(Qt::AlignHCenter); }},
        {"bullets", [] { C::setListStyle(QStringLiteral("{disc}")); }},
        {"clear formatting", [] { C::clearFormatting(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableWindow t(3, 3);
        // One merge across columns 0 and 1 of row 0 and one down rows 1 and 2 of column 2, so both
        // kinds of span are tested.
        t.table->mergeCells(0, 0, 1, 2);
        t.table->mergeCells(1, 2, 2, 1);
        for (const auto& [row, column] : {std::pair{0, 0}, std::pair{1, 2}}) {
            t.caretIn(row, column);
            C::setTableCellBackgroundColor(QColor(Qt::green));
        }
        // A second pass, so both cells are already filled when the first command runs. The
        // selection covers the whole cell content and so includes its first paragraph.
        for (const auto& [row, column] : {std::pair{0, 0}, std::pair{1, 2}}) {
            const QTextTableCell cell = t.table->cellAt(row, column);
            t.window.host.setCursor(cell.lastPosition(), cell.firstPosition());
            c.command();
        }
        // Shared by the edited table and its copy. A failed ASSERT_TRUE leaves only this lambda,
        // not the test, but it does prevent the null table from being read.
        const auto expectShape = [](QTextTable* table) {
            ASSERT_TRUE(table);
            EXPECT_EQ(table->rows(), 3);
            EXPECT_EQ(table->columns(), 3);
            EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
            EXPECT_EQ(table->cellAt(1, 2).rowSpan(), 2);
            // Position (2, 2) is covered by the merged cell, so looking it up must give the cell
            // that begins in row 1.
            EXPECT_EQ(table->cellAt(2, 2).row(), 1);
            EXPECT_EQ(formatOf(table, 0, 0).background().color(), QColor(Qt::green));
            EXPECT_EQ(formatOf(table, 1, 2).background().color(), QColor(Qt::green));
        };
        expectShape(t.table);
        // The clone is a separate document with a table of its own, and the caller owns it. Spans
        // or fills lost from the stored formats can show here even if the original table still
        // looks right.
        const std::unique_ptr<QTextDocument> copy(t.window.text()->clone());
        expectShape(onlyTable(copy.get()));
    }
}

} // namespace
} // namespace tarno::test
