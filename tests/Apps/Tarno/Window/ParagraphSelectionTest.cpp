// A triple click in a real window selects the clicked paragraph and nothing
// of a table beside it, so what is typed next replaces that paragraph only.

#include "Commands/RichTextCommands.h"
#include "WindowTestSupport.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// "before", a 2 x 2 table of "a1", "b1", "a2", "b2", then "after".
struct TableWindow
{
    TableWindow()
    {
        view = &host.showInFront();
        QTextCursor cursor = page()->textCursor();
        cursor.insertText(QStringLiteral("before"));
        table = cursor.insertTable(2, 2);
        const char* const cells[] = {"a1", "b1", "a2", "b2"};
        for (int k = 0; k < 4; ++k)
            table->cellAt(k / 2, k % 2).firstCursorPosition().insertText(QString::fromLatin1(cells[k]));
        QTextCursor end(text());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("after"));
        page()->document()->clearUndoRedoStacks();
        WindowHost::turns();
    }
    PageTextItem* page() const { return view->pageView()->textItem(); }
    QTextDocument* text() const { return page()->document(); }
    QString cell(int row, int column) const
    {
        QTextCursor cursor(text());
        const QTextTableCell at = table->cellAt(row, column);
        cursor.setPosition(at.firstPosition());
        cursor.setPosition(at.lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    }

    WindowHost host;
    TarnoEditorView* view = nullptr;
    QTextTable* table = nullptr;
};

TEST(ParagraphSelection, ATripleClickBeforeATableSelectsThatParagraphOnly)
{
    TableWindow w;
    test::tripleClick(*w.view, 2);
    const QTextCursor selection = w.page()->textCursor();
    EXPECT_FALSE(selection.hasComplexSelection());
    EXPECT_EQ(selection.selectionStart(), 0);
    EXPECT_EQ(selection.selectedText(), QStringLiteral("before"));

    test::typeIn(w.host.window(), QStringLiteral("X"));
    EXPECT_EQ(w.text()->firstBlock().text(), QStringLiteral("X"));
    ASSERT_EQ(w.table->rows(), 2);
    ASSERT_EQ(w.table->columns(), 2);
    EXPECT_EQ(w.cell(0, 0), QStringLiteral("a1"));
    EXPECT_EQ(w.cell(1, 1), QStringLiteral("b2"));
    EXPECT_EQ(w.text()->lastBlock().text(), QStringLiteral("after"));
}

// In a cell the paragraph's end would reach the next cell, or past the
// table after the last one: the click selects the cell's words alone.
TEST(ParagraphSelection, ATripleClickInACellSelectsThatCellsParagraphOnly)
{
    TableWindow w;
    struct Case
    {
        int row;
        int column;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.row * 2 + c.column);
        const QString words = w.cell(c.row, c.column);
        test::tripleClick(*w.view, w.table->cellAt(c.row, c.column).firstPosition() + 1);
        const QTextCursor selection = w.page()->textCursor();
        EXPECT_FALSE(selection.hasComplexSelection());
        EXPECT_EQ(selection.selectedText(), words);

        test::typeIn(w.host.window(), QStringLiteral("Y"));
        EXPECT_EQ(w.cell(c.row, c.column), QStringLiteral("Y"));
        ASSERT_EQ(w.table->rows(), 2);
        EXPECT_EQ(w.text()->firstBlock().text(), QStringLiteral("before"));
        EXPECT_EQ(w.text()->lastBlock().text(), QStringLiteral("after"));
    }
    EXPECT_EQ(w.cell(0, 1), QStringLiteral("b1"));
    EXPECT_EQ(w.cell(1, 0), QStringLiteral("a2"));
}

} // namespace
} // namespace tarno
