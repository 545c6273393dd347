/*
 * Adds and removes comments through the commands and reads the marks back character by character.
 * A comment lives in the character formats as a set of keys plus a highlight and an underline. The
 * helpers turn the text into a string with one entry per position, so a whole layout can be
 * compared at once. Adding works on a selection, while removal is tried from a bare caret and has
 * to find the extent of the comment by itself. The window comes first in each test, because the
 * commands act on the active text.
 */
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// A dash stands for "no comment", so a comment with an empty text still shows as an empty entry
// and the two can be told apart.
QString commentAt(QTextDocument* text, int position)
{
    return stringValue(formatAt(text, position), TextKeys::comment).value_or(QStringLiteral("-"));
}

// The comment text of every character, "-" for none, joined by "|".
QString comments(QTextDocument* text)
{
    QStringList all;
    // characterCount() includes the final paragraph end that every Qt document has, so one is
    // taken off: "abc" counts 4 and gives three entries. Paragraph ends inside the text do get an
    // entry.
    for (int k = 0; k < text->characterCount() - 1; ++k) {
        all << commentAt(text, k);
    }
    return all.join(u'|');
}

// Takes the range in reading order and swaps it for setCursor, which wants the caret first and the
// anchor second. The caret ends up at `to`.
void select(EditorWindow& window, int from, int to)
{
    window.host.setCursor(to, from);
}

TEST(CommentCommands, AddMarksTheSelectionWithTheFourKeysAndTheCommentColours)
{
    EditorWindow window(textOf(QStringLiteral("one two three")));
    // Positions 4 to 6 hold "two"; the end of 7 is not included.
    select(window, 4, 7);
    const qint64 count = window.host.changeCount;
    C::addComment(QStringLiteral("check"));
    QTextDocument* text = window.text();
    EXPECT_EQ(comments(text), QStringLiteral("-|-|-|-|check|check|check|-|-|-|-|-|-"));
    const QTextCharFormat marked = formatAt(text, 5);
    EXPECT_EQ(marked.background().color().rgba(), commentHighlightColor().rgba());
    EXPECT_TRUE(marked.fontUnderline());
    EXPECT_EQ(marked.underlineColor().rgba(), commentUnderlineColor().rgba());
    const QString id = stringValue(marked, TextKeys::commentId).value_or(QString());
    // The id must be a UUID in capitals and without braces.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(id)
            .hasMatch())
        << id.toStdString();
    EXPECT_EQ(stringValue(marked, TextKeys::commentAuthor).value_or(QString()), C::currentUserFullName());
    const QString date = stringValue(marked, TextKeys::commentDate).value_or(QString());
    // The date must be in UTC to the whole second, with a closing Z and no fraction.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(date)
                    .hasMatch())
        << date.toStdString();
    // The selection collapses to its end and the insertion format carries no comment, so text
    // typed next does not become part of it.
    EXPECT_EQ(window.host.item()->textCursor().position(), 7);
    EXPECT_FALSE(window.host.item()->textCursor().hasSelection());
    EXPECT_FALSE(hasValue(window.host.item()->textCursor().charFormat(), TextKeys::comment));
    EXPECT_EQ(window.host.changeCount, count + 1);

    // A single undo has to take the mark away from the whole selection.
    text->undo();
    EXPECT_EQ(comments(text), QStringLiteral("-|-|-|-|-|-|-|-|-|-|-|-|-"));
}

TEST(CommentCommands, EmptyTextStillMarksAndACaretAddsNothing)
{
    EditorWindow window(textOf(QStringLiteral("abc")));
    window.host.setCursor(1);
    C::addComment(QStringLiteral("x"));
    EXPECT_EQ(comments(window.text()), QStringLiteral("-|-|-"));
    select(window, 0, 2);
    C::addComment(QString());
    // Two empty entries and a dash joined by bars: the first two characters are commented with an
    // empty text, the third is not.
    EXPECT_EQ(comments(window.text()), QStringLiteral("||-"));
    EXPECT_TRUE(hasValue(formatAt(window.text(), 0), TextKeys::commentId));
}

TEST(CommentCommands, OverlappingCommentsAndRemovalAtACaret)
{
    EditorWindow window(textOf(QStringLiteral("abcdefgh")));
    select(window, 1, 5);
    C::addComment(QStringLiteral("A"));
    // B covers 3 to 6 and replaces A at 3 and 4, as a character holds one comment at a time. A is
    // left with 1 and 2.
    select(window, 3, 7);
    C::addComment(QStringLiteral("B"));
    QTextDocument* text = window.text();
    EXPECT_EQ(comments(text), QStringLiteral("-|A|A|B|B|B|B|-"));

    // The caret's whole run goes, not only up to the caret; B stays.
    window.host.setCursor(2);
    C::removeComment();
    EXPECT_EQ(comments(text), QStringLiteral("-|-|-|B|B|B|B|-"));
    // The colours have to go along with the keys, or the text would still look commented.
    EXPECT_FALSE(formatAt(text, 1).fontUnderline());
    EXPECT_EQ(formatAt(text, 1).background().style(), Qt::NoBrush);

    // In uncommented text nothing happens.
    const qint64 count = window.host.changeCount;
    window.host.setCursor(0);
    C::removeComment();
    EXPECT_EQ(comments(text), QStringLiteral("-|-|-|B|B|B|B|-"));
    EXPECT_EQ(window.host.changeCount, count);
}

TEST(CommentCommands, RemovalKeepsTheUsersOwnHighlightAndUnderline)
{
    QTextCharFormat plain;
    QTextCharFormat highlighted;
    highlighted.setBackground(QColor(Qt::green));
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    // One comment is laid over three different formats. Its run cannot be found by equal formats,
    // and removal from the caret at 3 must still reach all six characters.
    EditorWindow window(textOfRuns({{QStringLiteral("ab"), plain},
                                    {QStringLiteral("cd"), highlighted},
                                    {QStringLiteral("ef"), underlined}}));
    select(window, 0, 6);
    C::addComment(QStringLiteral("note"));
    QTextDocument* text = window.text();
    // The user's green is not painted over while the comment is there, so removal has nothing to
    // restore.
    EXPECT_EQ(formatAt(text, 2).background().color(), QColor(Qt::green));
    window.host.setCursor(3);
    C::removeComment();
    EXPECT_EQ(comments(text), QStringLiteral("-|-|-|-|-|-"));
    EXPECT_EQ(formatAt(text, 0).background().style(), Qt::NoBrush);
    EXPECT_FALSE(formatAt(text, 0).fontUnderline());
    EXPECT_EQ(formatAt(text, 2).background().color(), QColor(Qt::green));
    // The underline set by the user outlives the comment, whereas the one on "ab" came with the
    // comment and goes.
    EXPECT_TRUE(formatAt(text, 4).fontUnderline());
}

TEST(CommentCommands, ACommentWithoutIdAcrossParagraphsIsRemovedWhole)
{
    QTextCharFormat commented;
    // Only the text key is set and no id, so the run has to be recognised without one.
    setValue(commented, TextKeys::comment, QStringLiteral("old"));
    commented.setBackground(commentHighlightColor());
    EditorWindow window(textOfRuns({{QStringLiteral("x"), QTextCharFormat()},
                                    {QStringLiteral("ab\ncd"), commented},
                                    {QStringLiteral("y"), QTextCharFormat()}}));
    // The positions are x 0, a 1, b 2, paragraph end 3, c 4, d 5 and y 6. From the caret at 4 the
    // removal must go back over the paragraph end to reach "ab", and the seven dashes include that
    // paragraph end.
    window.host.setCursor(4);
    C::removeComment();
    EXPECT_EQ(comments(window.text()), QStringLiteral("-|-|-|-|-|-|-"));
}

} // namespace
} // namespace tarno::test
