/*
 * Drives the window's find and replace through FindState and checks the outcome on the real page:
 * the body text, the text item's selection and the undo history. Each test builds a FindFixture,
 * sets options and the search text, then steps or replaces. FindState reaches the page through a
 * callback that returns the view. The hit list is taken when the search text is set and can fall
 * behind later edits, so several tests check when it is renewed. Positions in the expectations are
 * character offsets in the body, counted from 0.
 */
#include "Window/FindState.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "WindowTestSupport.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// A shown window whose body holds `text`, and its find state.
struct FindFixture
{
    // The undo history is cleared after the text goes in, so a test that ends with nothing left to
    // undo has taken back its own edits and not the setup.
    explicit FindFixture(const QString& text)
    {
        host.show();
        QTextCursor(body()).insertText(text);
        body()->clearUndoRedoStacks();
    }
    PagedDocumentView* view() const { return host.view->pageView(); }
    QTextDocument* body() const { return view()->document(); }
    // Raw text keeps no-break spaces and paragraph separators as they are, where plain text would
    // turn them into spaces and newlines.
    QString text() const { return body()->toRawText(); }
    QTextCursor selection() const { return view()->textItem()->textCursor(); }

    // The host is declared before the find state, so it is built first and destroyed last. The
    // callback captures this, so a fixture must stay where it was built.
    WindowHost host;
    FindState find{[this] { return view(); }};
};

TEST(FindState, TheIndexFollowsTheHitsAndSurvivesAnEmptyField)
{
    // Seven single "x" and three "xy" make ten hits for "x" but only three for "xy".
    FindFixture f(QStringLiteral("x x x x x x x xy xy xy"));
    f.find.setFindText(QStringLiteral("x"));
    ASSERT_EQ(f.find.matches().size(), 10u);
    EXPECT_EQ(f.find.matchIndex(), 0);
    for (int k = 0; k < 4; ++k)
        f.find.findNext();
    EXPECT_EQ(f.find.matchIndex(), 4);
    // Index 4 is beyond the three hits of "xy", so it is held to the last one, 2. A search with no
    // hits then puts it at 0.
    f.find.setFindText(QStringLiteral("xy"));
    EXPECT_EQ(f.find.matches().size(), 3u);
    EXPECT_EQ(f.find.matchIndex(), 2);
    f.find.setFindText(QStringLiteral("xyz"));
    EXPECT_TRUE(f.find.matches().empty());
    EXPECT_EQ(f.find.matchIndex(), 0);

    f.find.setFindText(QStringLiteral("x"));
    for (int k = 0; k < 4; ++k)
        f.find.findNext();
    // An emptied field drops the hits but not the index, unlike the "xyz" search above, so the
    // same word typed again resumes at 4.
    f.find.setFindText(QString());
    EXPECT_TRUE(f.find.matches().empty());
    EXPECT_EQ(f.find.matchIndex(), 4);
    f.find.setFindText(QStringLiteral("x"));
    EXPECT_EQ(f.find.matchIndex(), 4);
    // A pattern that does not compile keeps the index too.
    f.find.setOptions({.useRegex = true});
    f.find.setFindText(QStringLiteral("("));
    EXPECT_EQ(f.find.matchIndex(), 4);
}

TEST(FindState, SearchingHighlightsAndSteppingSelectsWithWrapping)
{
    FindFixture f(QStringLiteral("one two one two one"));
    // The hits start at 0, 8 and 16. Searching leaves the index at 0 and selects nothing, so the
    // first step goes to 8, the second to 16 and the third wraps to 0.
    f.find.setFindText(QStringLiteral("one"));
    EXPECT_FALSE(f.selection().hasSelection());
    f.find.findNext();
    EXPECT_EQ(f.selection().selectionStart(), 8);
    EXPECT_EQ(f.selection().selectedText(), QStringLiteral("one"));
    f.find.findNext();
    f.find.findNext();
    EXPECT_EQ(f.selection().selectionStart(), 0); // wrapped to the first
    f.find.findPrevious();
    EXPECT_EQ(f.selection().selectionStart(), 16); // and back to the last
}

TEST(FindState, HitsInTablesAfterNoBreakSpacesAndPicturesAreSelectedExactly)
{
    FindFixture f(QStringLiteral("intro"));
    QTextCursor cursor(f.body());
    cursor.movePosition(QTextCursor::End);
    // The no-break space and the picture each take one position in the document. A hit that
    // miscounted either, or the table's cell boundaries, would select text shifted away from
    // "word".
    cursor.insertText(QString::fromUtf8("\u00A0word "));
    cursor.insertImage(QStringLiteral("picture"));
    cursor.insertText(QStringLiteral("word"));
    QTextTable* table = cursor.insertTable(1, 2);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("a word"));
    f.find.setOptions({.wholeWord = true});
    f.find.setFindText(QStringLiteral("word"));
    ASSERT_EQ(f.find.matches().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        f.find.findNext();
        EXPECT_EQ(f.selection().selectedText(), QStringLiteral("word"));
    }
}

TEST(FindState, ReplaceAndFindMovesPastTheReplacedHit)
{
    FindFixture f(QStringLiteral("cat cat cat"));
    f.find.setFindText(QStringLiteral("cat"));
    f.find.setReplaceText(QStringLiteral("dog"));
    f.find.replaceAndFind();
    EXPECT_EQ(f.text(), QStringLiteral("dog cat cat"));
    EXPECT_EQ(f.find.matches().size(), 2u);
    // The remaining hits start at 4 and 8, and the selection lands on the second of them.
    EXPECT_EQ(f.selection().selectionStart(), 8);
    EXPECT_EQ(f.selection().selectedText(), QStringLiteral("cat"));
}

TEST(FindState, HitsOfAnEditedTextAreFoundAgainBeforeUse)
{
    FindFixture f(QStringLiteral("a cat sat"));
    f.find.setFindText(QStringLiteral("cat"));
    f.find.setReplaceText(QStringLiteral("dog"));
    // The insertion moves "cat" from 2 to 4 while the stored hit still says 2. Replacing three
    // characters there would overwrite "a c", so replaceOne has to search again first.
    QTextCursor(f.body()).insertText(QStringLiteral("XX"));
    // Editing alone does not search again.
    ASSERT_EQ(f.find.matches().size(), 1u);
    EXPECT_EQ(f.find.matches()[0].location, 2);
    f.find.replaceOne();
    EXPECT_EQ(f.text(), QStringLiteral("XXa dog sat"));

    // The matching text went away: nothing is replaced.
    f.find.setFindText(QStringLiteral("sat"));
    QTextCursor end(f.body());
    end.movePosition(QTextCursor::End);
    end.deletePreviousChar();
    f.find.replaceAllMatches();
    EXPECT_EQ(f.text(), QStringLiteral("XXa dog sa"));
    EXPECT_TRUE(f.find.matches().empty());
}

TEST(FindState, ReplaceAllIsOneUndoStepOnTheBodyOnly)
{
    FindFixture f(QStringLiteral("the cat, the hat, the mat, the bat, the rat"));
    QTextCursor bold(f.body());
    // Positions 9 to 12 hold the second "the", so one of the five hits has a format of its own to
    // keep.
    bold.setPosition(9);
    bold.setPosition(12, QTextCursor::KeepAnchor);
    QTextCharFormat weight;
    weight.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(weight);
    f.body()->clearUndoRedoStacks();

    // The scene owns the zone once it is added. Giving it the focus puts the header in the
    // position of the edited text, yet the search and the replacement must stay in the body.
    auto* zone = new QGraphicsTextItem();
    QTextCursor(zone->document()).insertText(QStringLiteral("the header"));
    f.view()->scene()->addItem(zone);
    zone->setTextInteractionFlags(Qt::TextEditorInteraction);
    RichTextEditor::coordinator(f.view())->addZoneEditor(zone, HeaderFooterZone::header);
    f.view()->scene()->setFocusItem(zone);

    f.find.setFindText(QStringLiteral("the"));
    f.find.setReplaceText(QStringLiteral("a"));
    ASSERT_EQ(f.find.matches().size(), 5u);
    f.find.replaceAllMatches();
    EXPECT_EQ(f.text(), QStringLiteral("a cat, a hat, a mat, a bat, a rat"));
    EXPECT_EQ(zone->document()->toRawText(), QStringLiteral("the header"));
    QTextCursor probe(f.body());
    // A cursor reports the format of the character before it, so position 8 reads the "a" at 7.
    probe.setPosition(8); // after the second "a"
    EXPECT_GE(probe.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.find.matches().empty());
    f.body()->undo();
    EXPECT_EQ(f.text(), QStringLiteral("the cat, the hat, the mat, the bat, the rat"));
    EXPECT_FALSE(f.body()->isUndoAvailable());
}

TEST(FindState, ExpressionReplacementsAreLiteralAndEmptyHitsInsert)
{
    // The newline becomes a paragraph boundary in the document, which is why the expected texts
    // are converted to paragraph separators before comparing.
    FindFixture f(QStringLiteral("ab\ncd"));
    f.find.setOptions({.useRegex = true});
    f.find.setFindText(QStringLiteral("(b)"));
    f.find.setReplaceText(QStringLiteral("$1"));
    f.find.replaceOne();
    EXPECT_EQ(f.text(), QStringLiteral("a$1\ncd").replace(QLatin1Char('\n'), QChar::ParagraphSeparator));

    // The expression matches with no length at the start of both paragraphs, so replacing removes
    // nothing and inserts "> " twice.
    f.find.setFindText(QStringLiteral("^"));
    f.find.setReplaceText(QStringLiteral("> "));
    EXPECT_EQ(f.find.matches().size(), 2u);
    f.find.replaceAllMatches();
    EXPECT_EQ(f.text(), QStringLiteral("> a$1\n> cd").replace(QLatin1Char('\n'), QChar::ParagraphSeparator));
}

} // namespace
} // namespace tarno
