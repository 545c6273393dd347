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

} // namespace
} // namespace tarno
