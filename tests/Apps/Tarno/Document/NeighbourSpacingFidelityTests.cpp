// A DOCX file's contextual and automatic spacing, opened, edited and saved
// as DOCX, ODT and RTF: the saved file says what the original said, or,
// where its format has no word for it, the space the original shows.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/NeighbourSpacing.h"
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

// Paragraphs with 14 points before and after, in a file whose settings
// let the spaces between paragraphs overlap (or, `addUp`, turn that off).
Bytes overlappingFile(int paragraphs, bool addUp = false)
{
    std::string body;
    for (int k = 1; k <= paragraphs; ++k)
        body += R"(<w:p><w:pPr><w:spacing w:before="280" w:after="280"/></w:pPr><w:r><w:t>Line )" +
                std::to_string(k) + "</w:t></w:r></w:p>";
    return suitefidelity::wordPackage(body, styles, {},
                                      addUp ? "<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>"
                                            : R"(<w:zoom w:percent="100"/>)");
}

TEST(NeighbourSpacingFidelity, AnOdtSaveKeepsWhetherTheSpacesBetweenParagraphsOverlap)
{
    for (const bool addUp : {false, true}) {
        SCOPED_TRACE(addUp ? "adding up" : "overlapping");
        TarnoDocument opened = open(overlappingFile(2, addUp), ContentType::docx());
        TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::odt()), ContentType::odt());
        ASSERT_TRUE(reopened.richDocument);
        EXPECT_EQ(reopened.richDocument->largerSpacingBetweenParagraphs, !addUp);
        // The second line shows only what its space outgrows the first's.
        EXPECT_DOUBLE_EQ(neighbourSpacing(reopened.attributedText->findBlockByNumber(1)).before,
                         addUp ? 14 : 0);
        // And so does the ODT file saved from it again.
        TarnoDocument again = open(savedAfterEdit(reopened, ContentType::odt()), ContentType::odt());
        EXPECT_EQ(again.richDocument->largerSpacingBetweenParagraphs, !addUp);
    }
}

// Paragraphs of a style with automatic space before and after, as web
// pages pasted into documents have: text, a table whose cells hold one and
// two of them, a list, and text again.
Bytes autoSpacedFile(int rows)
{
    const std::string styles =
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"x(<w:style w:type="paragraph" w:styleId="Web"><w:name w:val="Normal (Web)"/><w:basedOn w:val="Normal"/>)x"
        R"(<w:pPr><w:spacing w:before="100" w:beforeAutospacing="1" w:after="100" w:afterAutospacing="1"/>)"
        R"(</w:pPr></w:style>)";
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
        R"(<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    const auto web = [](const std::string& text, const std::string& more = {}) {
        return R"(<w:p><w:pPr><w:pStyle w:val="Web"/>)" + more + "</w:pPr><w:r><w:t>" + text +
               "</w:t></w:r></w:p>";
    };
    const std::string item = R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)";
    std::string body = web("Intro") + R"(<w:tbl><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/>)"
                                      "</w:tblGrid>";
    for (int row = 1; row <= rows; ++row) {
        const std::string n = std::to_string(row);
        body += "<w:tr><w:tc>" + web("A" + n) + (row == 1 ? web("A1 more") : std::string()) +
                "</w:tc><w:tc>" + web("B" + n) + "</w:tc></w:tr>";
    }
    body += "</w:tbl>" + web("One", item) + web("Two", item) + web("End");
    return suitefidelity::wordPackage(body, styles, numbering);
}

// Each paragraph's text with the space it shows above and below.
std::vector<std::tuple<QString, double, double>> shownSpacing(const TarnoDocument& document)
{
    std::vector<std::tuple<QString, double, double>> shown;
    for (QTextBlock block = document.attributedText->begin(); block.isValid(); block = block.next()) {
        const NeighbourSpacing spacing = neighbourSpacing(block);
        shown.emplace_back(block.text().section(QLatin1Char('\t'), -1), spacing.before, spacing.after);
    }
    return shown;
}

TEST(NeighbourSpacingFidelity, OdtAndRtfSavesGiveTheSpaceTheAutomaticSpacingShows)
{
    TarnoDocument opened = open(autoSpacedFile(1), ContentType::docx());
    const auto shown = shownSpacing(opened);
    // None at the start of the text and of a cell, at a cell's end, or
    // between the items.
    using Shown = std::tuple<QString, double, double>;
    const double space = autoSpacingPoints;
    for (const Shown& expected : {Shown{"Intro", 0, space}, Shown{"A1", 0, space}, Shown{"A1 more", space, 0},
                                  Shown{"B1", 0, 0}, Shown{"One", space, 0}, Shown{"Two", 0, space}}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end())
            << std::get<0>(expected).toStdString();
    }
    for (const ContentType& type : {ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument reopened = open(savedAfterEdit(opened, type), type);
        EXPECT_EQ(shownSpacing(reopened), shown);
    }
}

// A table of many such rows: the office suite lays the saves out on as many
// pages as the original, not on more with the automatic space around every
// cell's text.
TEST(NeighbourSpacingFidelity, TheOfficeSuiteLaysTheSavesOfAutomaticSpacingOutAsTheOriginal)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    const Bytes original = autoSpacedFile(20);
    TarnoDocument opened = open(original, ContentType::docx());
    suitefidelity::SuiteRun suite;
    suite.add("original.docx", original);
    suite.add("odt-save.odt", savedAfterEdit(opened, ContentType::odt()));
    suite.add("rtf-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const std::size_t pages = suitefidelity::suitePages(suite.convertedPath("original.docx")).size();
    if (pages == 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    for (const char* name : {"odt-save.odt", "rtf-save.rtf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(suitefidelity::suitePages(suite.convertedPath(name)).size(), pages);
    }
}

// The office suite reads an ODT save of such a file on as many pages as
// the original, not on more with every space between two lines doubled.
TEST(NeighbourSpacingFidelity, TheOfficeSuiteOverlapsTheSpacesOfAnOdtSaveAsTheOriginal)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    const Bytes original = overlappingFile(40);
    TarnoDocument opened = open(original, ContentType::docx());
    suitefidelity::SuiteRun suite;
    suite.add("original.docx", original);
    suite.add("odt-save.odt", savedAfterEdit(opened, ContentType::odt()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const std::size_t pages = suitefidelity::suitePages(suite.convertedPath("original.docx")).size();
    if (pages == 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(suitefidelity::suitePages(suite.convertedPath("odt-save.odt")).size(), pages);
}

// Stating how spaces meet must change nothing else: the suite sets the
// small capitals of such an ODT save at the size it sets the original's.
TEST(NeighbourSpacingFidelity, AnOdtSaveThatStatesHowSpacesMeetKeepsTheRestOfTheLayout)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice || !testing::findTool("pdftotext"))
        GTEST_SKIP() << "the office suite or poppler-utils is not installed";
    const Bytes original = suitefidelity::wordPackage(
        R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:smallCaps/>)"
        R"(<w:sz w:val="48"/></w:rPr><w:t>capitals</w:t></w:r></w:p>)",
        styles, {}, R"(<w:zoom w:percent="100"/>)");
    TarnoDocument opened = open(original, ContentType::docx());
    ASSERT_TRUE(opened.richDocument && opened.richDocument->largerSpacingBetweenParagraphs);
    suitefidelity::SuiteRun suite;
    suite.add("capitals-original.docx", original);
    suite.add("capitals-saved.odt", savedAfterEdit(opened, ContentType::odt()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto height = [&](const std::string& name) {
        for (const suitefidelity::PdfWord& word : suitefidelity::pdfWords(suite.convertedPath(name))) {
            if (word.text == QLatin1String("CAPITALS"))
                return word.bottom - word.top;
        }
        return 0.0;
    };
    const double shown = height("capitals-original.docx");
    ASSERT_GT(shown, 0);
    EXPECT_NEAR(height("capitals-saved.odt"), shown, 0.5);
}

// Saying that the spaces overlap must not say more: the office suite reads
// an ODT settings part that leaves an option out as a file from before the
// option existed, and sets lines without their fonts' leading. The save's
// lines are as tall as the original's, so a page holds as many.
TEST(NeighbourSpacingFidelity, AnOdtSaveOfOverlappingSpacesKeepsItsLinesAsTallAsTheOriginals)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    std::string body;
    for (int k = 1; k <= 80; ++k)
        body +=
            R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Carlito" w:hAnsi="Carlito"/><w:sz w:val="22"/></w:rPr>)"
            "<w:t>Line " +
            std::to_string(k) + "</w:t></w:r></w:p>";
    body += R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" )"
            R"(w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)";
    const Bytes original = suitefidelity::wordPackage(body, styles, {}, R"(<w:zoom w:percent="100"/>)");
    TarnoDocument opened = open(original, ContentType::docx());
    ASSERT_TRUE(opened.richDocument && opened.richDocument->largerSpacingBetweenParagraphs);
    suitefidelity::SuiteRun suite;
    suite.add("original.docx", original);
    suite.add("odt-save.odt", savedAfterEdit(opened, ContentType::odt()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto linesOnFirstPage = [&](const std::string& name) {
        const std::vector<suitefidelity::SuitePage> pages =
            suitefidelity::suitePages(suite.convertedPath(name));
        return pages.empty() ? -1 : int(pages.front().text.count(QStringLiteral("Line ")));
    };
    const int lines = linesOnFirstPage("original.docx");
    if (lines < 0)
        GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_GT(lines, 20);
    EXPECT_EQ(linesOnFirstPage("odt-save.odt"), lines);
}

} // namespace
} // namespace tarno
