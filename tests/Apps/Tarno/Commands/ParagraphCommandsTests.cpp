/*
 * Runs paragraph commands in an editor window and reads the results back from the document's block
 * and character formats. A test places the caret or a selection through the window's host, calls a
 * command that takes no editor argument, and finds the affected paragraph again by character
 * position. The tests share one three-paragraph text and aim at its middle paragraph, which leaves
 * neighbours to compare with. Some also check the host's change count and the undo stack.
 */
#include "CommandTestSupport.h"
#include "Commands/ParagraphCommands.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// The paragraphs start at 0, 16 and 32: "first paragraph" fills 0 to 14 with its break at 15, and
// "second one here" fills 16 to 30 with its break at 31. Positions 17, 20 and 23 to 26 below thus
// all lie in the second one, and changing this text shifts them.
const QString threeParagraphs = QStringLiteral("first paragraph\nsecond one here\nthird");

TEST(ParagraphCommands, SettersChangeWholeParagraphsInOneUndo)
{
    EditorWindow window(textOfRuns({{threeParagraphs, fontFormat(QStringLiteral("Helvetica"), 12)}}));
    QTextDocument* text = window.text();
    QTextCursor fixed(text);
    fixed.setPosition(17);
    // Fixed line height and a hanging first line (margin 10, indent -10, so it starts at 0) give
    // the setters old values to replace or adjust.
    QTextBlockFormat start = fixed.blockFormat();
    start.setLineHeight(20, QTextBlockFormat::FixedHeight);
    start.setLeftMargin(10);
    start.setTextIndent(-10);
    fixed.setBlockFormat(start);

    struct Case
    {
        const char* name;
        std::function<void()> run;
        std::function<void(const QTextBlockFormat&)> check;
    };
    const std::vector<Case> cases = {
        {"line spacing 2 clears fixed spacing", [] { C::setLineSpacing(2); },
         [](const QTextBlockFormat& f) {
             // The type must change along with the value, because 200 under FixedHeight would be a
             // height and not a percentage.
             EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight);
             EXPECT_EQ(f.lineHeight(), 200);
         }},
        {"left indent moves the first line", [] { C::setIndentLeft(18); },
         [](const QTextBlockFormat& f) {
             EXPECT_EQ(f.leftMargin(), 18);
             // An indent left at -10 would start the first line at 18 - 10 = 8; with 0 it starts
             // at 18, level with the other lines.
             EXPECT_EQ(f.textIndent(), 0);
         }},
        {"first line from the margin", [] { C::setFirstLineIndent(30); },
         [](const QTextBlockFormat& f) {
             EXPECT_EQ(f.leftMargin(), 10);
             // The command's 30 counts from the page margin while textIndent counts from the
             // paragraph's left margin, so 30 - 10 = 20 is stored.
             EXPECT_EQ(f.textIndent(), 20);
         }},
        {"right indent", [] { C::setIndentRight(36); },
         [](const QTextBlockFormat& f) { EXPECT_EQ(f.rightMargin(), 36); }},
        {"spacing before", [] { C::setSpacingBefore(14); },
         [](const QTextBlockFormat& f) { EXPECT_EQ(f.topMargin(), 14); }},
        {"spacing after", [] { C::setSpacingAfter(9); },
         [](const QTextBlockFormat& f) { EXPECT_EQ(f.bottomMargin(), 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the stacks emptied here, one undo must use up the whole history, which proves the
        // command made a single step.
        text->clearUndoRedoStacks();
        const QString before = text->toHtml();
        window.host.setCursor(26, 23); // three letters inside the second paragraph
        const qint64 count = window.host.changeCount;
        c.run();
        EXPECT_EQ(window.host.changeCount, count + 1);
        c.check(text->findBlock(17).blockFormat());
        // The outer paragraphs began with equal formats, so a change that reached just one of them
        // would show here.
        EXPECT_EQ(text->findBlock(0).blockFormat(), text->lastBlock().blockFormat());
        // This also puts back the starting format that the next case's expected numbers depend on.
        text->undo();
        EXPECT_EQ(text->toHtml(), before);
        EXPECT_FALSE(text->isUndoAvailable());
    }
}

TEST(ParagraphCommands, RightIndentReadsNegativeInTheSelectionState)
{
    EditorWindow window(textOfRuns({{threeParagraphs, fontFormat(QStringLiteral("Helvetica"), 12)}}));
    window.host.setCursor(20);
    C::setIndentRight(36);
    EditorHost::turns(2);
    // The block format holds the right indent as a positive 36, but the selection state reports it
    // as a distance inward from the right edge, hence the minus sign.
    EXPECT_EQ(window.host.state.indentRight(), -36);
}

TEST(ParagraphCommands, BordersNameTheirSidesAndClearTheOthers)
{
    EditorWindow window(textOfRuns({{threeParagraphs, fontFormat(QStringLiteral("Helvetica"), 12)}}));
    QTextDocument* text = window.text();
    window.host.setCursor(20);
    // Looks the block up afresh on each call and lists the sides as top, left, bottom, right, so
    // index 0 is the top border.
    const auto sides = [&] {
        const QTextBlock block = text->findBlock(20);
        return std::vector<std::optional<QString>>{paragraphString(block, TextKeys::tarnoTopBorder),
                                                   paragraphString(block, TextKeys::tarnoLeftBorder),
                                                   paragraphString(block, TextKeys::tarnoBottomBorder),
                                                   paragraphString(block, TextKeys::tarnoRightBorder)};
    };
    // A border is stored as its colour in hex, a colon and a scaled width: 1 becomes 8.
    const QString red = QStringLiteral("FF0000:8");

    C::setParagraphBorder(Qt::red, 1, QStringLiteral("all"));
    EXPECT_EQ(sides(), (std::vector<std::optional<QString>>{red, red, red, red}));
    EXPECT_FALSE(paragraphString(text->begin(), TextKeys::tarnoTopBorder));

    // Naming one side replaces the whole set, so the three other borders from "all" must go.
    C::setParagraphBorder(Qt::red, 1, QStringLiteral("bottom"));
    EXPECT_EQ(sides(), (std::vector<std::optional<QString>>{std::nullopt, std::nullopt, red, std::nullopt}));
    EXPECT_EQ(stringValue(text->findBlock(20).blockFormat(), TextKeys::tarnoBottomBorder), red);

    // A width this small would scale to 0.08, and it is stored as 1 so that the border does not
    // vanish.
    C::setParagraphBorder(Qt::blue, 0.01, QStringLiteral("topBottom"));
    EXPECT_EQ(sides()[0], QStringLiteral("0000FF:1"));

    const qint64 count = window.host.changeCount;
    // An unknown side name must leave the borders as they are and must not count as a change.
    C::setParagraphBorder(Qt::red, 1, QStringLiteral("diagonal"));
    EXPECT_EQ(sides()[0], QStringLiteral("0000FF:1"));
    EXPECT_EQ(window.host.changeCount, count);

    C::setParagraphShading(QColor(0xEE, 0xEE, 0xEE));
    C::removeParagraphBorder();
    // Four default optionals are four empty values, so no side may be left, while the shading set
    // just before stays.
    EXPECT_EQ(sides(), std::vector<std::optional<QString>>(4));
    EXPECT_EQ(paragraphString(text->findBlock(20), TextKeys::tarnoParagraphBg), QStringLiteral("EEEEEE"));
}

TEST(ParagraphCommands, ShadingWithoutColourAlsoRemovesCharacterBackground)
{
    QTextCharFormat highlighted = fontFormat(QStringLiteral("Helvetica"), 12);
    highlighted.setBackground(Qt::yellow);
    EditorWindow window(textOfRuns({{threeParagraphs, highlighted}}));
    QTextDocument* text = window.text();
    window.host.setCursor(20);
    C::setParagraphShading(QColor(Qt::green));
    EXPECT_EQ(stringValue(text->findBlock(20).blockFormat(), TextKeys::tarnoParagraphBg),
              QStringLiteral("00FF00"));

    // No colour means removal, and it reaches the characters too: the yellow goes at 20 but stays
    // at 2, in the first paragraph.
    C::setParagraphShading(std::nullopt);
    const QTextBlock block = text->findBlock(20);
    EXPECT_FALSE(paragraphString(block, TextKeys::tarnoParagraphBg));
    EXPECT_FALSE(hasValue(block.blockFormat(), TextKeys::tarnoParagraphBg));
    EXPECT_FALSE(formatAt(text, 20).hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_TRUE(formatAt(text, 2).hasProperty(QTextFormat::BackgroundBrush));
}

} // namespace
} // namespace tarno::test
