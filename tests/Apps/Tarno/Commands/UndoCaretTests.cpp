// Undo and redo leave the caret, and the view, at the text they changed,
// whatever command made the change.

#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Commands/TableCommands.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedLayout.h"

#include <QScrollBar>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// Many paragraphs, so that the change lies pages away from the start.
QString longText()
{
    QStringList paragraphs;
    // Counting from 0 makes the number in the text equal to the block number, so block 100 reads
    // "Paragraph 100".
    for (int n = 0; n < 120; ++n)
        paragraphs.append(QStringLiteral("Paragraph %1 of the long text.").arg(n));
    return paragraphs.join(QChar::ParagraphSeparator);
}

// Drives an editor on the long text by keyboard, as a user would, and reports where the caret and
// the view end up.
struct History
{
    EditorWindow window{textOf(longText())};

    void focusPage() const
    {
        // Both focuses are needed: the view must hold the widget focus, and the scene hands key
        // events to its focus item, here the page text.
        window.host.view->setFocus();
        window.host.view->scene()->setFocusItem(window.host.item());
    }
    void key(const QKeySequence& sequence) const
    {
        focusPage();
        QTest::keySequence(window.host.view->viewport(), sequence);
        EditorHost::turns(3);
    }
    int caret() const { return window.host.item()->textCursor().position(); }
    int scroll() const { return window.host.view->verticalScrollBar()->value(); }
    // The caret lies in the part of the pages the view shows.
    bool caretShown() const
    {
        PageTextItem* item = window.host.item();
        // The caret's rectangle and the viewport's are both mapped to scene coordinates, so the
        // comparison holds at any scroll position.
        const QRectF at = item->mapToScene(item->pagedLayout()->caretRect(caret())).boundingRect();
        const QRectF shown =
            window.host.view->mapToScene(window.host.view->viewport()->rect()).boundingRect();
        return shown.intersects(at);
    }
};

TEST(UndoCaret, UndoAndRedoOfCommandsStayAtTheChangedText)
{
    const struct
    {
        const char* name;
        // Characters selected from the starting point: the rule and the page break go in at a bare
        // caret, while bold needs a range to work on.
        int selected;
        std::function<void()> command;
    } cases[] = {
        {"horizontal rule", 0, [] { C::insertHorizontalRule(); }},
        {"page break", 0, [] { C::insertPageBreak(); }},
        {"bold", 5, [] { C::toggleBold(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History history;
        // Four characters in, the caret stands inside the first word of paragraph 100, not at its
        // edge.
        const int at = history.window.text()->findBlockByNumber(100).position() + 4;
        history.window.host.setCursor(at + c.selected, at);
        history.focusPage();
        EditorHost::turns(2);
        c.command();
        EditorHost::turns(3);
        // The view must have left the top first, otherwise a visible caret would say little about
        // scrolling.
        EXPECT_GT(history.scroll(), 0);
        history.key(QKeySequence::Undo);
        // The margin of 6 covers either end of the five selected characters and a small shift
        // around an inserted break.
        EXPECT_NEAR(history.caret(), at, 6);
        EXPECT_TRUE(history.caretShown());
        history.key(QKeySequence::Redo);
        EXPECT_NEAR(history.caret(), at, 6);
    }
}

TEST(UndoCaret, UndoAndRedoOfADeletedColumnLeaveTheCaretInThatColumnsFirstRow)
{
    // A table long enough to reach the next page: its last cell lies far
    // from the column the user deleted.
    History history;
    const int at = history.window.text()->findBlockByNumber(100).position();
    history.window.host.setCursor(at);
    history.focusPage();
    C::insertTable(40, 3);
    EditorHost::turns(2);
    QTextTable* table = nullptr;
    for (QTextFrame* frame : history.window.text()->rootFrame()->childFrames()) {
        if (!table)
            table = qobject_cast<QTextTable*>(frame);
    }
    ASSERT_TRUE(table);
    PagedLayout* layout = history.window.host.item()->pagedLayout();
    // Without a table that crosses a page, a caret left in its last cell could still be in view
    // and pass.
    ASSERT_LT(layout->pageOfPosition(table->firstPosition()), layout->pageOfPosition(table->lastPosition()));
    history.window.host.setCursor(table->cellAt(0, 1).firstPosition());
    history.focusPage();
    C::tableDeleteColumn();
    EditorHost::turns(2);
    ASSERT_EQ(table->columns(), 2);

    history.key(QKeySequence::Undo);
    ASSERT_EQ(table->columns(), 3);
    const QTextTableCell restored = table->cellAt(history.caret());
    EXPECT_EQ(restored.row(), 0) << "caret at " << history.caret();
    EXPECT_EQ(restored.column(), 1);
    EXPECT_TRUE(history.caretShown());

    history.key(QKeySequence::Redo);
    ASSERT_EQ(table->columns(), 2);
    // Only the row is checked after redo: the caret's column is gone, so it may settle in a
    // neighbour.
    EXPECT_EQ(table->cellAt(history.caret()).row(), 0) << "caret at " << history.caret();
    EXPECT_TRUE(history.caretShown());
}

} // namespace
} // namespace tarno::test
