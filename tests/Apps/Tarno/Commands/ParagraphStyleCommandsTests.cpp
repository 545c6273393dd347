/*
 * Applies named paragraph styles and clears formatting in an editor window, then checks the
 * character formats of the text and the block formats of its paragraphs. A style writes to both:
 * font, colour and style name go to the characters, margins and spacing to the block, and a
 * callout's decoration can be read from either. Commands act on the caret or selection set through
 * the window's host, so that has to be placed first. Positions are plain character offsets, with
 * each paragraph break counting as one.
 */
#include "CommandTestSupport.h"
#include "Commands/ParagraphStyleCommands.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

const QString helvetica = QStringLiteral("Helvetica");
const QColor secondary(0x80, 0x80, 0x80);

QTextBlock blockAt(QTextDocument* text, int position)
{
    return text->findBlock(position);
}

// Applies two styles in a row, because what Body resets and what it leaves alone only shows on
// text that another style has already changed.
TEST(ParagraphStyleCommands, QuoteKeepsTheRunsFamilyAndBodyKeepsItsColour)
{
    installFontSubstitutions();
    EditorWindow window(textOfRuns({{"quoted words", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();
    window.host.setCursor(3);

    C::applyParagraphStyle(QStringLiteral("Quote"));
    QTextCharFormat run = formatAt(text, 1);
    // Quote changes size, slant and colour but names no family of its own here, so the run's
    // Helvetica has to survive.
    EXPECT_EQ(run.fontFamilies().toStringList(), QStringList{helvetica});
    EXPECT_TRUE(run.fontItalic());
    EXPECT_EQ(run.fontPointSize(), 13);
    EXPECT_EQ(run.foreground().color(), secondary);
    EXPECT_EQ(stringValue(run, TextKeys::paragraphStyleName), QStringLiteral("Quote"));
    QTextBlockFormat block = blockAt(text, 0).blockFormat();
    EXPECT_EQ(block.leftMargin(), 24);
    EXPECT_EQ(block.textIndent(), 0);
    EXPECT_EQ(block.rightMargin(), 24);
    EXPECT_EQ(block.lineHeight(), 150);
    EXPECT_FALSE(paragraphString(blockAt(text, 0), TextKeys::tarnoLeftBorder));

    C::applyParagraphStyle(QStringLiteral("Body"));
    // Formats are value copies, so both are read again; the old ones would still show Quote.
    run = formatAt(text, 1);
    block = blockAt(text, 0).blockFormat();
    EXPECT_EQ(block.leftMargin(), 0);
    EXPECT_EQ(block.rightMargin(), 0);
    EXPECT_EQ(block.bottomMargin(), 8);
    EXPECT_EQ(run.fontPointSize(), 12);
    // Body resets size and margins but not colour, so the grey that Quote applied remains.
    EXPECT_EQ(run.foreground().color(), secondary);
    EXPECT_EQ(stringValue(run, TextKeys::paragraphStyleName), QStringLiteral("Body"));
}

TEST(ParagraphStyleCommands, CalloutDecoratesAndAHeadingTakesItAway)
{
    EditorWindow window(textOfRuns({{"note this", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();
    window.host.setCursor(2);

    C::applyParagraphStyle(QStringLiteral("Callout: Info"));
    const QTextBlock block = blockAt(text, 0);
    EXPECT_EQ(paragraphString(block, TextKeys::tarnoParagraphBg), QStringLiteral("E8F0FE"));
    EXPECT_EQ(paragraphString(block, TextKeys::tarnoLeftBorder), QStringLiteral("4285F4:3"));
    // The layout draws from the block format.
    EXPECT_EQ(stringValue(block.blockFormat(), TextKeys::tarnoParagraphBg), QStringLiteral("E8F0FE"));
    EXPECT_EQ(block.blockFormat().leftMargin(), 16);
    EXPECT_EQ(block.blockFormat().rightMargin(), 12);
    // The cursor reports the format of the character before it, which shows that the text carries
    // the shading as well as the block.
    EXPECT_EQ(stringValue(window.host.item()->textCursor().charFormat(), TextKeys::tarnoParagraphBg),
              QStringLiteral("E8F0FE"));

    C::applyParagraphStyle(QStringLiteral("Heading 2"));
    const QTextBlock heading = blockAt(text, 0);
    EXPECT_FALSE(paragraphString(heading, TextKeys::tarnoParagraphBg));
    EXPECT_FALSE(paragraphString(heading, TextKeys::tarnoLeftBorder));
    // The property itself must be gone from the block format, or the layout would go on drawing
    // the border beside a heading.
    EXPECT_FALSE(hasValue(heading.blockFormat(), TextKeys::tarnoLeftBorder));
    EXPECT_EQ(formatAt(text, 1).fontPointSize(), 18);
    EXPECT_EQ(formatAt(text, 1).fontWeight(), QFont::Bold);
}

// The paragraphs start at 0, 8, 19 and 28. A selection from 4 to 21 begins and ends inside a
// paragraph, yet the first three are to be styled whole.
TEST(ParagraphStyleCommands, TouchedParagraphsAreStyledWholeInOneUndo)
{
    EditorWindow window(textOfRuns({{"one two\nthree four\nfive six\nseven", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();
    text->clearUndoRedoStacks();
    const QString before = text->toHtml();
    const qint64 count = window.host.changeCount;
    window.host.setCursor(21, 4); // "two" to "five"

    C::applyParagraphStyle(QStringLiteral("Title"));
    EXPECT_EQ(window.host.changeCount, count + 1);
    // Offset 0 lies before the selection, in the first paragraph, so it proves that styling
    // reaches back to the paragraph's start.
    for (const int position : {0, 9, 19}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(formatAt(text, position).fontPointSize(), 28);
        EXPECT_EQ(blockAt(text, position).blockFormat().bottomMargin(), 12);
    }
    // Offset 28 is the first letter of "seven", the paragraph just past the selection, which must
    // keep its size and gain no style name.
    EXPECT_EQ(formatAt(text, 28).fontPointSize(), 12);
    EXPECT_FALSE(stringValue(formatAt(text, 28), TextKeys::paragraphStyleName));

    text->undo();
    EXPECT_EQ(text->toHtml(), before);
    // The stack was cleared before the command, so nothing left after one undo means that all
    // three paragraphs were styled in one step.
    EXPECT_FALSE(text->isUndoAvailable());
}

TEST(ParagraphStyleCommands, EmptyLastParagraphTypesInTheStyleAndCellsStayInTheirTable)
{
    EditorWindow window(textOfRuns({{"body\n", fontFormat(helvetica, 12)}}));
    QTextDocument* text = window.text();
    // "body" fills 0 to 3 and its break is 4, so 5 is the empty last paragraph. It has no
    // characters to restyle, and the style can only show in what is typed next.
    window.host.setCursor(5);
    C::applyParagraphStyle(QStringLiteral("Heading 1"));
    QTest::keyClicks(window.host.view.get(), QStringLiteral("H"));
    EXPECT_EQ(formatAt(text, 5).fontPointSize(), 22);
    EXPECT_EQ(stringValue(formatAt(text, 5), TextKeys::paragraphStyleName), QStringLiteral("Heading 1"));
    EXPECT_EQ(formatAt(text, 0).fontPointSize(), 12);

    QTextCursor cursor(text);
    cursor.movePosition(QTextCursor::End);
    QTextTable* table = cursor.insertTable(1, 2);
    // The cell is empty too. The same position is used again after the command, which works
    // because styling adds no characters.
    const int cell = table->cellAt(0, 1).firstPosition();
    window.host.setCursor(cell);
    C::applyParagraphStyle(QStringLiteral("Quote"));
    QTextCursor inCell(text);
    inCell.setPosition(cell);
    // The styled paragraph must still belong to the same table object, not to a block moved or
    // recreated outside it.
    EXPECT_EQ(inCell.currentTable(), table);
    EXPECT_EQ(inCell.blockFormat().leftMargin(), 24);
}

TEST(ParagraphStyleCommands, ClearFormattingNeedsASelectionAndKeepsTheParagraph)
{
    QTextCharFormat fancy = fontFormat(helvetica, 20, true);
    fancy.setForeground(Qt::red);
    fancy.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    setValue(fancy, TextKeys::paragraphStyleName, QStringLiteral("Title"));
    EditorWindow window(textOfRuns({{"fancy text", fancy}}));
    QTextDocument* text = window.text();
    QTextCursor(text).mergeBlockFormat([] {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        return centred;
    }());
    // Taken after the centring, so the comparison below covers the alignment as well.
    const QString before = text->toHtml();

    window.host.setCursor(3);
    const qint64 count = window.host.changeCount;
    // With a bare caret there is nothing to clear, so neither the text nor the change count may
    // move.
    C::clearFormatting();
    EXPECT_EQ(text->toHtml(), before);
    EXPECT_EQ(window.host.changeCount, count);

    // Selects "fancy", offsets 0 to 4. Offset 1 is then checked as cleared and offset 7, in
    // "text", as untouched.
    window.host.setCursor(5, 0);
    C::clearFormatting();
    const QTextCharFormat cleared = formatAt(text, 1);
    EXPECT_EQ(cleared.fontFamilies().toStringList(), QStringList{systemFontFamily()});
    EXPECT_EQ(cleared.fontPointSize(), 12);
    EXPECT_EQ(cleared.fontWeight(), QFont::Normal);
    // The colour is removed rather than set to black, so the text falls back to the default
    // foreground.
    EXPECT_FALSE(cleared.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(cleared.underlineStyle(), QTextCharFormat::NoUnderline);
    EXPECT_FALSE(stringValue(cleared, TextKeys::paragraphStyleName));
    EXPECT_EQ(formatAt(text, 7).fontPointSize(), 20);
    // Alignment belongs to the paragraph, so clearing characters leaves it centred.
    EXPECT_EQ(text->begin().blockFormat().alignment(), Qt::AlignHCenter);
}

} // namespace
} // namespace tarno::test
