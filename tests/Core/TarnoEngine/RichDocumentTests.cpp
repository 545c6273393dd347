/*
 * Checks the document model on its own, with no file format involved: the values a fresh style,
 * cell and document start with, the text of the engine's attribute keys, the way blocks are
 * flattened to paragraphs, and the merging of character styles. Two small helpers build a one-run
 * paragraph and take its text out again, so that the tests of order compare plain strings. The
 * tests share no state and can run in any order.
 */
#include "TarnoEngine/EngineAttributeKeys.h"
#include "TarnoEngine/RichDocument.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

// The last pair of braces is the paragraph's style, left at its defaults.
Paragraph textParagraph(const std::string& text)
{
    return Paragraph{{TextRun{text, {}}}, {}};
}

// Throws, and so fails the calling test, when the paragraph has no runs (at) or when its first run
// is not a TextRun (std::get).
std::string firstText(const Paragraph& paragraph)
{
    return std::get<TextRun>(paragraph.runs.at(0)).text;
}

TEST(RichDocumentTest, DefaultsOfTheModel)
{
    const ParagraphStyle style;
    EXPECT_EQ(style.alignment, ParagraphStyle::TextAlignment::left);
    EXPECT_FALSE(style.headingLevel);
    EXPECT_FALSE(style.listType);
    EXPECT_EQ(style.listLevel, 0);
    EXPECT_EQ(style.spacingBefore, 0);
    EXPECT_EQ(style.spacingAfter, 8.0);
    EXPECT_EQ(style.lineSpacing, 1.15);
    EXPECT_EQ(style.indent, 0);
    EXPECT_EQ(style.indentRight, 0);
    EXPECT_EQ(style.firstLineIndent, 0);
    EXPECT_FALSE(style.isPageBreakBefore);
    // False here means that no value is set. A field holding an empty string would count as set
    // and fail.
    for (const auto* colour : {&style.topBorderColor, &style.leftBorderColor, &style.bottomBorderColor,
                               &style.backgroundColor, &style.codeLanguage})
        EXPECT_FALSE(*colour);
    EXPECT_FALSE(style.topBorderSize || style.leftBorderSize || style.bottomBorderSize);

    const CharacterStyle empty;
    EXPECT_FALSE(empty.fontName || empty.fontSize || empty.color || empty.highlightColor ||
                 empty.hyperlinkURL);
    EXPECT_FALSE(empty.isBold || empty.isItalic || empty.isUnderline || empty.isStrikethrough ||
                 empty.isSuperscript || empty.isSubscript);

    EXPECT_EQ(TableCell{}.columnSpan, 1);
    EXPECT_FALSE(TableCell{}.width || TableCell{}.verticalMerge || TableCell{}.backgroundColor);

    const RichDocument document;
    EXPECT_TRUE(document.blocks.empty());
    EXPECT_FALSE(document.imageStore);
    EXPECT_TRUE(document.headerBlocks.empty() && document.footerBlocks.empty());
    EXPECT_TRUE(document.footnotes.empty() && document.comments.empty());

    // A bullet is the one list type here that must not count as numbered; letters and roman
    // numerals count just as digits do.
    EXPECT_FALSE(isNumbered(ParagraphStyle::ListType::bullet));
    for (const auto type : {ParagraphStyle::ListType::numbered, ParagraphStyle::ListType::lowerAlpha,
                            ParagraphStyle::ListType::upperAlpha, ParagraphStyle::ListType::lowerRoman,
                            ParagraphStyle::ListType::upperRoman})
        EXPECT_TRUE(isNumbered(type));

    // Paragraph border sizes are in eighths of a point, as in w:sz, so 4 is a half-point line and
    // 16 a 2-point one.
    EXPECT_EQ(defaultTopBorderSize, 4);
    EXPECT_EQ(defaultBottomBorderSize, 4);
    EXPECT_EQ(defaultLeftBorderSize, 16);
}

// The text of these keys equals their identifiers. Changing one without the other fails here.
TEST(RichDocumentTest, EngineKeysAreTheirOwnNames)
{
    namespace keys = EngineAttributeKeys;
    EXPECT_EQ(keys::tarnoParagraphBg, "tarnoParagraphBg");
    EXPECT_EQ(keys::tarnoTopBorder, "tarnoTopBorder");
    EXPECT_EQ(keys::tarnoLeftBorder, "tarnoLeftBorder");
    EXPECT_EQ(keys::tarnoBottomBorder, "tarnoBottomBorder");
    EXPECT_EQ(keys::tarnoListType, "tarnoListType");
    EXPECT_EQ(keys::tarnoCodeLanguage, "tarnoCodeLanguage");
    EXPECT_EQ(keys::tarnoTaskListState, "tarnoTaskListState");
    EXPECT_EQ(keys::tarnoBlockquoteLevel, "tarnoBlockquoteLevel");
}

TEST(RichDocumentTest, ParagraphsSkipTablesAndKeepOrder)
{
    EXPECT_TRUE(RichDocument::fromParagraphs({}).blocks.empty());
    EXPECT_TRUE(RichDocument::fromParagraphs({}).paragraphs().empty());

    DocumentMetadata metadata;
    metadata.title = "Title";
    const auto fromParagraphs =
        RichDocument::fromParagraphs({textParagraph("A"), textParagraph("B")}, metadata);
    // An assertion rather than an expectation, because the next line indexes blocks[1].
    ASSERT_EQ(fromParagraphs.blocks.size(), 2u);
    EXPECT_EQ(firstText(std::get<Paragraph>(fromParagraphs.blocks[1])), "B");
    EXPECT_EQ(fromParagraphs.metadata.title, "Title");
    EXPECT_FALSE(fromParagraphs.imageStore);

    DocTable table;
    TableCell cell;
    // The cell needs text of its own: with an empty table, the count of 2 below would hold even if
    // paragraphs() went into cells.
    cell.paragraphs.push_back(textParagraph("in cell"));
    table.rows.push_back(TableRow{{cell}});
    const RichDocument document({textParagraph("A"), table, textParagraph("B")});
    const auto paragraphs = document.paragraphs();
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(firstText(paragraphs[0]), "A");
    EXPECT_EQ(firstText(paragraphs[1]), "B");
}

// Values that are unset in the style merged into are taken from the other one, while flags are
// combined: own leaves bold and subscript off, yet the result has both from base.
TEST(RichDocumentTest, MergingKeepsOwnValuesAndNeverClearsFlags)
{
    CharacterStyle base;
    base.fontName = "Base Font";
    base.fontSize = 12;
    base.isBold = true;
    base.isSubscript = true;
    base.color = "FF0000";
    base.highlightColor = "FFFF00";
    base.hyperlinkURL = "https://base.example";

    CharacterStyle own;
    own.isItalic = true;
    own.color = "00FF00";
    own.hyperlinkURL = "https://own.example";

    const CharacterStyle merged = own.merging(base);
    EXPECT_EQ(merged.fontName, "Base Font");
    EXPECT_EQ(merged.fontSize, 12);
    EXPECT_EQ(merged.color, "00FF00");
    EXPECT_EQ(merged.highlightColor, "FFFF00");
    EXPECT_EQ(merged.hyperlinkURL, "https://own.example");
    EXPECT_TRUE(merged.isBold);
    EXPECT_TRUE(merged.isItalic);
    EXPECT_TRUE(merged.isSubscript);
    // Flags that are off on both sides must stay off.
    EXPECT_FALSE(merged.isUnderline || merged.isStrikethrough || merged.isSuperscript);

    // The direction matters: the style merged into wins.
    const CharacterStyle reversed = base.merging(own);
    EXPECT_EQ(reversed.color, "FF0000");
    EXPECT_EQ(reversed.hyperlinkURL, "https://base.example");
    // Flags come out the same in either direction, unlike the colour and the link.
    EXPECT_TRUE(reversed.isBold && reversed.isItalic);

    // An empty style changes nothing, whichever side of the merge it is on.
    EXPECT_EQ(CharacterStyle{}.merging(base), base);
    EXPECT_EQ(base.merging(CharacterStyle{}), base);
}

} // namespace
} // namespace tarno
