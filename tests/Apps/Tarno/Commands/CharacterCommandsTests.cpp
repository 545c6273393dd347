/*
 * Runs the character and paragraph commands on small texts in a shown editor window and reads the
 * resulting formats back from the document. Each window test builds its text from formatted runs,
 * places the caret or selection, calls the command and then checks single positions, including
 * neighbours that must stay as they were. The commands receive no document argument, so the window
 * has to be active and the cursor set before the call. With a selection the tests look at the
 * text's formats, and with a caret at the insertion format or the paragraph. The last test needs
 * no window, as it converts a QFont directly.
 */
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextColors.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// Anything from DemiBold upwards counts as bold, not only QFont::Bold itself.
bool boldAt(QTextDocument* text, int position)
{
    return formatAt(text, position).fontWeight() >= QFont::DemiBold;
}

const QString helvetica = QStringLiteral("Helvetica");

TEST(CharacterCommands, BoldOverAPartlyBoldSelectionSwaps)
{
    EditorWindow window(textOfRuns({{"a ", fontFormat(helvetica, 12)},
                                    {"b", fontFormat(helvetica, 12, true)},
                                    {" c", fontFormat(helvetica, 12)}}));
    // The first argument is the caret and the second the anchor, so this selects all five
    // characters of "a b c" with the caret at the end.
    window.host.setCursor(5, 0);
    C::toggleBold();
    QTextDocument* text = window.text();
    EXPECT_TRUE(boldAt(text, 0));
    // Each run is toggled by its own weight rather than by one state for the whole selection: the
    // bold "b" turns regular while the text on both sides turns bold.
    EXPECT_FALSE(boldAt(text, 2));
    EXPECT_TRUE(boldAt(text, 4));
    EXPECT_EQ(formatAt(text, 4).fontFamilies().toStringList(), QStringList{helvetica});
    EXPECT_EQ(formatAt(text, 4).fontPointSize(), 12);
}

TEST(CharacterCommands, BoldAtACaretWithoutFontTypesBoldHelvetica12)
{
    // The run carries an empty format, so the command finds neither family nor size and has to
    // supply both.
    EditorWindow window(textOfRuns({{"plain", QTextCharFormat()}}));
    window.host.setCursor(2);
    C::toggleBold();
    const QTextCharFormat typing = window.host.item()->textCursor().charFormat();
    EXPECT_EQ(typing.fontFamilies().toStringList(), QStringList{helvetica});
    EXPECT_EQ(typing.fontPointSize(), 12);
    EXPECT_EQ(typing.fontWeight(), QFont::Bold);
    // Only the insertion format changed.
    EXPECT_FALSE(boldAt(window.text(), 1));
    // The typed character lands at position 2, between "pl" and "ain", and shows that the
    // insertion format really reaches new text.
    QTest::keyClicks(window.host.view.get(), QStringLiteral("X"));
    EXPECT_TRUE(boldAt(window.text(), 2));
}

TEST(CharacterCommands, UnderlineFollowsTheFirstCharacterStrikethroughTheInsertionFormat)
{
    QTextCharFormat underlined = fontFormat(helvetica, 12);
    underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    QTextCharFormat struck = fontFormat(helvetica, 12);
    struck.setFontStrikeOut(true);
    EditorWindow window(textOfRuns({{"a", underlined}, {"b", struck}, {"c", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();

    // The selection covers all three characters. The first one, "a", is underlined, so the command
    // switches underlining off for the whole range instead of adding it to "b" and "c".
    window.host.setCursor(3, 0);
    C::toggleUnderline();
    for (int position = 0; position < 3; ++position) {
        EXPECT_EQ(formatAt(text, position).underlineStyle(), QTextCharFormat::NoUnderline) << position;
    }

    // "bc" selected backwards: the insertion format is that of "a", which is
    // not struck, though the first selected character is.
    window.host.setCursor(1, 3);
    C::toggleStrikethrough();
    // "b" was struck already and stays so: the command sets one state over the selection and does
    // not flip each character.
    EXPECT_TRUE(formatAt(text, 1).fontStrikeOut());
    EXPECT_TRUE(formatAt(text, 2).fontStrikeOut());
    EXPECT_FALSE(formatAt(text, 0).fontStrikeOut());
}

TEST(CharacterCommands, UnderliningCommentedTextGivesItAnUnderlineOfItsOwn)
{
    // The comment's pale underline is its mark, not the text's: the first
    // press underlines, in the text's colour, and a second takes it away.
    EditorWindow window(textOfRuns({{"abc", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();
    markComment(*text, 0, 3, CommentMark{QStringLiteral("note"), QStringLiteral("ID"), {}, {}, {}});
    // Guards the starting point: without the comment's own underline colour in place, the next
    // checks would prove nothing.
    ASSERT_EQ(formatAt(text, 1).underlineColor(), commentUnderlineColor());

    window.host.setCursor(0, 3);
    C::toggleUnderline();
    EXPECT_EQ(formatAt(text, 1).underlineStyle(), QTextCharFormat::SingleUnderline);
    // An invalid underline colour means that Qt draws the line in the colour of the text, so the
    // comment's colour must be cleared and not just kept under a new style.
    EXPECT_FALSE(formatAt(text, 1).underlineColor().isValid());
    C::toggleUnderline();
    EXPECT_EQ(formatAt(text, 1).underlineStyle(), QTextCharFormat::NoUnderline);
}

TEST(CharacterCommands, HighlightSparesTheParagraphEnd)
{
    EditorWindow window(textOfRuns({{"one\ntwo", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();
    window.host.setCursor(4, 0); // "one" and its paragraph end
    C::setHighlightColor(QColor(Qt::yellow));
    EXPECT_EQ(formatAt(text, 2).background().color(), QColor(Qt::yellow));
    // Qt keeps the format of the paragraph end at position 3 as the character format of the
    // paragraph that follows it, hence the look at the block starting at 4.
    EXPECT_FALSE(text->findBlock(4).charFormat().hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_FALSE(formatAt(text, 4).hasProperty(QTextFormat::BackgroundBrush));

    // Only paragraph ends: nothing changes, nothing counts.
    const qint64 count = window.host.changeCount;
    // Selects position 3 alone, which is the paragraph end between "one" and "two".
    window.host.setCursor(4, 3);
    C::setHighlightColor(QColor(Qt::green));
    EXPECT_EQ(window.host.changeCount, count);

    window.host.setCursor(3, 0);
    // No colour means that the background property is removed, not that a transparent or white
    // brush is stored.
    C::setHighlightColor(std::nullopt);
    EXPECT_FALSE(formatAt(text, 2).hasProperty(QTextFormat::BackgroundBrush));
}

TEST(CharacterCommands, FaceOfTheFamilyOrNothing)
{
    installFontSubstitutions();
    EditorWindow window(textOfRuns({{"face", fontFormat(helvetica, 14)}}));
    QTextDocument* text = window.text();
    window.host.setCursor(4, 0);
    const QString before = text->toHtml();
    const qint64 count = window.host.changeCount;
    // An unknown face has to leave both the text and the count of changes alone. Comparing the
    // whole HTML also catches a change to a property that the test does not name.
    C::setFontVariant(QStringLiteral("No Such Face"));
    EXPECT_EQ(text->toHtml(), before);
    EXPECT_EQ(window.host.changeCount, count);

    C::setFontVariant(QStringLiteral("Bold Italic"));
    const QTextCharFormat format = formatAt(text, 1);
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(format.fontItalic());
    // The face brings only weight and slant. The size of 14 and the family name must come through
    // unchanged, and the name must not turn into that of a substitute font.
    EXPECT_EQ(format.fontPointSize(), 14);
    EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{helvetica});
}

TEST(CharacterCommands, SuperscriptAndSubscriptKeepTheSize)
{
    EditorWindow window(textOfRuns({{"x2", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();
    window.host.setCursor(2, 1);
    // The steps build on each other: subscript is pressed while superscript is on and must replace
    // it, and a second press of subscript returns to the normal line.
    const std::vector<std::pair<std::function<void()>, QTextCharFormat::VerticalAlignment>> steps = {
        {[] { C::toggleSuperscript(); }, QTextCharFormat::AlignSuperScript},
        {[] { C::toggleSubscript(); }, QTextCharFormat::AlignSubScript},
        {[] { C::toggleSubscript(); }, QTextCharFormat::AlignNormal},
    };
    for (const auto& [step, expected] : steps) {
        step();
        EXPECT_EQ(formatAt(text, 1).verticalAlignment(), expected);
        EXPECT_EQ(formatAt(text, 1).fontPointSize(), 12);
        // Only "2" is selected, so "x" must keep its normal position at every step.
        EXPECT_EQ(formatAt(text, 0).verticalAlignment(), QTextCharFormat::AlignNormal);
    }
}

TEST(CharacterCommands, AlignmentAtACaretTakesTheWholeParagraph)
{
    EditorWindow window(textOfRuns({{"first\nsecond words\nthird", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();
    // "first" covers 0 to 4, "second words" 6 to 17, and "third" starts at 19. Caret 9 is thus
    // inside the second paragraph.
    window.host.setCursor(9);
    C::setAlignment(Qt::AlignHCenter);
    EXPECT_EQ(text->findBlock(0).blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(text->findBlock(9).blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(text->lastBlock().blockFormat().alignment(), Qt::AlignLeft);

    // A selection ending at the start of a paragraph does not touch it.
    window.host.setCursor(19, 2);
    // The anchor at 2 is in the middle of "first", yet that paragraph is aligned as a whole. The
    // caret at 19 is the very start of "third", which therefore stays left.
    C::setAlignment(Qt::AlignRight);
    EXPECT_EQ(text->findBlock(0).blockFormat().alignment(), Qt::AlignRight);
    EXPECT_EQ(text->findBlock(9).blockFormat().alignment(), Qt::AlignRight);
    EXPECT_EQ(text->lastBlock().blockFormat().alignment(), Qt::AlignLeft);
}

TEST(CharacterCommands, ConvertToFamilyKeepsWeightSlantAndSize)
{
    // Qt needs an application object before fonts can be used, and no EditorWindow is made here.
    ensureApp();
    QFont boldOblique(QStringLiteral("DejaVu Sans"));
    boldOblique.setPointSizeF(14);
    boldOblique.setWeight(QFont::Bold);
    boldOblique.setItalic(true);

    const QFont liberation = C::convertToFamily(QStringLiteral("Liberation Sans"), boldOblique);
    EXPECT_EQ(liberation.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(liberation.weight(), QFont::Bold);
    EXPECT_TRUE(liberation.italic());
    EXPECT_EQ(liberation.pointSizeF(), 14);

    // The family is taken even where weight and slant do not carry over: the result is regular and
    // upright, and the size alone is kept.
    const QFont math = C::convertToFamily(QStringLiteral("DejaVu Math TeX Gyre"), boldOblique);
    EXPECT_EQ(math.family(), QStringLiteral("DejaVu Math TeX Gyre"));
    EXPECT_EQ(math.weight(), QFont::Normal);
    EXPECT_FALSE(math.italic());
    EXPECT_EQ(math.pointSizeF(), 14);

    // An unknown family gives back the font as it came in, so the checks above can pass only where
    // the two named families are available.
    EXPECT_EQ(C::convertToFamily(QStringLiteral("No Such Family Here"), boldOblique), boldOblique);
}

} // namespace
} // namespace tarno::test
