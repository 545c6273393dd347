// The inspector's Borders & Shading group and the open comments list show
// the text as it is now: the paragraph at the caret wherever it moves, the
// comments an undo or redo brought back or took away.

#include "ShellTestSupport.h"

#include "Document/Text/TextAttributes.h"
#include "UIComponents/EmptyStateView.h"
#include "UIComponents/NativeColorWell.h"
#include "UIComponents/PopUpButton.h"
#include "Window/CommentPopover.h"
#include "Window/CommentsSidebar.h"
#include "Window/EditorState.h"
#include "Window/Inspector.h"
#include "Window/InspectorSections.h"

#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>

using namespace tarno;
using namespace tarno::test;

namespace {

// Follows a path such as "Review > Add Comment" from the menu bar down, one title per level, and
// returns the last part's action. Null means that a title was not found or that an item on the way
// has no submenu. The window must be a DocumentWindow, as the cast is not checked.
QAction* menuAction(QWidget* window, const QString& path)
{
    QList<QAction*> actions = static_cast<DocumentWindow*>(window)->menuBar()->actions();
    const QStringList parts = path.split(QStringLiteral(" > "));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : actions) {
            if (shownTitle(action) == parts[i])
                found = action;
        }
        if (!found || i + 1 == parts.size())
            return found;
        if (!found->menu())
            return nullptr;
        actions = found->menu()->actions();
    }
    return nullptr;
}

class FollowTheText : public ShellFixture
{
protected:
    // Starts the application, waits until the new window has the keyboard and only then types, so
    // no key goes elsewhere. Null if either step fails, so callers assert on the result; the caret
    // is left after the last letter.
    DocumentWindow* typedDocument(const QString& text)
    {
        DocumentWindow* window = start().documents().newDocument();
        if (!waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }) ||
            !typeIntoFocus(text))
            return nullptr;
        return window;
    }

    // The key goes to whichever window has the focus, and the turns after it come before the
    // caller looks at the result.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
        turns(5);
    }
};

} // namespace

TEST_F(FollowTheText, BordersAndShadingShowTheParagraphAtTheCaret)
{
    DocumentWindow* window = typedDocument(QStringLiteral("bordered\nplain"));
    ASSERT_TRUE(window);
    TarnoEditorView* editor = editorOf(window);
    EditorState& state = editor->state();
    // The borders group sits inside the paragraph section, which sits inside the inspector, so all
    // three are switched on before the body is fetched.
    state.setShowInspector(true);
    state.setShowParagraphSection(true);
    state.setShowParaBordersSection(true);
    turns(5);
    auto* body = editor->inspector().body<ParagraphSectionBody>(Inspector::Section::paragraph);
    ASSERT_TRUE(body);
    PopUpButton* sides = body->borderMenu();
    const QTextDocument* text = editor->pageView()->document();
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the signal is emitted by hand. A failed assertion in here leaves only the lambda;
    // the test goes on.
    const auto choose = [&](const QString& entry) {
        const int index = sides->findText(entry);
        ASSERT_GE(index, 0);
        sides->setCurrentIndex(index);
        emit sides->activated(index);
        turns(5);
    };

    // Typing left the caret in "plain", the second paragraph; Up moves it into "bordered", which
    // gets the border and the shading.
    press(Qt::Key_Up);
    choose(QStringLiteral("All"));
    body->pickShading(QColor(0xFF, 0xEE, 0x88));
    turns(5);
    ASSERT_TRUE(paragraphString(text->firstBlock(), TextKeys::tarnoTopBorder));

    // Back in "plain", which has neither: the menu must fall back to "None" and the well to a
    // fully transparent colour, instead of keeping what was chosen one paragraph above.
    press(Qt::Key_Down);
    EXPECT_EQ(sides->currentText(), QStringLiteral("None"));
    EXPECT_EQ(body->shadingWell()->color().alpha(), 0);
    // "All" where the caret is now borders this paragraph too.
    choose(QStringLiteral("All"));
    EXPECT_TRUE(paragraphString(text->lastBlock(), TextKeys::tarnoTopBorder));
    choose(QStringLiteral("None"));
    EXPECT_FALSE(paragraphString(text->lastBlock(), TextKeys::tarnoTopBorder));

    // The choices made in "plain" must not have touched the first paragraph, whose own border and
    // shading show again.
    press(Qt::Key_Up);
    EXPECT_EQ(sides->currentText(), QStringLiteral("All"));
    EXPECT_EQ(body->shadingWell()->color(), QColor(0xFF, 0xEE, 0x88));
}

// Undo and redo change which comments the text holds; the open list shows
// them without being closed and opened again. Its hint, while it is empty,
// names the menu item that adds one.
TEST_F(FollowTheText, TheOpenCommentsListFollowsUndoAndRedo)
{
    DocumentWindow* window = typedDocument(QStringLiteral("alpha beta"));
    ASSERT_TRUE(window);
    TarnoEditorView* editor = editorOf(window);
    CommentsSidebar& sidebar = editor->commentsSidebar();

    // "beta" commented.
    for (int k = 0; k < 4; ++k)
        press(Qt::Key_Left, Qt::ShiftModifier);
    menuAction(window, QStringLiteral("Review > Add Comment"))->trigger();
    turns();
    auto* popover = window->findChild<CommentPopover*>();
    ASSERT_TRUE(popover && popover->isVisible());
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("check")));
    // The comment is added first and the word deleted after it; the undo steps at the end rely on
    // this order of two edits.
    popover->addButton().click();
    turns(5);

    // The commented word deleted, then the list opened: it is empty.
    press(Qt::Key_End);
    for (int k = 0; k < 4; ++k)
        press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_Backspace);
    // The space before the deleted word stays. The comment went with its text, which is why the
    // list opens empty below.
    ASSERT_EQ(bodyText(window), QStringLiteral("alpha "));
    menuAction(window, QStringLiteral("Review > Show Comments Sidebar"))->trigger();
    turns(5);
    ASSERT_TRUE(sidebar.isVisible());
    ASSERT_TRUE(sidebar.entries().empty());
    const QString hint = static_cast<EmptyStateView&>(sidebar.emptyState()).subtitleLabel()->text();
    // Captures all that follows "use " to the end of the hint and looks it up as a menu path, so
    // renaming the menu item without changing the hint fails here.
    const QRegularExpressionMatch path = QRegularExpression(QStringLiteral("use (.+)$")).match(hint);
    ASSERT_TRUE(path.hasMatch()) << hint.toStdString();
    EXPECT_TRUE(menuAction(window, path.captured(1))) << hint.toStdString();

    // Read anew from the sidebar at each call, as "excerpt=text", so one comparison covers both
    // the commented word and the comment.
    const auto listed = [&] {
        QStringList excerpts;
        for (const CommentEntry& entry : sidebar.entries())
            excerpts << entry.excerpt + QLatin1Char('=') + entry.text;
        return excerpts;
    };
    const QStringList commented = {QStringLiteral("beta=check")};
    struct Step
    {
        Qt::KeyboardModifiers keys;
        QStringList expected;
    };
    // Each step starts where the one before it ended. The first undo reverses the deletion, the
    // latest edit, and the second reverses the comment; the two redos then repeat them in their
    // first order, ending with an empty list again.
    const Step steps[] = {
        {Qt::ControlModifier, commented},                     // the word comes back
        {Qt::ControlModifier, {}},                            // the comment goes
        {Qt::ControlModifier | Qt::ShiftModifier, commented}, // and comes back
        {Qt::ControlModifier | Qt::ShiftModifier, {}},        // the word goes again
    };
    for (const Step& step : steps) {
        press(Qt::Key_Z, step.keys);
        EXPECT_EQ(listed(), step.expected) << bodyText(window).toStdString();
    }
}
