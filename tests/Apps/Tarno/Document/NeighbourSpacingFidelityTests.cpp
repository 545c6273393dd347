// A DOCX file's contextual and automatic spacing, opened, edited and saved
// as DOCX and ODT: the saved file says what the original said.

#include "Document/TarnoDocument.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterEdit;

constexpr std::string_view styles =
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/>)"
    R"(<w:basedOn w:val="Normal"/><w:pPr><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>)";

Bytes spacedFile()
{
    return suitefidelity::wordPackage(
        R"(<w:p><w:pPr><w:pStyle w:val="ListParagraph"/></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:spacing w:before="100" w:beforeAutospacing="1" w:after="60" )"
        R"(w:afterAutospacing="1"/></w:pPr><w:r><w:t>Auto</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>Plain</w:t></w:r></w:p>)",
        styles);
}

TEST(NeighbourSpacingFidelity, ADocxSaveKeepsContextualAndAutomaticSpacingAsStated)
{
    TarnoDocument opened = open(spacedFile(), ContentType::docx());
    TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::docx()), ContentType::docx());
    ASSERT_TRUE(reopened.richDocument);
    const std::vector<Paragraph> paragraphs = reopened.richDocument->paragraphs();
    ASSERT_EQ(paragraphs.size(), 3u);
    EXPECT_TRUE(paragraphs[0].style.contextualSpacing);
    EXPECT_FALSE(paragraphs[0].style.autoSpacingBefore);
    const ParagraphStyle& automatic = paragraphs[1].style;
    EXPECT_FALSE(automatic.contextualSpacing);
    EXPECT_TRUE(automatic.autoSpacingBefore);
    EXPECT_TRUE(automatic.autoSpacingAfter);
    // The values the file states beside, not the 14 points shown.
    EXPECT_DOUBLE_EQ(automatic.spacingBefore, 5);
    EXPECT_DOUBLE_EQ(automatic.spacingAfter, 3);
    EXPECT_FALSE(paragraphs[2].style.contextualSpacing || paragraphs[2].style.autoSpacingBefore);
}

TEST(NeighbourSpacingFidelity, SpaceSetByHandReplacesTheAutomaticSpace)
{
    TarnoDocument opened = open(spacedFile(), ContentType::docx());
    QTextBlock block = opened.attributedText->findBlockByNumber(1);
    ASSERT_EQ(block.text(), QStringLiteral("Auto"));
    QTextBlockFormat format = block.blockFormat();
    format.setTopMargin(6);
    QTextCursor(block).setBlockFormat(format);
    TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::docx()), ContentType::docx());
    const ParagraphStyle& style = reopened.richDocument->paragraphs().at(1).style;
    EXPECT_FALSE(style.autoSpacingBefore);
    EXPECT_DOUBLE_EQ(style.spacingBefore, 6);
    EXPECT_TRUE(style.autoSpacingAfter);
}

TEST(NeighbourSpacingFidelity, AnOdtSaveKeepsContextualSpacingAndTheAutomaticSpaceAsMargins)
{
    TarnoDocument opened = open(spacedFile(), ContentType::docx());
    TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::odt()), ContentType::odt());
    ASSERT_TRUE(reopened.richDocument);
    const std::vector<Paragraph> paragraphs = reopened.richDocument->paragraphs();
    ASSERT_EQ(paragraphs.size(), 3u);
    EXPECT_TRUE(paragraphs[0].style.contextualSpacing);
    EXPECT_FALSE(paragraphs[1].style.contextualSpacing);
    EXPECT_DOUBLE_EQ(paragraphs[1].style.spacingBefore, autoSpacingPoints);
    EXPECT_DOUBLE_EQ(paragraphs[1].style.spacingAfter, autoSpacingPoints);
    EXPECT_FALSE(paragraphs[2].style.contextualSpacing);
}

// Whether the spaces between paragraphs overlap or add up comes back as the
// file had it, also when the saved file needs settings of its own.
TEST(NeighbourSpacingFidelity, ADocxSaveKeepsWhetherTheSpacesBetweenParagraphsOverlap)
{
    struct Case
    {
        const char* settings;
        bool oddEvenHeaders;
        bool overlap;
    };
    for (const Case& c :
         {Case{R"(<w:zoom w:percent="100"/>)", false, true}, Case{"", false, false}, Case{"", true, false},
          Case{"<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>", false, false}}) {
        SCOPED_TRACE(std::string(c.settings) + (c.oddEvenHeaders ? " odd and even" : ""));
        TarnoDocument opened =
            open(suitefidelity::wordPackage("<w:p><w:r><w:t>One</w:t></w:r></w:p>", styles, {}, c.settings),
                 ContentType::docx());
        ASSERT_TRUE(opened.richDocument);
        EXPECT_EQ(opened.richDocument->largerSpacingBetweenParagraphs, c.overlap);
        opened.oddEvenHeaders = c.oddEvenHeaders;
        TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::docx()), ContentType::docx());
        ASSERT_TRUE(reopened.richDocument);
        EXPECT_EQ(reopened.richDocument->largerSpacingBetweenParagraphs, c.overlap);
        EXPECT_EQ(reopened.richDocument->oddEvenHeaders, c.oddEvenHeaders);
    }
}

} // namespace
} // namespace tarno
