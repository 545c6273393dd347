// Contextual spacing (no space next to a paragraph of the same style) and
// automatic spacing, as the DOCX and ODT readers find them and the
// writers keep them.

#include "DocxTestSupport.h"
#include "ODTTestSupport.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using docxtest::paragraphAt;

// "Base" sets contextual spacing and automatic spacing before; "Derived"
// inherits both; "Off" is based on it and switches both off; the defaults
// give every paragraph automatic spacing after.
constexpr std::string_view styles =
    R"(<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="200" w:afterAutospacing="1"/></w:pPr>)"
    R"(</w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Body"><w:name w:val="Body"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Base"><w:name w:val="Base"/><w:pPr><w:contextualSpacing/>)"
    R"(<w:spacing w:before="100" w:beforeAutospacing="1"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Derived"><w:name w:val="Derived"/><w:basedOn w:val="Base"/>)"
    R"(<w:pPr><w:ind w:left="720"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Off"><w:name w:val="Off"/><w:basedOn w:val="Base"/>)"
    R"(<w:pPr><w:contextualSpacing w:val="0"/><w:spacing w:beforeAutospacing="0"/></w:pPr></w:style>)";

// Two parts go in together because the styles are reached through a relationship: the styles
// themselves under their package path, and the document's relationships with a target relative to
// word/.
RichDocument readWithStyles(const std::string& body)
{
    return docxtest::readBody(
        body, {{"word/styles.xml", docxtest::partXml("styles", styles)},
               {"word/_rels/document.xml.rels",
                docxtest::relationshipsXml(docxtest::relationship(
                    "rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                    "styles.xml"))}});
}

// The properties go in as raw XML, and an empty string gives an empty pPr, that is, a paragraph
// with nothing of its own. The one-letter run keeps each paragraph from being empty.
std::string docxParagraph(std::string_view properties)
{
    return "<w:p><w:pPr>" + std::string(properties) + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
}

// Each case becomes one paragraph of a single body, and paragraph k is checked against case k, so
// the order of the table is what links input and expectation.
TEST(NeighbourSpacing, DocxReaderTakesBothFromStylesTheirBasesTheDefaultsAndThePargraph)
{
    struct Case
    {
        const char* name;
        const char* properties;
        bool contextual, autoBefore, autoAfter;
        double before; // the stated points, kept beside the automatic space
        // The name of the style the paragraph belongs to; "Body", the default style, where the
        // paragraph names none.
        const char* styleName;
    };
    // Spacing is stated in twentieths of a point: the 100 of "Base" reads as 5 points and the
    // paragraph's own 60 as 3. "Off" clears the automatic switch but says nothing of the space
    // itself, so the inherited 5 stays. The cases also spell the switches in different ways: a
    // bare element, "0", "1", "false" and "on".
    const Case cases[] = {
        {"no style", "", false, false, true, 0, "Body"},
        {"own style", R"(<w:pStyle w:val="Base"/>)", true, true, true, 5, "Base"},
        {"based on it", R"(<w:pStyle w:val="Derived"/>)", true, true, true, 5, "Derived"},
        {"switched off by its style", R"(<w:pStyle w:val="Off"/>)", false, false, true, 5, "Off"},
        {"switched off by the paragraph",
         R"(<w:pStyle w:val="Base"/><w:contextualSpacing w:val="false"/><w:spacing w:afterAutospacing="0"/>)",
         false, true, false, 5, "Base"},
        {"the paragraph's own",
         R"(<w:contextualSpacing/><w:spacing w:before="60" w:beforeAutospacing="on"/>)", true, true, true, 3,
         "Body"},
        // The mark's properties are the run's, not the paragraph's.
        {"in the mark", "<w:rPr><w:contextualSpacing/></w:rPr>", false, false, true, 0, "Body"},
    };
    std::string body;
    for (const Case& c : cases)
        body += docxParagraph(c.properties);
    const RichDocument document = readWithStyles(body);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const ParagraphStyle& style = paragraphAt(document, k).style;
        EXPECT_EQ(style.contextualSpacing, c.contextual);
        EXPECT_EQ(style.autoSpacingBefore, c.autoBefore);
        EXPECT_EQ(style.autoSpacingAfter, c.autoAfter);
        EXPECT_DOUBLE_EQ(style.spacingBefore, c.before);
        // The same in each case: the document defaults state 200, or 10 points, and no style or
        // paragraph here states another value. It holds even where automatic spacing after is
        // switched off, since the switch and the number are separate.
        EXPECT_DOUBLE_EQ(style.spacingAfter, 10);
        EXPECT_EQ(style.styleName, c.styleName);
    }
}

// Formatting and membership are told apart here: the first paragraph gets contextual spacing from
// the table's style, yet its style name is the default paragraph style's and not "Spacy".
TEST(NeighbourSpacing, ACellOfAStyledTableIsOfTheDefaultStyleUnlessItNamesOne)
{
    // A table style spaces its paragraphs, beneath their own styles; the
    // paragraphs are still of their own styles.
    const std::string extraStyle =
        R"(<w:style w:type="table" w:styleId="Spacy"><w:name w:val="Spacy"/><w:pPr><w:contextualSpacing/>)"
        R"(</w:pPr></w:style>)";
    // readWithStyles() takes no further styles, so its two parts are given here again with the
    // table style appended. The cell holds one paragraph without a style and one that names
    // "Base".
    const RichDocument document = docxtest::readBody(
        R"(<w:tbl><w:tblPr><w:tblStyle w:val="Spacy"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid>)"
        R"(<w:tr><w:tc>)" +
            docxParagraph("") + docxParagraph(R"(<w:pStyle w:val="Base"/>)") + "</w:tc></w:tr></w:tbl>",
        {{"word/styles.xml", docxtest::partXml("styles", std::string(styles) + extraStyle)},
         {"word/_rels/document.xml.rels",
          docxtest::relationshipsXml(docxtest::relationship(
              "rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
              "styles.xml"))}});
    const auto& cell = docxtest::tableAt(document, 0).rows.at(0).cells.at(0);
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(cell.paragraphs.size(), 2u);
    EXPECT_EQ(cell.paragraphs[0].style.styleName, "Body");
    // "Body" sets no contextual spacing, so the value can only come from the table style.
    EXPECT_TRUE(cell.paragraphs[0].style.contextualSpacing);
    EXPECT_EQ(cell.paragraphs[1].style.styleName, "Base");
}

// The three paragraphs carry different switches, so a value that leaks from one to the next, or a
// default written as if it were set, shows up as a wrong flag.
TEST(NeighbourSpacing, DocxRoundTripKeepsBothAndTheStatedSpace)
{
    ParagraphStyle spaced;
    spaced.contextualSpacing = true;
    spaced.autoSpacingBefore = true;
    spaced.spacingBefore = 5;
    ParagraphStyle after;
    after.autoSpacingAfter = true;
    after.spacingAfter = 3;
    const RichDocument original(std::vector<DocumentBlock>{
        Paragraph{{TextRun{"Spaced", {}}}, spaced},
        Paragraph{{TextRun{"After", {}}}, after},
        Paragraph{{TextRun{"Plain", {}}}, {}},
    });
    // Write and read back in one step: a switch is kept only if the writer states it and the
    // reader understands the statement.
    const RichDocument back = DocxParser::parse(DocxParser::writeToData(original));
    const auto& first = paragraphAt(back, 0).style;
    EXPECT_TRUE(first.contextualSpacing);
    EXPECT_TRUE(first.autoSpacingBefore);
    EXPECT_FALSE(first.autoSpacingAfter);
    // The stated 5 points come back although automatic spacing is on, because DOCX has room for
    // both. The ODT round trip below expects otherwise.
    EXPECT_DOUBLE_EQ(first.spacingBefore, 5);
    const auto& second = paragraphAt(back, 1).style;
    EXPECT_FALSE(second.contextualSpacing);
    EXPECT_FALSE(second.autoSpacingBefore);
    EXPECT_TRUE(second.autoSpacingAfter);
    EXPECT_DOUBLE_EQ(second.spacingAfter, 3);
    const auto& third = paragraphAt(back, 2).style;
    // One check for all three switches: it fails as soon as one of them is set on the plain
    // paragraph.
    EXPECT_FALSE(third.contextualSpacing || third.autoSpacingBefore || third.autoSpacingAfter);
}

// Covers the value a named style states, one inherited through an automatic style, one that an
// automatic style overrides, and the older loext spelling of the attribute.
TEST(NeighbourSpacing, OdtReaderTakesContextualSpacingAndTheNamedStyleOfAnAutomaticOne)
{
    const std::string sharedStyles = odtfixture::stylesPart(
        R"(<style:style style:name="Listed" style:family="paragraph"><style:paragraph-properties )"
        R"(style:contextual-spacing="true" fo:margin-bottom="10pt"/></style:style>)"
        R"(<style:style style:name="Older" style:family="paragraph"><style:paragraph-properties )"
        R"(loext:contextual-spacing="true" xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"/>)"
        R"(</style:style>)");
    // P1 and P2 are automatic styles with "Listed" as parent. P1 states only a margin and so
    // inherits the spacing, while P2 switches it off.
    const std::string content = odtfixture::content(
        R"(<text:p text:style-name="Listed">a</text:p><text:p text:style-name="P1">b</text:p>)"
        R"(<text:p text:style-name="P2">c</text:p><text:p text:style-name="Older">d</text:p>)",
        R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Listed">)"
        R"(<style:paragraph-properties fo:margin-left="1cm"/></style:style>)"
        R"(<style:style style:name="P2" style:family="paragraph" style:parent-style-name="Listed">)"
        R"(<style:paragraph-properties style:contextual-spacing="false"/></style:style>)");
    const RichDocument document = ODTParser::parse(odtfixture::odt(content, sharedStyles));
    // Returns a copy of the paragraph's style, so each check stands on its own.
    const auto style = [&](std::size_t k) { return odtfixture::paragraphAt(document, k).style; };
    EXPECT_TRUE(style(0).contextualSpacing);
    EXPECT_EQ(style(0).styleName, "Listed");
    EXPECT_TRUE(style(1).contextualSpacing);
    // The name reported is the parent's and not P1, which is a name private to the content part.
    EXPECT_EQ(style(1).styleName, "Listed");
    EXPECT_FALSE(style(2).contextualSpacing);
    // Switching the spacing off does not change which named style the paragraph belongs to.
    EXPECT_EQ(style(2).styleName, "Listed");
    EXPECT_TRUE(style(3).contextualSpacing);
}

TEST(NeighbourSpacing, OdtRoundTripKeepsContextualSpacingAndWritesAutomaticSpaceAsMargins)
{
    // The stated 5 and 3 points are there to be replaced: where the automatic switches are on, the
    // save does not write these numbers.
    ParagraphStyle spaced;
    spaced.contextualSpacing = true;
    spaced.autoSpacingBefore = true;
    spaced.autoSpacingAfter = true;
    spaced.spacingBefore = 5;
    spaced.spacingAfter = 3;
    const RichDocument original(std::vector<DocumentBlock>{
        Paragraph{{TextRun{"Spaced", {}}}, spaced},
        Paragraph{{TextRun{"Plain", {}}}, {}},
    });
    const RichDocument back = ODTParser::parse(ODTWriter::writeToData(original));
    const auto& first = odtfixture::paragraphAt(back, 0).style;
    EXPECT_TRUE(first.contextualSpacing);
    // Automatic space shows none at the start of the text, and the save
    // writes the space that shows.
    EXPECT_DOUBLE_EQ(first.spacingBefore, 0);
    // The margin after is the automatic amount and not the stated 3 points. ODT gets the automatic
    // space as an ordinary margin.
    EXPECT_DOUBLE_EQ(first.spacingAfter, autoSpacingPoints);
    // The plain paragraph right after the spaced one must not pick up its setting.
    EXPECT_FALSE(odtfixture::paragraphAt(back, 1).style.contextualSpacing);
}

} // namespace
} // namespace tarno
