// A paragraph's own tab stops: read from DOCX w:tabs (through styles and
// their base styles) and ODT style:tab-stops, and kept by saves in either
// format.

#include "DocxTestSupport.h"
#include "ODTTestSupport.h"

#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using Alignment = TabStop::Alignment;
using Leader = TabStop::Leader;

const Paragraph& firstParagraph(const RichDocument& document)
{
    return docxtest::paragraphAt(document, 0);
}

TEST(TabStopReading, DocxStopsComeThroughBaseStylesWithClearsAndEachKind)
{
    // Base gives 1 and 2 inches; Child clears the first and adds a right
    // stop with a dot leader; the paragraph adds a centre and a decimal
    // stop and replaces the 2-inch stop.
    const std::string styles = docxtest::partXml(
        "styles",
        R"(<w:style w:type="paragraph" w:styleId="Base"><w:pPr><w:tabs><w:tab w:val="left" w:pos="1440"/>)"
        R"(<w:tab w:val="left" w:pos="2880"/></w:tabs></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Child"><w:basedOn w:val="Base"/><w:pPr><w:tabs>)"
        R"(<w:tab w:val="clear" w:pos="1440"/><w:tab w:val="right" w:leader="dot" w:pos="9360"/>)"
        R"(</w:tabs></w:pPr></w:style>)");
    const RichDocument read = docxtest::readBody(
        R"(<w:p><w:pPr><w:pStyle w:val="Child"/><w:tabs><w:tab w:val="center" w:pos="4680"/>)"
        R"(<w:tab w:val="decimal" w:leader="hyphen" w:pos="2880"/><w:tab w:val="bar" w:pos="100"/>)"
        R"(</w:tabs></w:pPr><w:r><w:t>a</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>b</w:t></w:r></w:p>)",
        {{"word/styles.xml", styles}});
    const std::vector<TabStop> expected{{144, Alignment::decimal, Leader::hyphen},
                                        {234, Alignment::center, Leader::none},
                                        {468, Alignment::right, Leader::dot}};
    EXPECT_EQ(firstParagraph(read).style.tabStops, expected);
    // The stop definitions add no tab to the text; the run's w:tab does.
    EXPECT_EQ(std::count_if(firstParagraph(read).runs.begin(), firstParagraph(read).runs.end(),
                            [](const tarno::Run& run) { return std::holds_alternative<Tab>(run); }),
              1);

    for (const auto& [format, again] : {std::pair{"docx", DocxParser::parse(DocxParser::writeToData(read))},
                                        std::pair{"odt", ODTParser::parse(ODTWriter::writeToData(read))}}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(firstParagraph(again).style.tabStops, expected);
    }
}

TEST(TabStopReading, OdtStopsAreMeasuredFromTheIndentAndKeptThroughSaves)
{
    // 0.5 in from an indent of 1 in is 1.5 in (108 pt) from the text's edge.
    const std::string styles =
        R"(<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties )"
        R"(fo:margin-left="1in"><style:tab-stops><style:tab-stop style:position="0.5in"/>)"
        R"(<style:tab-stop style:position="4in" style:type="right" style:leader-style="dotted" )"
        R"(style:leader-text="."/><style:tab-stop style:position="2in" style:type="char" style:char="."/>)"
        R"(</style:tab-stops></style:paragraph-properties></style:style>)";
    const RichDocument read = ODTParser::parse(odtfixture::odt(
        odtfixture::content(R"(<text:p text:style-name="P1">a<text:tab/>b</text:p>)", styles)));
    const std::vector<TabStop> expected{{108, Alignment::left, Leader::none},
                                        {216, Alignment::decimal, Leader::none},
                                        {360, Alignment::right, Leader::dot}};
    EXPECT_EQ(firstParagraph(read).style.tabStops, expected);
    EXPECT_DOUBLE_EQ(firstParagraph(read).style.indent, 72);
    for (const auto& [format, again] : {std::pair{"docx", DocxParser::parse(DocxParser::writeToData(read))},
                                        std::pair{"odt", ODTParser::parse(ODTWriter::writeToData(read))}}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(firstParagraph(again).style.tabStops, expected);
    }
}

TEST(TabStopReading, DamagedStopsAreLeftOut)
{
    const RichDocument read = docxtest::readBody(
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="-720"/><w:tab w:val="left" w:pos="x"/>)"
        R"(<w:tab w:val="left" w:pos="99999999"/><w:tab w:val="num" w:pos="720"/></w:tabs></w:pPr>)"
        R"(<w:r><w:t>a</w:t></w:r></w:p>)");
    EXPECT_TRUE(firstParagraph(read).style.tabStops.empty());
}

// A positional tab in a footer reaches the centre or the right edge of the
// page's text whatever stops its paragraph has.
TEST(TabStopReading, PositionalTabsStandAtTheCentreAndRightOfThePagesText)
{
    using docxtest::relationship;
    const std::string footer = docxtest::partXml(
        "ftr",
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="2000"/></w:tabs></w:pPr><w:r><w:t>left</w:t></w:r>)"
        R"(<w:r><w:ptab w:relativeTo="margin" w:alignment="center" w:leader="none"/><w:t>middle</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>a</w:t><w:ptab w:relativeTo="margin" w:alignment="right" w:leader="dot"/>)"
        R"(<w:t>Page</w:t></w:r></w:p>)");
    // A4 with 1-inch margins: 451.3 points of text.
    const RichDocument read = docxtest::readBody(
        R"(<w:p><w:r><w:t>body</w:t></w:r></w:p><w:sectPr><w:footerReference w:type="default" r:id="rF"/>)"
        R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/></w:sectPr>)",
        {{"word/footer1.xml", footer},
         {"word/_rels/document.xml.rels",
          docxtest::relationshipsXml(relationship("rF", "footer", "footer1.xml"))}});
    ASSERT_EQ(read.footerBlocks.size(), 2u);
    const auto& centred = std::get<Paragraph>(read.footerBlocks[0]);
    EXPECT_EQ(docxtest::describe(centred), "left|<tab>|middle");
    ASSERT_EQ(centred.style.tabStops.size(), 1u);
    EXPECT_NEAR(centred.style.tabStops[0].position, 451.3 / 2, 0.05);
    EXPECT_EQ(centred.style.tabStops[0].alignment, Alignment::center);
    const auto& right = std::get<Paragraph>(read.footerBlocks[1]);
    EXPECT_EQ(docxtest::describe(right), "a|<tab>|Page");
    ASSERT_EQ(right.style.tabStops.size(), 1u);
    EXPECT_NEAR(right.style.tabStops[0].position, 451.3, 0.05);
    EXPECT_EQ(right.style.tabStops[0].alignment, Alignment::right);
    EXPECT_EQ(right.style.tabStops[0].leader, Leader::dot);
}

} // namespace
} // namespace tarno
