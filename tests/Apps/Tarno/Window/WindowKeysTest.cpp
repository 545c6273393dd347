/*
 * Drives real editor windows with synthetic keys, pointer events and clicks, and checks when
 * typing begins and ends, how the bars and panels fade meanwhile, and how focus mode narrows the
 * window and later restores it. The key tests put a plain text field in the page area; the focus
 * mode tests use the ordinary view. Some effects land at once and others on a later main-loop
 * turn, so the tests check state both before and after running turns. Within one window the typing
 * flag and its pause timer carry over from key to key.
 */
#include "Themes/LiquidGlassBackground.h"
#include "Window/TarnoEditorActions.h"
#include "Window/TypingDetector.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;
using Slot = TarnoEditorView::Slot;

// Counts the key presses that reach the widget with the keyboard focus.
class KeyRecorder : public QObject
{
public:
    explicit KeyRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QList<int> keys;

protected:
    // Returning false lets every event go on to the widget, so recording a key does not keep it
    // from the field.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

// A window whose page area holds a plain text field with the focus, so keys
// have somewhere to go without editing a document.
struct KeyedWindow
{
    WindowHost host;
    QPlainTextEdit* field = nullptr;
    // Declared after the host, so it is destroyed first, while the view that the host's destructor
    // resets still exists.
    std::unique_ptr<KeyRecorder> recorder;

    KeyedWindow()
    {
        TarnoEditorView& view = host.show();
        field = new QPlainTextEdit;
        view.setDocumentContent(field);
        field->setFocus();
        recorder = std::make_unique<KeyRecorder>(field);
        WindowHost::turns();
    }

    // A key typed in the window, followed by the main-loop turns it causes.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(host.window(), key, modifiers);
    }
    // A key press delivered to the window and nothing more: no turn runs.
    void press(Qt::Key key, const QString& text)
    {
        // The event can live on the stack because sendEvent delivers it before returning; posted
        // or deferred work stays pending until the test runs turns.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(host.window(), &event);
    }
    void resetTyping()
    {
        // Clears both halves of the typing state. Otherwise the Ctrl+S row, which expects no
        // typing, would still see the flag and running timer left by the digit row before it.
        host.view->typingDetector().pauseTimer().stop();
        host.state().setIsTyping(false);
    }
};

// The format bar is left out because focus mode takes it to 0.0, while these go to 0.15.
const std::vector<Slot> fadingSlots = {Slot::findBar, Slot::outline, Slot::comments, Slot::inspector,
                                       Slot::statusBar};

TEST(WindowKeys, WhichKeysCountAsTyping)
{
    KeyedWindow w;
    // Modifiers do not decide alone: Ctrl+S does not count but Ctrl+Backspace does, and the keypad
    // modifier rules out a digit but not Enter.
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool counts;
    } rows[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, true},
        {"letter with Shift", Qt::Key_A, Qt::ShiftModifier, true},
        {"digit", Qt::Key_7, Qt::NoModifier, true},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, false},
        {"Alt+x", Qt::Key_X, Qt::AltModifier, false},
        {"Meta+x", Qt::Key_X, Qt::MetaModifier, false},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, true},
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Ctrl+Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, true},
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, false},
        {"Left", Qt::Key_Left, Qt::NoModifier, false},
        {"Down", Qt::Key_Down, Qt::NoModifier, false},
        {"Home", Qt::Key_Home, Qt::NoModifier, false},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier, false},
        {"F5", Qt::Key_F5, Qt::NoModifier, false},
        {"keypad digit", Qt::Key_1, Qt::KeypadModifier, false},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, false},
        {"Escape outside focus mode", Qt::Key_Escape, Qt::NoModifier, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        w.resetTyping();
        w.key(row.key, row.modifiers);
        EXPECT_EQ(w.host.state().isTyping(), row.counts);
        EXPECT_EQ(w.host.view->typingDetector().pauseTimer().isActive(), row.counts);
    }
}

TEST(WindowKeys, TypingEndsAfterThePauseOrWhenThePointerComesOverAPanel)
{
    KeyedWindow w;
    TypingDetector& detector = w.host.view->typingDetector();
    EXPECT_EQ(detector.pauseTimer().interval(), 1500);
    // A zero interval fires on the next pass of the event loop. The press below runs no turn, so
    // the flag can still be seen set before the timer clears it.
    detector.pauseTimer().setInterval(0);
    QSignalSpy typing(&w.host.state(), &EditorState::isTypingChanged);
    w.press(Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(w.host.state().isTyping());
    QTest::qWait(0);
    WindowHost::turns();
    EXPECT_FALSE(w.host.state().isTyping());
    // One change to true at the press and one to false when the pause ended.
    EXPECT_EQ(typing.count(), 2);

    for (Slot slot : {Slot::formatBar, Slot::findBar, Slot::outline, Slot::comments, Slot::inspector}) {
        SCOPED_TRACE(int(slot));
        // The long interval must be back before key(), which runs main-loop turns: with 0 the
        // pause would end typing before the assertion sees it.
        detector.pauseTimer().setInterval(1500);
        w.key(Qt::Key_A);
        ASSERT_TRUE(w.host.state().isTyping());
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // Sent straight to the slot, so the result does not depend on where the real pointer is.
        // Typing must end at once and the timer must stop with it.
        QApplication::sendEvent(&w.host.slot(slot), &enter);
        EXPECT_FALSE(w.host.state().isTyping());
        EXPECT_FALSE(detector.pauseTimer().isActive());
    }
}

TEST(WindowKeys, EscapeInFocusModeLeavesOnTheNextTurnAndStillReachesTheField)
{
    KeyedWindow w;
    w.host.view->editorActions().toggleFocusMode();
    ASSERT_TRUE(w.host.state().focusMode());
    w.field->setFocus();
    // Drops whatever was recorded during setup, so the list compared below holds the Escape alone.
    w.recorder->keys.clear();

    w.press(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(w.host.state().focusMode());
    // In focus mode Escape does not count as typing, unlike the Escape row in the table above.
    EXPECT_FALSE(w.host.state().isTyping());
    EXPECT_EQ(w.recorder->keys, QList<int>{Qt::Key_Escape});
    WindowHost::turns();
    EXPECT_FALSE(w.host.state().focusMode());

    // Two quick Escapes leave once; they never enter again.
    w.host.view->editorActions().toggleFocusMode();
    // Both presses arrive before any turn, so focus mode is still on for the second. If each one
    // queued a plain toggle, the first would leave and the second would enter again.
    w.press(Qt::Key_Escape, QStringLiteral("\x1b"));
    w.press(Qt::Key_Escape, QStringLiteral("\x1b"));
    WindowHost::turns();
    EXPECT_FALSE(w.host.state().focusMode());
}

TEST(WindowKeys, KeysActOnlyOnTheirOwnWindow)
{
    KeyedWindow a;
    KeyedWindow b;
    b.key(Qt::Key_A);
    EXPECT_TRUE(b.host.state().isTyping());
    EXPECT_FALSE(a.host.state().isTyping());
    EXPECT_EQ(a.host.slot(Slot::inspector).opacity(), 1.0);

    a.host.view->editorActions().toggleFocusMode();
    b.host.view->editorActions().toggleFocusMode();
    WindowHost::turns();
    // Taken after both windows have entered focus mode, so it is the focus mode frame that must
    // survive the other window's Escape.
    const QRect frameOfA = a.host.view->frameGeometry();
    b.key(Qt::Key_Escape);
    WindowHost::turns();
    EXPECT_FALSE(b.host.state().focusMode());
    EXPECT_TRUE(a.host.state().focusMode());
    EXPECT_EQ(a.host.view->frameGeometry(), frameOfA);
}

TEST(WindowChrome, TypingFadesTheBarsAndPanels)
{
    // Focus mode fades the panels even with dimming off: the last row expects 0.15, where the same
    // preference outside focus mode gives 1.0.
    const struct
    {
        const char* name;
        bool dim;
        bool focus;
        double opacity;
        VisualEffectView::Material formatBar;
    } rows[] = {
        {"dimming", true, false, 0.5, VisualEffectView::Material::sidebar},
        {"dimming off", false, false, 1.0, VisualEffectView::Material::headerView},
        {"focus mode, dimming off", false, true, 0.15, VisualEffectView::Material::sidebar},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for each row, so focus mode and faded bars do not carry over.
        KeyedWindow w;
        w.host.prefs->setValue(PreferenceKeys::dimWhileWriting, row.dim);
        if (row.focus)
            w.host.view->editorActions().toggleFocusMode();
        w.field->setFocus();
        w.key(Qt::Key_Q);
        ASSERT_TRUE(w.host.state().isTyping());
        // The final opacity can be read right after the key because WindowHost turns animations
        // off.
        for (Slot slot : fadingSlots)
            EXPECT_DOUBLE_EQ(w.host.slot(slot).currentOpacity(), row.opacity);
        EXPECT_DOUBLE_EQ(w.host.slot(Slot::formatBar).currentOpacity(), row.focus ? 0.0 : row.opacity);
        EXPECT_EQ(w.host.slot(Slot::formatBar).glassBackground()->material(), row.formatBar);
        EXPECT_EQ(w.host.slot(Slot::findBar).glassBackground()->material(), row.formatBar);
    }

    KeyedWindow w;
    w.key(Qt::Key_S, Qt::ControlModifier);
    for (Slot slot : fadingSlots)
        EXPECT_DOUBLE_EQ(w.host.slot(slot).currentOpacity(), 1.0);
}

TEST(WindowFocusMode, StripsTheWindowToThePageAndGivesEverythingBack)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    EditorState& state = host.state();
    state.setShowOutlineSidebar(true);
    state.setShowFindBar(true);
    state.setZoom(1.5);
    // Taken after the panels and zoom are set, so it is the frame that leaving must bring back.
    const QRect before = view.frameGeometry();

    view.editorActions().toggleFocusMode();
    WindowHost::turns();
    EXPECT_TRUE(state.focusMode());
    EXPECT_FALSE(state.showInspector());
    EXPECT_FALSE(state.showOutlineSidebar());
    EXPECT_FALSE(state.showFindBar());
    EXPECT_EQ(state.zoom(), 1.0);
    for (Slot slot : {Slot::formatBar, Slot::statusBar, Slot::findBar, Slot::outline, Slot::inspector})
        EXPECT_FALSE(host.slot(slot).isVisible()) << int(slot);
    EXPECT_TRUE(view.exitButton().isVisible());
    EXPECT_EQ(state.preFocusWindowFrame(), before);
    const QRect available = view.screen()->availableGeometry();
    const QRect frame = view.frameGeometry();
    // One pixel of slack, since integer rectangle centres round when a width is even.
    EXPECT_NEAR(frame.center().x(), available.center().x(), 1);
    // The frame follows the page: a page 600 wide would give a window 760 wide.
    EXPECT_EQ(frame.width(), host.document->pageWidth + 160);
    EXPECT_LE(frame.height(), available.height());

    QTest::mouseClick(&view.exitButton(), Qt::LeftButton);
    EXPECT_FALSE(state.focusMode());
    EXPECT_EQ(state.zoom(), 1.5);
    EXPECT_FALSE(state.showInspector()); // not yet: the panels follow a moment later
    WindowHost::turns();
    EXPECT_TRUE(state.showInspector());
    EXPECT_TRUE(state.showOutlineSidebar());
    // The find bar was open on entry but stays closed on leaving, unlike the outline and
    // inspector.
    EXPECT_FALSE(state.showFindBar());
    EXPECT_TRUE(host.slot(Slot::formatBar).isVisible());
    EXPECT_TRUE(host.slot(Slot::statusBar).isVisible());
    EXPECT_FALSE(view.exitButton().isVisible());
    EXPECT_EQ(view.frameGeometry(), before);
}

TEST(WindowFocusMode, SlidingPanelsDoNotHoldTheWindowWide)
{
    WindowHost host;
    TarnoEditorView& view = host.show(1400, 800);
    host.state().setShowOutlineSidebar(true);
    host.state().setShowCommentsSidebar(true);
    // Switched on only after the sidebars are open, so those changes land at once and only the
    // toggle animates. No turn runs before the width is checked.
    WindowAnimations::setEnabled(true);
    view.editorActions().toggleFocusMode();
    // The panels have only begun to slide out; the window is narrow already.
    EXPECT_EQ(view.frameGeometry().width(), host.document->pageWidth + 160);
    // The switch is not tied to one window, so it is put back for the code that runs after this
    // test.
    WindowAnimations::setEnabled(false);
}

TEST(WindowFocusMode, TheWindowsLeastSizeGivesWayToThePage)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    // The minimum width only gets in the way if it exceeds the page width plus 160, that is, for a
    // page narrower than 640.
    view.setMinimumSize(800, 600);
    view.editorActions().toggleFocusMode();
    EXPECT_EQ(view.frameGeometry().width(), host.document->pageWidth + 160);
    // The second toggle leaves focus mode; the minimum size and the frame must both be back before
    // any turn runs.
    view.editorActions().toggleFocusMode();
    EXPECT_EQ(view.minimumSize(), QSize(800, 600));
    EXPECT_EQ(view.frameGeometry(), host.state().preFocusWindowFrame());
}

TEST(WindowFocusMode, EnteringAgainBeforeThePanelsReturnKeepsThemClosed)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    // Enter, leave and enter again with no turn between, so the panels' return from the leave is
    // still pending when focus mode is back on. The turns that follow must not reopen the
    // inspector.
    view.editorActions().toggleFocusMode();
    view.editorActions().toggleFocusMode();
    view.editorActions().toggleFocusMode();
    WindowHost::turns();
    EXPECT_TRUE(host.state().focusMode());
    EXPECT_FALSE(host.state().showInspector());
}

TEST(WindowFocusMode, AWindowNotShownChangesOnlyItsState)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    view.hide();
    const QRect before = view.frameGeometry();
    view.editorActions().toggleFocusMode();
    EXPECT_TRUE(host.state().focusMode());
    // An empty rectangle means no frame was stored, as the hidden window was not resized.
    EXPECT_EQ(host.state().preFocusWindowFrame(), QRect());
    EXPECT_EQ(view.frameGeometry(), before);
}

} // namespace
} // namespace tarno
