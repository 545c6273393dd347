// How the layout a file states reaches the model: line rules, page geometry,
// section breaks, default and theme fonts and table widths, read from DOCX
// and ODT and kept through a save in either format.

#include "DocxTestSupport.h"
#include "ODTTestSupport.h"

#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using LineRule = ParagraphStyle::LineRule;

// The document written as DOCX and as ODT and read back, each.
std::vector<std::pair<std::string, RichDocument>> savedAndReopened(const RichDocument& document)
{
    // Both trips start from the same document, so a loss in one format can't hide in the other.
    // The first of each pair names the format, for traces and for checks that differ between the
    // two.
    return {{"docx", DocxParser::parse(DocxParser::writeToData(document))},
            {"odt", ODTParser::parse(ODTWriter::writeToData(document))}};
}

// The reference points into the document, which has to outlive it.
const Paragraph& firstParagraph(const RichDocument& document)
{
    return docxtest::paragraphAt(document, 0);
}

// Reads a paragraph's own w:spacing, then checks that value and rule both survive a save. The
// meaning of lineSpacing depends on the rule: a factor for multiple, points for exact and atLeast.
TEST(LineRules, DocxSpacingReadsEachRuleAndEachFormatKeepsIt)
{
    struct Case
    {
        std::string spacing;
        double lineSpacing;
        LineRule rule;
    };
    // With auto, or no rule, w:line counts 240ths of a line: 360 gives 1.5 and 480 gives 2. With
    // exact and atLeast it counts twentieths of a point: 240 gives 12. A negative exact height
    // can't be used, so the paragraph falls back to single lines, rule included.
    for (const Case& c : {Case{R"(w:line="360" w:lineRule="auto")", 1.5, LineRule::multiple},
                          Case{R"(w:line="480")", 2.0, LineRule::multiple},
                          Case{R"(w:line="240" w:lineRule="exact")", 12, LineRule::exact},
                          Case{R"(w:line="240" w:lineRule="atLeast")", 12, LineRule::atLeast},
                          Case{R"(w:line="-5" w:lineRule="exact")", 1.0, LineRule::multiple}}) {
        SCOPED_TRACE(c.spacing);
        const RichDocument read = docxtest::readBody("<w:p><w:pPr><w:spacing " + c.spacing +
                                                     "/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
        const ParagraphStyle& style = firstParagraph(read).style;
        EXPECT_DOUBLE_EQ(style.lineSpacing, c.lineSpacing);
        EXPECT_EQ(style.lineRule, c.rule);
        for (const auto& [format, again] : savedAndReopened(read)) {
            SCOPED_TRACE(format);
            // The looser tolerance leaves room for the rounding of the units a save writes.
            EXPECT_NEAR(firstParagraph(again).style.lineSpacing, c.lineSpacing, 0.01);
            EXPECT_EQ(firstParagraph(again).style.lineRule, c.rule);
        }
    }
}

// The paragraph has no spacing of its own, so 280 twentieths, 14 points, and the exact rule can
// come from the style alone. Both have to be inherited together, as 14 under the multiple rule
// would mean fourteen lines.
TEST(LineRules, AStyleCarriesItsRuleToItsParagraphs)
{
    const std::string styles = docxtest::partXml(
        "styles", R"(<w:style w:type="paragraph" w:styleId="Tight"><w:pPr><w:spacing w:line="280" )"
                  R"(w:lineRule="exact"/></w:pPr></w:style>)");
    const RichDocument read =
        docxtest::readBody(R"(<w:p><w:pPr><w:pStyle w:val="Tight"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)",
                           {{"word/styles.xml", styles}});
    EXPECT_DOUBLE_EQ(firstParagraph(read).style.lineSpacing, 14);
    EXPECT_EQ(firstParagraph(read).style.lineRule, LineRule::exact);
}

TEST(LineRules, OdtLineHeightInPointsPercentOrAtLeast)
{
    struct Case
    {
        std::string properties;
        double lineSpacing;
        LineRule rule;
    };
    // In ODT the unit decides the rule: a percentage is a factor, a length is an exact height, and
    // the at-least height has an attribute of its own. Lengths become points, so 0.5in is 36.
    for (const Case& c : {Case{R"(fo:line-height="150%")", 1.5, LineRule::multiple},
                          Case{R"(fo:line-height="12pt")", 12, LineRule::exact},
                          Case{R"(fo:line-height="0.5in")", 36, LineRule::exact},
                          Case{R"(style:line-height-at-least="14pt")", 14, LineRule::atLeast}}) {
        SCOPED_TRACE(c.properties);
        const std::string styles = R"(<style:style style:name="P1" style:family="paragraph">)"
                                   "<style:paragraph-properties " +
                                   c.properties + "/></style:style>";
        const RichDocument read = ODTParser::parse(
            odtfixture::odt(odtfixture::content(R"(<text:p text:style-name="P1">x</text:p>)", styles)));
        EXPECT_NEAR(firstParagraph(read).style.lineSpacing, c.lineSpacing, 1e-9);
        EXPECT_EQ(firstParagraph(read).style.lineRule, c.rule);
    }
}

// An A4 page, 1440 twips (72 points) top and bottom, 1800 (90) at the sides.
constexpr std::string_view a4Section =
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" )"
    R"(w:header="708" w:footer="709" w:gutter="0"/></w:sectPr>)";

// Follows one stated page through both formats, then a document that states none, where the
// formats part ways.
TEST(PageSetupReading, DocxLastSectionGivesThePageAndBothFormatsKeepIt)
{
    const RichDocument read =
        docxtest::readBody("<w:p><w:r><w:t>x</w:t></w:r></w:p>" + std::string(a4Section));
    ASSERT_TRUE(read.pageSetup);
    const PageSetup& page = *read.pageSetup;
    // Page sizes and margins are in twentieths of a point: 11906 gives 595.3, 16838 gives 841.9
    // and the header's 708 gives 35.4.
    EXPECT_NEAR(page.width, 595.3, 0.01);
    EXPECT_NEAR(page.height, 841.9, 0.01);
    EXPECT_DOUBLE_EQ(page.marginTop, 72);
    EXPECT_DOUBLE_EQ(page.marginBottom, 72);
    EXPECT_DOUBLE_EQ(page.marginLeft, 90);
    EXPECT_DOUBLE_EQ(page.marginRight, 90);
    EXPECT_DOUBLE_EQ(page.headerDistance, 35.4);
    for (const auto& [format, again] : savedAndReopened(read)) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(again.pageSetup);
        // The reopened sizes are held to what was first read, with room for rounding in the saved
        // lengths.
        EXPECT_NEAR(again.pageSetup->width, page.width, 0.05);
        EXPECT_NEAR(again.pageSetup->height, page.height, 0.05);
        EXPECT_NEAR(again.pageSetup->marginLeft, 90, 0.05);
        EXPECT_NEAR(again.pageSetup->marginTop, 72, 0.05);
    }
    // A file that states no page keeps none, and a DOCX save adds none; an
    // ODT save states the default page it is shown on, as an ODT reader's
    // own default may be another paper.
    const RichDocument plain = docxtest::readBody("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    EXPECT_FALSE(plain.pageSetup);
    for (const auto& [format, again] : savedAndReopened(plain)) {
        SCOPED_TRACE(format);
        if (format == "odt") {
            ASSERT_TRUE(again.pageSetup);
            // The default page is 8.5 by 11 inches with margins of one inch, 72 points.
            EXPECT_NEAR(again.pageSetup->width, 612, 0.05);
            EXPECT_NEAR(again.pageSetup->height, 792, 0.05);
            EXPECT_NEAR(again.pageSetup->marginLeft, 72, 0.05);
            EXPECT_NEAR(again.pageSetup->marginTop, 72, 0.05);
        } else {
            EXPECT_FALSE(again.pageSetup);
        }
    }
}

TEST(PageSetupReading, APageWiderThanTallStaysSoWithoutAnOrientation)
{
    // Neither a missing orientation nor a stated portrait turns the page: the sizes count as they
    // stand, 15840 twentieths being 792 points wide and 12240 being 612 high.
    for (const char* orientation : {"", R"( w:orient="portrait")"}) {
        SCOPED_TRACE(orientation);
        const RichDocument read = docxtest::readBody(R"(<w:p/><w:sectPr><w:pgSz w:w="15840" w:h="12240")" +
                                                     std::string(orientation) + "/></w:sectPr>");
        ASSERT_TRUE(read.pageSetup);
        EXPECT_DOUBLE_EQ(read.pageSetup->width, 792);
        EXPECT_DOUBLE_EQ(read.pageSetup->height, 612);
    }
}

// Here the orientation and the sizes disagree, and the orientation wins: 612 by 792 is read as 792
// by 612.
TEST(PageSetupReading, LandscapeOrientationWithPortraitSizesIsTurned)
{
    const RichDocument read = docxtest::readBody(
        R"(<w:p/><w:sectPr><w:pgSz w:w="12240" w:h="15840" w:orient="landscape"/></w:sectPr>)");
    ASSERT_TRUE(read.pageSetup);
    EXPECT_DOUBLE_EQ(read.pageSetup->width, 792);
    EXPECT_DOUBLE_EQ(read.pageSetup->height, 612);
    // The turned page has to be saved so that reading it again doesn't turn it back. The whole
    // setup is compared, margins and distances included.
    const RichDocument again = DocxParser::parse(DocxParser::writeToData(read));
    EXPECT_EQ(again.pageSetup, read.pageSetup);
}

TEST(PageSetupReading, OdtFirstMasterPageGivesThePage)
{
    // The layout pmOther is declared first but belongs to the second master page. Taking the first
    // layout instead of following the first master page's name would give a width of 612 points.
    const std::string styles =
        "<?xml version=\"1.0\"?><office:document-styles" + std::string(odtfixture::namespaces) +
        R"(><office:automatic-styles><style:page-layout style:name="pmOther"><style:page-layout-properties )"
        R"(fo:page-width="8.5in" fo:page-height="11in"/></style:page-layout>)"
        R"(<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" )"
        R"(fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="1in" )"
        R"(fo:margin-right="1in"/></style:page-layout></office:automatic-styles><office:master-styles>)"
        R"(<style:master-page style:name="Standard" style:page-layout-name="pm1"/>)"
        R"(<style:master-page style:name="Other" style:page-layout-name="pmOther"/>)"
        "</office:master-styles></office:document-styles>";
    const RichDocument read =
        ODTParser::parse(odtfixture::odt(odtfixture::content("<text:p>x</text:p>"), styles));
    ASSERT_TRUE(read.pageSetup);
    // A centimetre is 72 / 2.54 points, so 21cm is 595.28, 29.7cm is 841.89 and 2cm is 56.69.
    EXPECT_NEAR(read.pageSetup->width, 595.28, 0.01);
    EXPECT_NEAR(read.pageSetup->height, 841.89, 0.01);
    EXPECT_NEAR(read.pageSetup->marginTop, 56.69, 0.01);
    EXPECT_DOUBLE_EQ(read.pageSetup->marginLeft, 72);
    for (const auto& [format, again] : savedAndReopened(read)) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(again.pageSetup);
        EXPECT_NEAR(again.pageSetup->width, 595.28, 0.05);
        EXPECT_NEAR(again.pageSetup->marginTop, 56.69, 0.05);
    }
}

// ODT places the header between the page margin and the text, while the model measures both from
// the page's edge. The reader therefore has to add the header's box to the margin to find where
// the text starts.
TEST(PageSetupReading, OdtHeaderAndFooterBoxesGiveTheirDistancesAndTheTextsMargins)
{
    // The header stands at the 2 cm margin, the text 1 cm and 0.5 cm below
    // its top; the footer at 1 in from the bottom with no box of its own.
    const std::string styles =
        "<?xml version=\"1.0\"?><office:document-styles" + std::string(odtfixture::namespaces) +
        R"(><office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties )"
        R"(fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="1in" )"
        R"(fo:margin-left="1in" fo:margin-right="1in"/><style:header-style><style:header-footer-properties )"
        R"(fo:min-height="1cm" fo:margin-bottom="0.5cm"/></style:header-style><style:footer-style>)"
        R"(<style:header-footer-properties fo:min-height="0cm"/></style:footer-style></style:page-layout>)"
        R"(</office:automatic-styles><office:master-styles><style:master-page style:name="Standard" )"
        R"(style:page-layout-name="pm1"><style:header><text:p>Head</text:p></style:header>)"
        R"(<style:footer><text:p>Foot</text:p></style:footer></style:master-page></office:master-styles>)"
        "</office:document-styles>";
    const RichDocument read =
        ODTParser::parse(odtfixture::odt(odtfixture::content("<text:p>x</text:p>"), styles));
    ASSERT_TRUE(read.pageSetup);
    EXPECT_NEAR(read.pageSetup->headerDistance, 56.69, 0.01);
    // The page margin of 2cm, the header's height of 1cm and the 0.5cm under it add up to 99.21
    // points. The header's own distance stays at the first 56.69.
    EXPECT_NEAR(read.pageSetup->marginTop, 56.69 + 28.35 + 14.17, 0.02);
    // The footer's box has no height and no space of its own, so its distance and the text's
    // bottom margin are both the full inch.
    EXPECT_NEAR(read.pageSetup->footerDistance, 72, 0.01);
    EXPECT_NEAR(read.pageSetup->marginBottom, 72, 0.01);
    EXPECT_NEAR(read.pageSetup->headerSpacing, 14.17, 0.01);
    ASSERT_FALSE(read.headerBlocks.empty());
    // The gap under the header is checked after an ODT save alone. The loop below checks the
    // positions that both formats keep.
    const RichDocument odtAgain = ODTParser::parse(ODTWriter::writeToData(read));
    ASSERT_TRUE(odtAgain.pageSetup);
    EXPECT_NEAR(odtAgain.pageSetup->headerSpacing, 14.17, 0.05);
    // Both formats keep where the bands and the text stand.
    for (const auto& [format, again] : savedAndReopened(read)) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(again.pageSetup);
        EXPECT_NEAR(again.pageSetup->headerDistance, 56.69, 0.05);
        EXPECT_NEAR(again.pageSetup->marginTop, 99.21, 0.05);
        EXPECT_NEAR(again.pageSetup->footerDistance, 72, 0.05);
        EXPECT_NEAR(again.pageSetup->marginBottom, 72, 0.05);
    }
}

// The page breaks of the body: "F" for a paragraph ending in U+000C.
std::string breaksOf(const RichDocument& document)
{
    // Gives one letter for each paragraph in order: 'S' if its last run is text ending in the
    // section break character, else '.'. Blocks that aren't paragraphs are passed over, so two
    // paragraphs with a section break between them give "S.".
    std::string out;
    for (const DocumentBlock& block : document.blocks) {
        const auto* paragraph = std::get_if<Paragraph>(&block);
        if (!paragraph)
            continue;
        // An empty paragraph has no last run to ask for, and get_if gives null when that run isn't
        // text. Both count as no break.
        const auto* last = paragraph->runs.empty() ? nullptr : std::get_if<TextRun>(&paragraph->runs.back());
        out += last && !last->text.empty() && last->text.back() == sectionBreakCharacter ? 'S' : '.';
    }
    return out;
}

TEST(SectionBreaks, EverySectionButTheLastEndsItsLastParagraphWithASectionBreak)
{
    // A section's type says how it starts: the second section keeps it,
    // and the break after the first section's last paragraph is there
    // whatever it says, continuous too.
    const auto section = [](std::string_view type) {
        // An empty type leaves out w:type altogether, which the format takes as a start on the
        // next page. The first case relies on this.
        return type.empty() ? std::string("<w:sectPr/>")
                            : R"(<w:sectPr><w:type w:val=")" + std::string(type) + R"("/></w:sectPr>)";
    };
    struct Case
    {
        std::string secondType;
        SectionStart start;
    };
    for (const Case& c : {Case{"", SectionStart::nextPage}, Case{"nextPage", SectionStart::nextPage},
                          Case{"oddPage", SectionStart::oddPage}, Case{"evenPage", SectionStart::evenPage},
                          Case{"continuous", SectionStart::continuous}}) {
        SCOPED_TRACE(c.secondType);
        // Section properties inside a paragraph end the section with that paragraph, and those at
        // the end of the body belong to the last section. The first section is continuous in every
        // case while the second varies, so a start taken from the wrong section shows up.
        const RichDocument read = docxtest::readBody(
            "<w:p><w:pPr>" + section("continuous") + "</w:pPr><w:r><w:t>one</w:t></w:r></w:p>" +
            "<w:p><w:r><w:t>two</w:t></w:r></w:p>" + section(c.secondType));
        EXPECT_EQ(breaksOf(read), "S.");
        // The run's text also holds the break character at its end, so just the first three
        // letters are compared.
        EXPECT_EQ(docxtest::textRunAt(firstParagraph(read), 0).text.substr(0, 3), "one");
        // The first section isn't in this list: two sections leave one entry, and it carries the
        // start of the second.
        ASSERT_EQ(read.laterSections.size(), 1u);
        EXPECT_EQ(read.laterSections[0].start, c.start);
    }
    // The last section's own break never adds a page after the text.
    EXPECT_EQ(breaksOf(docxtest::readBody("<w:p><w:r><w:t>only</w:t></w:r></w:p><w:sectPr/>")), ".");
}

// The major font is the one for headings and the minor one for body text. The empty East Asian
// typeface stands beside the Latin one and must not be taken in its place.
std::string themeWithFonts(std::string_view major, std::string_view minor)
{
    return R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements>)"
           R"(<a:fontScheme name="x"><a:majorFont><a:latin typeface=")" +
           std::string(major) + R"("/><a:ea typeface=""/></a:majorFont><a:minorFont><a:latin typeface=")" +
           std::string(minor) + R"("/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)";
}

// The theme is reached through the relationship listed here. The major font is Calibri Light and
// the minor one Cambria, names the tests below expect.
std::vector<docxtest::PackageEntry> themedPackage(std::string_view styles)
{
    return {{"word/styles.xml", docxtest::partXml("styles", styles)},
            {"word/theme/theme1.xml", themeWithFonts("Calibri Light", "Cambria")},
            {"word/_rels/document.xml.rels",
             docxtest::relationshipsXml(docxtest::relationship("rIdTheme", "theme", "theme/theme1.xml"))}};
}

// Both indexes count from 0, and the run asked for has to be a text run. The reference lives as
// long as the document.
const CharacterStyle& runStyle(const RichDocument& document, std::size_t paragraph, std::size_t run = 0)
{
    return docxtest::textRunAt(docxtest::paragraphAt(document, paragraph), run).style;
}

// Layers four sources of formatting: the document defaults, the default paragraph style, a named
// style and the run itself. The three paragraphs stop at different layers, so each expected value
// shows which one won.
TEST(DocumentFonts, DefaultsAndThemeFontsReachEveryRunBeneathStylesAndDirectFormatting)
{
    // The theme reference wins over the font named beside it, so "Ignored" must never appear.
    // Sizes are in half points: 22 is 11 points in the defaults, 24 is 12 in Normal and 32 is 16
    // in the heading.
    const std::string styles =
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi" )"
        R"(w:ascii="Ignored"/><w:sz w:val="22"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>)"
        R"(<w:spacing w:after="200" w:line="276" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:sz w:val="24"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:basedOn w:val="Normal"/><w:rPr>)"
        R"(<w:rFonts w:asciiTheme="majorHAnsi"/><w:sz w:val="32"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Loose"><w:rPr><w:b/></w:rPr></w:style>)";
    // The last run names an East Asian font only, which must leave its Latin font to the defaults.
    const RichDocument read = docxtest::readBody(
        R"(<w:p><w:r><w:t>plain</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii="Arial"/></w:rPr><w:t>own</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>heading</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Loose"/></w:pPr><w:r><w:rPr><w:rFonts w:eastAsia="SimSun"/></w:rPr>)"
        R"(<w:t>loose</w:t></w:r></w:p>)",
        themedPackage(styles));
    EXPECT_EQ(runStyle(read, 0).fontName, "Cambria");
    EXPECT_EQ(runStyle(read, 0).fontSize, 12); // the default paragraph style over the defaults
    EXPECT_EQ(runStyle(read, 0, 1).fontName, "Arial");
    // The heading asks for the major theme font, while its base style names no font at all.
    EXPECT_EQ(runStyle(read, 1).fontName, "Calibri Light");
    EXPECT_EQ(runStyle(read, 1).fontSize, 16);
    // A style not based on the default paragraph style lies on the defaults only.
    EXPECT_EQ(runStyle(read, 2).fontName, "Cambria");
    // Loose isn't based on Normal, so Normal's 12 points don't reach it and the defaults' 11 stay.
    EXPECT_EQ(runStyle(read, 2).fontSize, 11);
    EXPECT_TRUE(runStyle(read, 2).isBold);
    // The defaults' spacing after is 200 twentieths, 10 points, and their line of 276 / 240 gives
    // 1.15.
    EXPECT_DOUBLE_EQ(docxtest::paragraphAt(read, 0).style.spacingAfter, 10);
    EXPECT_DOUBLE_EQ(docxtest::paragraphAt(read, 0).style.lineSpacing, 1.15);

    // After a save the runs must still resolve to the same names, whether those came from the
    // theme or from the run.
    for (const auto& [format, again] : savedAndReopened(read)) {
        SCOPED_TRACE(format);
        EXPECT_EQ(runStyle(again, 0).fontName, "Cambria");
        EXPECT_EQ(runStyle(again, 0, 1).fontName, "Arial");
        EXPECT_EQ(runStyle(again, 1).fontName, "Calibri Light");
    }
}

// Without defaults a paragraph has single lines and no space around it,
// as the format says, with or without a styles part.
TEST(DocumentFonts, AFileThatSetsNothingGetsTheFormatDefaults)
{
    // The first document has a styles part with empty defaults and a theme, the second has
    // neither. Both have to end up the same.
    for (const RichDocument& read :
         {docxtest::readBody("<w:p><w:r><w:t>x</w:t></w:r></w:p>", themedPackage("<w:docDefaults/>")),
          docxtest::readBody("<w:p><w:r><w:t>x</w:t></w:r></w:p>")}) {
        // A theme gives a run no font until a style or the run refers to it, so the name stays
        // unset even in the document that has one.
        EXPECT_FALSE(runStyle(read, 0).fontName);
        const ParagraphStyle& style = docxtest::paragraphAt(read, 0).style;
        EXPECT_EQ(style.spacingBefore, 0);
        EXPECT_EQ(style.spacingAfter, 0);
        EXPECT_EQ(style.lineSpacing, 1);
        EXPECT_EQ(style.lineRule, LineRule::multiple);
    }
}

// Styles that state a size nowhere leave the text at the format's 10
// points, in every paragraph however its style is reached.
TEST(DocumentFonts, ASizeNoStyleStatesIsTenPoints)
{
    // The paragraphs reach their styles in three ways: through the default style, through a style
    // based on it, and through a style based on nothing.
    const std::string body =
        R"(<w:p><w:r><w:t>plain</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>h</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Loose"/></w:pPr><w:r><w:t>l</w:t></w:r></w:p>)";
    const std::string styles =
        R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:basedOn w:val="Normal"/><w:rPr><w:b/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Loose"><w:rPr><w:i/></w:rPr></w:style>)";
    struct Case
    {
        std::string name;
        std::string defaults;
        std::string normal;
        double expected;
    };
    // Empty defaults and missing defaults both lead to 10 points. In the last case 22 half points
    // give 11, which shows that the fallback doesn't override a stated size.
    for (
        const Case& c :
        {Case{"nothing stated", "<w:docDefaults><w:rPrDefault><w:rPr/></w:rPrDefault></w:docDefaults>", "",
              10},
         Case{"no defaults at all", "", "", 10},
         Case{
             "the defaults' size",
             R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>)",
             "", 11}}) {
        SCOPED_TRACE(c.name);
        // Normal is present but states no size, so it can't hide where the size comes from.
        const std::string normal =
            R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)";
        const RichDocument read = docxtest::readBody(body, themedPackage(c.defaults + normal + styles));
        for (std::size_t paragraph = 0; paragraph < 3; ++paragraph)
            EXPECT_EQ(runStyle(read, paragraph).fontSize, c.expected) << paragraph;
        // A save states the size, so the file opens alike everywhere.
        for (const auto& [format, again] : savedAndReopened(read)) {
            SCOPED_TRACE(format);
            EXPECT_EQ(runStyle(again, 0).fontSize, c.expected);
        }
    }
}

// Builds a table of one row with two cells. The properties, grid and cell widths are XML put in as
// given, so a caller can leave any of them empty to state nothing.
std::string tableXml(std::string_view properties, std::string_view grid, std::string_view firstCell,
                     std::string_view secondCell)
{
    const auto cell = [](std::string_view width) {
        return "<w:tc><w:tcPr>" + std::string(width) + "</w:tcPr><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    };
    return "<w:tbl><w:tblPr>" + std::string(properties) + "</w:tblPr><w:tblGrid>" + std::string(grid) +
           "</w:tblGrid><w:tr>" + cell(firstCell) + cell(secondCell) + "</w:tr></w:tbl>";
}

// A width's number means nothing without its type. The first table mixes a grid, a percentage and
// an automatic width, and the second has an empty grid, so its widths come from the table and its
// cells alone.
TEST(TableWidths, GridTableWidthAndCellWidthsAreReadByTheirTypes)
{
    const RichDocument read = docxtest::readBody(
        tableXml(R"(<w:tblW w:w="2500" w:type="pct"/><w:tblInd w:w="360" w:type="dxa"/>)",
                 R"(<w:gridCol w:w="2000"/><w:gridCol w:w="6000"/>)", R"(<w:tcW w:w="0" w:type="auto"/>)",
                 R"(<w:tcW w:w="50%" w:type="pct"/>)") +
        tableXml(R"(<w:tblW w:w="7200" w:type="dxa"/>)", "", R"(<w:tcW w:w="2500" w:type="pct"/>)",
                 R"(<w:tcW w:w="1440"/>)"));
    const DocTable& gridded = docxtest::tableAt(read, 0);
    // Grid columns are in twentieths of a point: 2000 gives 100 and 6000 gives 300.
    EXPECT_EQ(gridded.gridColumns, (std::vector<double>{100, 300}));
    // A pct width counts fiftieths of a percent, so 2500 is 50. The second cell's "50%" has its
    // sign and is taken as written.
    EXPECT_EQ(gridded.widthPercent, 50);
    // Measured to the first cell's text, as the file states no later
    // version: the edge stands that cell's 5.4 points further left.
    EXPECT_DOUBLE_EQ(gridded.indent, 12.6);
    EXPECT_FALSE(gridded.rows[0].cells[0].width); // auto states no width
    EXPECT_FALSE(gridded.rows[0].cells[0].widthPercent);
    EXPECT_EQ(gridded.rows[0].cells[1].widthPercent, 50);

    const DocTable& fixed = docxtest::tableAt(read, 1);
    // 7200 twentieths of a point.
    EXPECT_EQ(fixed.width, 360);
    EXPECT_EQ(fixed.rows[0].cells[0].widthPercent, 50); // 2500 fiftieths
    EXPECT_EQ(fixed.rows[0].cells[1].width, 72);        // no type: twentieths of a point

    for (const auto& [format, again] : savedAndReopened(read)) {
        SCOPED_TRACE(format);
        const DocTable& table = docxtest::tableAt(again, 0);
        // The grid, the indent and the percentage are held to exact or near values after a DOCX
        // save alone. The cell width in points is checked for both formats.
        if (format == "docx") {
            EXPECT_EQ(table.gridColumns, (std::vector<double>{100, 300}));
            EXPECT_NEAR(table.indent, 12.6, 0.05);
            EXPECT_EQ(docxtest::tableAt(again, 1).rows[0].cells[0].widthPercent, 50);
        }
        EXPECT_EQ(docxtest::tableAt(again, 1).rows[0].cells[1].width, 72);
    }
}

// A table stands where its file puts it: centred or at the right by its
// own w:jc or its style's, else at its indent. A file of the format's
// earlier versions measures the indent to the first cell's text, so the
// table's edge stands that cell's room further left.
TEST(TablePlacement, DocxAlignmentAndIndentAreReadAndKept)
{
    using Alignment = DocTable::Alignment;
    // The second style states no alignment, so a table using it is centred only if the reader
    // follows w:basedOn.
    const std::string styles = docxtest::partXml(
        "styles",
        R"(<w:style w:type="table" w:styleId="Centred"><w:tblPr><w:jc w:val="center"/></w:tblPr></w:style>)"
        R"(<w:style w:type="table" w:styleId="Inherits"><w:basedOn w:val="Centred"/></w:style>)");
    // Mode 15 is the setting that makes an indent count to the table's edge instead of the first
    // cell's text.
    const std::string settings15 = docxtest::partXml(
        "settings", R"(<w:compat><w:compatSetting w:name="compatibilityMode" )"
                    R"(w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)");
    const std::string grid = R"(<w:gridCol w:w="2880"/><w:gridCol w:w="2880"/>)";
    const std::string cell = R"(<w:tcW w:w="2880" w:type="dxa"/>)";
    struct Case
    {
        std::string name;
        std::string properties;
        bool compatibility15;
        Alignment alignment;
        double indent;
    };
    // The indent of 720 twentieths is 36 points. Measured to the text, the default cell margin of
    // 5.4 comes off, leaving 30.6, and with no indent the edge stands at -5.4. A left cell margin
    // of 0 takes nothing off, nor does mode 15, so both give 36. Centred and right tables expect
    // an indent of 0.
    for (
        const Case& c : {
            Case{"own centre", R"(<w:jc w:val="center"/>)", false, Alignment::center, 0},
            Case{"own right", R"(<w:jc w:val="end"/>)", false, Alignment::right, 0},
            Case{"style's centre", R"(<w:tblStyle w:val="Inherits"/>)", false, Alignment::center, 0},
            Case{"own left over the style's", R"(<w:tblStyle w:val="Centred"/><w:jc w:val="left"/>)", false,
                 Alignment::left, -5.4},
            Case{"no indent, earlier version", "", false, Alignment::left, -5.4},
            Case{"indent to the text", R"(<w:tblInd w:w="720" w:type="dxa"/>)", false, Alignment::left, 30.6},
            Case{
                "indent to the text past a cell margin",
                R"(<w:tblInd w:w="720" w:type="dxa"/><w:tblCellMar><w:left w:w="0" w:type="dxa"/></w:tblCellMar>)",
                false, Alignment::left, 36},
            Case{"indent to the edge", R"(<w:tblInd w:w="720" w:type="dxa"/>)", true, Alignment::left, 36},
        }) {
        SCOPED_TRACE(c.name);
        std::vector<docxtest::PackageEntry> parts{{"word/styles.xml", styles}};
        // Without this part the file states no mode and is read as an earlier version.
        if (c.compatibility15)
            parts.push_back({"word/settings.xml", settings15});
        const RichDocument read =
            docxtest::readBody(tableXml(c.properties, grid, cell, cell) + "<w:p/>", parts);
        const DocTable& table = docxtest::tableAt(read, 0);
        EXPECT_EQ(table.alignment, c.alignment);
        EXPECT_NEAR(table.indent, c.indent, 0.01);
        for (const auto& [format, again] : savedAndReopened(read)) {
            SCOPED_TRACE(format);
            EXPECT_EQ(docxtest::tableAt(again, 0).alignment, c.alignment);
            // The indent places a table only when it stands at the left, and it is compared after
            // a DOCX save alone.
            if (c.alignment == Alignment::left && format == "docx")
                EXPECT_NEAR(docxtest::tableAt(again, 0).indent, c.indent, 0.05);
        }
    }
}

TEST(TablePlacement, OdtAlignmentIsRead)
{
    using Alignment = DocTable::Alignment;
    // The alignment is an attribute of the table's automatic style, not of the table, so the
    // reader has to look it up by the style's name.
    for (const auto& [align, expected] :
         {std::pair{"center", Alignment::center}, std::pair{"right", Alignment::right},
          std::pair{"left", Alignment::left}}) {
        SCOPED_TRACE(align);
        const std::string automatic =
            std::string(R"(<style:style style:name="T" style:family="table"><style:table-properties )") +
            R"(style:width="3in" table:align=")" + align + R"("/></style:style>)";
        const RichDocument read = ODTParser::parse(odtfixture::odt(odtfixture::content(
            R"(<table:table table:style-name="T"><table:table-column/><table:table-row><table:table-cell>)"
            R"(<text:p>x</text:p></table:table-cell></table:table-row></table:table>)",
            automatic)));
        EXPECT_EQ(docxtest::tableAt(read, 0).alignment, expected);
        // Saving and reading again shows that the writer states the alignment too.
        EXPECT_EQ(docxtest::tableAt(ODTParser::parse(ODTWriter::writeToData(read)), 0).alignment, expected);
    }
}

} // namespace
} // namespace tarno
