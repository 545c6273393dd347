// The view shows the caret where a step of the history leaves it, and the
// top of the first page at the text's start.

#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Window/StatusBar.h"
#include "WindowTestSupport.h"

#include <QLabel>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// Sends key presses to an editor window holding 70 wrapping paragraphs and compares the caret's
// rectangle and page with the part of the scene that the viewport shows. LongWindow builds,
// activates and focuses the window. The tests put the caret somewhere, send keys through press(),
// and only then read visible(), caretShown() or caretPage(), because press() waits for the view to
// come to rest. One test undoes and redoes typing at the text's end from page 1, the other jumps
// from the middle to the start.
struct LongWindow
{
    WindowHost host;
    TarnoEditorView* view = nullptr;

    LongWindow()
    {
        view = &host.show();
        view->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(view);
        QTextCursor cursor(page().document());
        for (int n = 0; n < 70; ++n) {
            if (n > 0)
                cursor.insertBlock();
            cursor.insertText(
                QStringLiteral("Paragraph %1 holds enough words to wrap onto a second line of the "
                               "page, as the prose of a report does.")
                    .arg(n));
        }
        // Building the text records undo steps of its own; once they are dropped, an undo can only
        // take back what a test typed.
        page().document()->clearUndoRedoStacks();
        pages().setFocus();
        page().setFocus();
        WindowHost::turns();
    }
    PagedDocumentView& pages() const { return *view->pageView(); }
    PageTextItem& page() const { return *pages().textItem(); }
    PagedLayout& layout() const { return *pages().pagedLayout(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&pages(), key, modifiers);
        // Past any glide of the view.
        QTest::qWait(300);
        WindowHost::turns();
    }
    QRectF visible() const { return pages().mapToScene(pages().viewport()->rect()).boundingRect(); }
    bool caretShown() const
    {
        // Both rectangles are in scene coordinates, and the whole caret must lie inside: one cut
        // by the viewport's edge counts as not shown.
        return visible().contains(
            page().mapToScene(layout().caretRect(page().textCursor().position())).boundingRect());
    }
    // pageOfPosition() counts from 0; adding 1 makes the last page equal pageCount().
    int caretPage() const { return layout().pageOfPosition(page().textCursor().position()) + 1; }
};

TEST(CaretInView, AnUndoOrRedoStepShowsTheCaretWhereItLeavesIt)
{
    LongWindow w;
    QTextCursor end = w.page().textCursor();
    end.movePosition(QTextCursor::End);
    w.page().setTextCursor(end);
    QTest::keyClicks(&w.pages(), QStringLiteral(" more"));
    const int last = w.layout().pageCount();
    ASSERT_GE(last, 4);

    // Undo must run first, as it supplies the step that redo brings back; moving the caret in
    // between leaves that step in place.
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        // The caret and the view at the top, the step's text pages away.
        w.press(Qt::Key_Home, Qt::ControlModifier);
        w.press(Qt::Key_Down);
        ASSERT_EQ(w.caretPage(), 1);
        w.press(Qt::Key_Z, redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        EXPECT_EQ(w.caretPage(), last);
        EXPECT_TRUE(w.caretShown()) << "view " << w.visible().top() << " to " << w.visible().bottom();
        EXPECT_EQ(w.view->statusBar().pageLabel().text(), QStringLiteral("Page %1 of %1").arg(last));
    }
}

TEST(CaretInView, CtrlHomeShowsTheTopOfTheFirstPage)
{
    LongWindow w;
    QTextCursor middle = w.page().textCursor();
    middle.setPosition(w.page().document()->characterCount() / 2);
    w.page().setTextCursor(middle);
    w.press(Qt::Key_Down);
    // Page 1 must start wholly above the view, or the checks below could pass without any
    // scrolling.
    ASSERT_GT(w.visible().top(), w.layout().pageRect(0).bottom());
    w.press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(w.caretShown());
    EXPECT_LE(w.visible().top(), w.layout().pageRect(0).top()) << "the margin and header of page 1 show";
}

} // namespace
} // namespace tarno
