// Pastes into the fields of a document window on a real X display, from a
// clipboard nothing was ever copied to, where Qt's own text edits crashed.

#include "ShellTestSupport.h"

#include "Commands/FootnotePopover.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "QtTestEnvironment.h"
#include "Window/CommentPopover.h"
#include "Window/DocumentLists.h"
#include "Window/TarnoEditorActions.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

class FieldPastes : public ShellFixture
{
protected:
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
        turns();
    }

    static DocumentWindow* newWindow(TarnoApp& tarno)
    {
        DocumentWindow* window = tarno.documents().newDocument();
        return waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }) ? window
                                                                                                 : nullptr;
    }

    static QString footnoteText(QWidget* window)
    {
        const std::vector<FootnoteRun> runs = footnoteRuns(*editorOf(window)->pageView()->document());
        return runs.empty() ? QString() : runs.back().text;
    }
};

} // namespace

// Nothing was ever copied on this display. Ctrl+V and Shift+Insert in the
// note's editor and in the comment box paste nothing, and the words typed
// next are the note and the comment.
TEST_F(FieldPastes, ThePopoversPasteNothingFromAnEmptyClipboardAndTheWordsTypedNextAreKept)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    TarnoApp& tarno = start();
    DocumentWindow* window = newWindow(tarno);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Some words")));

    press(Qt::Key_End);
    press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] {
        QPlainTextEdit* editor = FootnotePopoverController::shared().editor();
        return editor && editor->hasFocus();
    }));
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("note")));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return FootnotePopoverController::shared().popup() == nullptr; }));
    EXPECT_EQ(footnoteText(window), QStringLiteral("note"));

    PageTextItem* page = editorOf(window)->pageView()->textItem();
    QTextCursor some(page->document());
    some.setPosition(0);
    some.setPosition(4, QTextCursor::KeepAnchor);
    page->setTextCursor(some);
    turns();
    editorOf(window)->editorActions().addComment();
    auto* form = window->findChild<CommentPopover*>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(waitFor([&] { return form->isVisible() && form->commentField().hasFocus(); }));
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("remark")));
    form->addButton().click();
    turns();
    const std::vector<CommentEntry> comments = commentEntries(*page->document());
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments.front().text, QStringLiteral("remark"));
    EXPECT_EQ(comments.front().excerpt, QStringLiteral("Some"));
    EXPECT_TRUE(bodyText(window).startsWith(QStringLiteral("Some words")));
}
