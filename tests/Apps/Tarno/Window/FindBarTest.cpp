/*
 * Drives the find bar in a whole window and checks three things against each other: the counter
 * text, the selection in the page, and the document's text. BarFixture puts the text in and opens
 * the bar; the tests then type, click or press keys. Typing a query counts the matches without
 * selecting any, and stepping selects one. Several tests send keys to the window or to whichever
 * widget has the focus, because where the keyboard goes after a click or a close is part of what
 * they check.
 */
#include "Window/FindBar.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Window/FindState.h"
#include "Window/TarnoEditorActions.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// The text goes in before the bar is opened, and the bar is fetched only after that. The cast
// leaves `bar` null if the slot holds something else.
struct BarFixture
{
    explicit BarFixture(const QString& text)
    {
        view = &host.show();
        QTextCursor(view->pageView()->document()).insertText(text);
        view->editorActions().toggleFind();
        WindowHost::turns();
        bar = qobject_cast<FindBar*>(view->slotContent(TarnoEditorView::Slot::findBar));
    }
    WindowHost host;
    TarnoEditorView* view = nullptr;
    FindBar* bar = nullptr;
};

TEST(FindBar, TypingSearchesAndTheCounterFollows)
{
    BarFixture f(QStringLiteral("the cat and the other then tea"));
    ASSERT_NE(f.bar, nullptr);
    EXPECT_FALSE(f.bar->counter().isVisible());
    std::vector<QString> counts;
    // Connected after the fixture is set up, so only the typed letters are recorded. The label is
    // read during the signal, so it must be up to date by then.
    QObject::connect(&f.view->findState(), &FindState::matchesChanged,
                     [&] { counts.push_back(f.bar->counter().text()); });
    f.bar->findField().setFocus();
    QTest::keyClicks(&f.bar->findField(), QStringLiteral("the"));
    // One entry per letter: "t" is also in "cat" and "tea", giving 6, while "th" and "the" are
    // found in the, the, other and then.
    EXPECT_EQ(counts, (std::vector<QString>{"1 of 6", "1 of 4", "1 of 4"}));
    EXPECT_TRUE(f.bar->counter().isVisible());
    // Searching while typing must not select anything in the page; the first step does that.
    EXPECT_FALSE(f.view->pageView()->textItem()->textCursor().hasSelection());

    QTest::keyClick(&f.bar->findField(), Qt::Key_Return);
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("2 of 4"));
    // The search started on match 1 at 0, so Return goes on to the second "the", at 12.
    EXPECT_EQ(f.view->pageView()->textItem()->textCursor().selectionStart(), 12);

    // The field now reads "thex", which occurs nowhere, so stepping and replacing have nothing to
    // act on.
    QTest::keyClicks(&f.bar->findField(), QStringLiteral("x"));
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("No matches"));
    for (QAbstractButton* button : {&f.bar->previousButton(), &f.bar->nextButton(), &f.bar->replaceButton(),
                                    &f.bar->replaceAndFindButton(), &f.bar->replaceAllButton()})
        EXPECT_FALSE(button->isEnabled());

    // The dot marks an option that differs from the default, and goes away when the option is
    // switched back.
    EXPECT_FALSE(f.bar->showsOptionsDot());
    f.bar->wholeWordAction().trigger();
    EXPECT_TRUE(f.bar->showsOptionsDot());
    EXPECT_TRUE(f.view->findState().options().wholeWord);
    f.bar->wholeWordAction().trigger();
    EXPECT_FALSE(f.bar->showsOptionsDot());
}

TEST(FindBar, StepsWrap)
{
    // Each repeat is six characters long, so match k, counted from 0, starts at 6k and the last of
    // the twelve at 66.
    BarFixture f(QStringLiteral("the x ").repeated(12));
    f.bar->findField().setFocus();
    QTest::keyClicks(&f.bar->findField(), QStringLiteral("the"));
    // The color is taken while there are matches, for comparison with the fainter "No matches"
    // below.
    const QColor withHits = f.bar->counter().palette().color(QPalette::WindowText);
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("1 of 12"));

    f.bar->nextButton().click();
    f.bar->nextButton().click();
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("3 of 12"));
    // From 3 the steps back go to 2, 1 and then round to 12.
    for (int k = 0; k < 3; ++k)
        f.bar->previousButton().click();
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("12 of 12"));
    EXPECT_EQ(f.view->pageView()->textItem()->textCursor().selectionStart(), 66);
    f.bar->nextButton().click();
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("1 of 12"));

    QTest::keyClicks(&f.bar->findField(), QStringLiteral("q"));
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("No matches"));
    EXPECT_LT(f.bar->counter().palette().color(QPalette::WindowText).alphaF(), withHits.alphaF());
}

// Keys typed as the user types them: into whatever has the keyboard focus
// of the window. Return steps through the matches and never edits the text;
// Escape leaves the caret on the match.
TEST(FindBar, ReturnInTheFindFieldStepsAndNeverEditsTheText)
{
    const QString text = QStringLiteral("the cat and the other then tea");
    BarFixture f(text);
    // Typed at the window, not the field: this works only because opening the bar gives its find
    // field the focus.
    test::typeIn(f.host.window(), QStringLiteral("the"));
    ASSERT_EQ(f.bar->counter().text(), QStringLiteral("1 of 4"));
    const QTextDocument* body = f.view->pageView()->document();
    // textCursor() returns a copy, so it is asked for anew each time rather than kept.
    const auto selection = [&f] { return f.view->pageView()->textItem()->textCursor(); };

    // Four steps from "1 of 4" go through the matches and wrap back to the first.
    const char* const counts[] = {"2 of 4", "3 of 4", "4 of 4", "1 of 4"};
    for (const char* count : counts) {
        QTest::keyClick(f.host.window(), Qt::Key_Return);
        EXPECT_EQ(f.bar->counter().text(), QLatin1String(count));
        // Stepping selects text in the page but must leave the focus in the field, or the next
        // Return would break the paragraph.
        EXPECT_EQ(f.view->focusWidget(), &f.bar->findField());
    }
    EXPECT_EQ(body->toPlainText(), text);
    EXPECT_EQ(selection().selectionStart(), 0);
    EXPECT_EQ(selection().selectedText(), QStringLiteral("the"));

    QTest::keyClick(f.host.window(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("4 of 4"));
    // Shift+Return goes back from the first match and wraps to the last, the start of "then" at
    // 22.
    EXPECT_EQ(selection().selectionStart(), 22);
    // The keypad's Enter is a different key code and must step forward like Return.
    QTest::keyClick(f.host.window(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("1 of 4"));
    EXPECT_EQ(body->toPlainText(), text);

    // Found by typing alone, then Escape: the caret goes to that match.
    QTest::keyClick(f.host.window(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has selected the old query in the field, so "tea" replaces it instead of being added
    // to it.
    test::typeIn(f.host.window(), QStringLiteral("tea"));
    ASSERT_EQ(f.bar->counter().text(), QStringLiteral("1 of 1"));
    QTest::keyClick(f.host.window(), Qt::Key_Escape);
    EXPECT_FALSE(f.host.state().showFindBar());
    EXPECT_EQ(f.view->focusWidget(), f.view->pageView());
    // No step was made for this query, so it is Escape itself that selects the match at 27.
    EXPECT_EQ(selection().selectionStart(), 27);
    EXPECT_EQ(selection().selectedText(), QStringLiteral("tea"));
    EXPECT_EQ(body->toPlainText(), text);
}

TEST(FindBar, EscapeClosesAndClearsButHidingKeepsTheText)
{
    BarFixture f(QStringLiteral("one two one"));
    // Showing the bar puts the keys in its find field.
    EXPECT_EQ(f.view->focusWidget(), &f.bar->findField());
    QTest::keyClicks(&f.bar->findField(), QStringLiteral("one"));
    // Hiding through the toggle keeps the query, and showing the bar again restores its count as
    // well.
    f.view->editorActions().toggleFind();
    EXPECT_FALSE(f.host.state().showFindBar());
    f.view->editorActions().toggleFind();
    EXPECT_EQ(f.bar->findField().text(), QStringLiteral("one"));
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("1 of 2"));

    // Escape closes the bar from the find field but not from the replace field.
    QTest::keyClick(&f.bar->replaceField(), Qt::Key_Escape);
    EXPECT_TRUE(f.host.state().showFindBar());
    QTest::keyClick(&f.bar->findField(), Qt::Key_Escape);
    EXPECT_FALSE(f.host.state().showFindBar());
    EXPECT_TRUE(f.bar->findField().text().isEmpty());
    EXPECT_EQ(f.view->focusWidget(), f.view->pageView());
    // Clearing the query has to drop the matches too, not just hide them with the bar.
    EXPECT_TRUE(f.view->findState().matches().empty());
}

TEST(FindBar, UndoAfterAReplaceClickedWithTheMouseTakesItBack)
{
    const struct
    {
        // "Replace" changes only the current match, here the first, since no step has been made.
        const char* button;
        const char* replaced;
    } cases[] = {{"Replace All", "two two two"}, {"Replace", "two two one"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        BarFixture f(QStringLiteral("one two one"));
        QTextDocument* text = f.view->pageView()->document();
        QTest::keyClicks(&f.bar->findField(), QStringLiteral("one"));
        f.bar->replaceField().setFocus();
        QTest::keyClicks(&f.bar->replaceField(), QStringLiteral("two"));
        QAbstractButton& button = QLatin1String(c.button) == QLatin1String("Replace")
                                      ? f.bar->replaceButton()
                                      : f.bar->replaceAllButton();
        QTest::mouseClick(&button, Qt::LeftButton);
        WindowHost::turns();
        ASSERT_EQ(text->toPlainText(), QString::fromLatin1(c.replaced));

        // Undo goes to whatever has the focus after the click. If that were still the replace
        // field, it would undo the typing there and leave the document replaced.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keySequence(focus, QKeySequence::Undo);
        WindowHost::turns();
        EXPECT_EQ(text->toPlainText(), QStringLiteral("one two one"));
    }
}

// Undo and redo of a replacement bring its hits back and take them away
// again; the counter says so at once.
TEST(FindBar, TheCounterFollowsUndoAndRedoOfAReplaceAll)
{
    BarFixture f(QStringLiteral("one two one three one"));
    QTextDocument* text = f.view->pageView()->document();
    QTest::keyClicks(&f.bar->findField(), QStringLiteral("one"));
    ASSERT_EQ(f.bar->counter().text(), QStringLiteral("1 of 3"));
    f.bar->replaceField().setFocus();
    QTest::keyClicks(&f.bar->replaceField(), QStringLiteral("four"));
    QTest::mouseClick(&f.bar->replaceAllButton(), Qt::LeftButton);
    WindowHost::turns();
    ASSERT_EQ(text->toPlainText(), QStringLiteral("four two four three four"));
    // The query is still "one", and none is left in the text.
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("No matches"));

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keySequence(focus, QKeySequence::Undo);
    WindowHost::turns();
    ASSERT_EQ(text->toPlainText(), QStringLiteral("one two one three one"));
    // The matches are counted again without any typing in the bar, and the replace button comes
    // back with them.
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("1 of 3"));
    EXPECT_TRUE(f.bar->replaceAllButton().isEnabled());

    // The focus is looked up again in case the undo moved it.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Redo);
    WindowHost::turns();
    ASSERT_EQ(text->toPlainText(), QStringLiteral("four two four three four"));
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("No matches"));
}

// Undo of a Replace All brings back the selection of the match stepped to
// before it: the counter names that match, the one typing then replaces.
TEST(FindBar, AfterUndoOfAReplaceAllTheCounterNamesTheSelectedMatch)
{
    BarFixture f(QStringLiteral("one two one three one"));
    QTextDocument* text = f.view->pageView()->document();
    QTest::keyClicks(&f.bar->findField(), QStringLiteral("one"));
    // Steps to the second "one", at 8, and selects it. That selection is what undo must restore.
    f.bar->nextButton().click();
    ASSERT_EQ(f.bar->counter().text(), QStringLiteral("2 of 3"));
    f.bar->replaceField().setFocus();
    QTest::keyClicks(&f.bar->replaceField(), QStringLiteral("four"));
    QTest::mouseClick(&f.bar->replaceAllButton(), Qt::LeftButton);
    WindowHost::turns();
    ASSERT_EQ(f.bar->counter().text(), QStringLiteral("No matches"));

    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Undo);
    WindowHost::turns();
    ASSERT_EQ(text->toPlainText(), QStringLiteral("one two one three one"));
    ASSERT_EQ(f.view->pageView()->textItem()->textCursor().selectionStart(), 8);
    EXPECT_EQ(f.bar->counter().text(), QStringLiteral("2 of 3"));
    // The restored selection is live: the typed letter takes the place of the second "one", the
    // match the counter names.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("one two X three one"));
}

TEST(FindBar, TheFieldAndTheButtonsStayPutWhateverTheCounterReads)
{
    // A window just wide enough for the bar: the counter's longest text
    // must not squeeze the field, nor push what follows it.
    BarFixture f(QStringLiteral("one two one"));
    f.view->resize(f.bar->minimumSizeHint().width() + 80, f.view->height());
    WindowHost::turns();
    FindBar& bar = *f.bar;
    // The counter itself is left out: its width may change, the others' places may not.
    const std::vector<QWidget*> items = {
        &bar.findField(),    &bar.optionsButton(), &bar.previousButton(),       &bar.nextButton(),
        &bar.replaceField(), &bar.replaceButton(), &bar.replaceAndFindButton(), &bar.replaceAllButton()};
    // Left edge and width of each.
    const auto places = [&] {
        // Positions are taken relative to the bar, so items nested in inner widgets compare alike.
        std::vector<std::pair<int, int>> spans;
        for (QWidget* item : items)
            spans.emplace_back(item->mapTo(&bar, QPoint(0, 0)).x(), item->width());
        return spans;
    };
    // The baseline, measured before anything is typed and the counter has a text to show.
    const std::vector<std::pair<int, int>> empty = places();
    for (const auto& [typed, reads] : {std::pair{"one", "1 of 2"}, {"x", "No matches"}}) {
        SCOPED_TRACE(reads);
        // Letters add up in the field across the rounds: the second round searches for "onex",
        // which has no match.
        QTest::keyClicks(&bar.findField(), QLatin1String(typed));
        WindowHost::turns();
        ASSERT_EQ(bar.counter().text(), QLatin1String(reads));
        EXPECT_EQ(places(), empty);
        // Fixed places alone could be had by cutting the label short, so it must also be as wide
        // as its text asks for.
        EXPECT_GE(bar.counter().width(), bar.counter().sizeHint().width()) << "the counter is cut";
    }
}

} // namespace
} // namespace tarno
