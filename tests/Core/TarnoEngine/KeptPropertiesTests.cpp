// The properties of runs, paragraphs, tables, rows, cells and sections that
// the model has no field for travel through a DOCX save as the file held
// them, in the order the format's schema gives, and never twice.

#include "DocxTestSupport.h"

#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxKeptProperties.h"
#include "TarnoEngine/DocxWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarno {
namespace {

using namespace docxtest;

constexpr std::string_view w14Namespace = "http://schemas.microsoft.com/office/word/2010/wordml";

// Block 0 is the table and block 1 the paragraph, which the tests rely on by index. Properties the
// model has fields for, such as bold and jc, are mixed with ones it can only keep, so a save has
// to merge the two. vAlign is on both sides: the cell's is not among the kept names, the section's
// is.
const std::string body =
    R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblLayout w:type="fixed"/><w:tblLook w:val="04A0"/></w:tblPr>)"
    R"(<w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:trPr><w:cantSplit/><w:trHeight w:val="400"/></w:trPr>)"
    R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/><w:noWrap/><w:vAlign w:val="center"/></w:tcPr>)"
    R"(<w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
    R"(<w:p><w:pPr><w:keepNext/><w:widowControl w:val="0"/><w:spacing w:after="0"/><w:jc w:val="center"/>)"
    R"(<w:rPr><w:lang w:val="de-DE"/></w:rPr></w:pPr>)"
    R"(<w:r><w:rPr><w:b/><w:kern w:val="28"/><w:lang w:val="de-DE"/><w14:ligatures w14:val="standard"/></w:rPr>)"
    R"(<w:t>Text</w:t></w:r></w:p>)"
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgBorders w:offsetFrom="page"><w:top w:val="single" w:sz="4" w:space="24" w:color="auto"/></w:pgBorders>)"
    R"(<w:lnNumType w:countBy="1"/>)"
    R"(<w:printerSettings r:id="rIdPrinter"/><w:vAlign w:val="center"/></w:sectPr>)";

// Binds the w14 prefix on the root, since the run's ligatures element uses it. Each call parses
// anew, so a test may edit its document freely.
RichDocument readFixture()
{
    const std::string document = "<w:document " + std::string(namespaces) + " xmlns:w14=\"" +
                                 std::string(w14Namespace) + "\"><w:body>" + body + "</w:body></w:document>";
    return DocxParser::parse(fixture::makePackage({{"word/document.xml", document}}));
}

// Names come in the order they are held, so comparing the lists also catches a swapped or doubled
// property.
std::vector<std::string> names(const KeptProperties& kept)
{
    std::vector<std::string> out;
    for (const KeptProperty& property : kept.children())
        out.push_back(property.name);
    return out;
}

// Goes through a whole save and reads the part back out of the package, so the checks see the XML
// as it would be on disk.
std::string documentPart(const RichDocument& document)
{
    const OOXMLArchive archive(DocxWriter(document).writeToData());
    const Bytes bytes = archive.readPart("word/document.xml");
    return std::string(bytes.begin(), bytes.end());
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

using Names = std::vector<std::string>;

// Run on the opened document and again on the one read back after a save, so both must hold
// exactly the same lists.
void expectKept(const RichDocument& document)
{
    const DocTable& table = tableAt(document, 0);
    EXPECT_EQ(names(table.keptProperties), (Names{"tblLayout", "tblLook"}));
    EXPECT_EQ(names(table.rows.at(0).keptProperties), (Names{"cantSplit"}));
    EXPECT_EQ(names(table.rows.at(0).cells.at(0).keptProperties), (Names{"noWrap"}));
    const Paragraph& paragraph = paragraphAt(document, 1);
    EXPECT_EQ(names(paragraph.style.keptProperties), (Names{"keepNext", "widowControl"}));
    // Guards the dereference below; a failure leaves this helper only, and the calling test goes
    // on.
    ASSERT_TRUE(paragraph.style.markStyle);
    EXPECT_EQ(names(paragraph.style.markStyle->keptProperties), (Names{"lang"}));
    // The names carry no prefix: w14:ligatures is listed as plain ligatures.
    EXPECT_EQ(names(textRunAt(paragraph, 0).style.keptProperties), (Names{"kern", "lang", "ligatures"}));
    // A child naming a relationship would need its part: it is not kept.
    EXPECT_EQ(names(document.sectionKeptProperties), (Names{"pgBorders", "lnNumType", "vAlign"}));
}

TEST(KeptProperties, WhatTheModelDoesNotHoldIsReadAndComesBackThroughASave)
{
    const RichDocument opened = readFixture();
    expectKept(opened);
    EXPECT_TRUE(textRunAt(paragraphAt(opened, 1), 0).style.isBold);

    const std::string xml = documentPart(opened);
    // lang and vAlign would fail a count of one, as each rightly stands twice: lang in the
    // paragraph mark and the run, vAlign in the cell and the section.
    for (const std::string element :
         {"<w:tblLayout", "<w:tblLook", "<w:cantSplit", "<w:keepNext", "<w:widowControl", "<w:kern",
          "<w14:ligatures", "<w:lnNumType", "<w:pgBorders"})
        EXPECT_EQ(count(xml, element), 1u) << element;
    // In the schema's order among the children the writer writes: each
    // list in the order it stands after `anchor`.
    const auto inOrder = [&](std::string_view anchor, std::initializer_list<std::string_view> elements) {
        std::size_t at = xml.find(anchor);
        for (const std::string_view element : elements) {
            // A missing anchor leaves the position at npos, which is passed on here and ends in
            // false.
            const std::size_t next = at == std::string::npos ? at : xml.find(element, at);
            if (next == std::string::npos)
                return false;
            // The next search starts at this match, so other elements may stand between two listed
            // ones. A closing tag at the end of a list bounds it: were the cell's vAlign lost, the
            // section's would be found instead, with no closing tcPr after it.
            at = next;
        }
        return true;
    };
    // tblCellMar is not in the fixture; the writer adds it, and the kept tblLayout and tblLook
    // have to land on either side of it.
    EXPECT_TRUE(inOrder("<w:tbl>", {"<w:tblW ", "<w:tblLayout", "<w:tblCellMar", "<w:tblLook", "</w:tblPr>"}))
        << xml;
    EXPECT_TRUE(inOrder("<w:tr>", {"<w:trPr>", "<w:cantSplit/>", "</w:trPr>", "<w:tc>"})) << xml;
    EXPECT_TRUE(inOrder("<w:tc>", {"<w:tcW ", "<w:noWrap", "<w:vAlign", "</w:tcPr>"})) << xml;
    EXPECT_TRUE(inOrder("<w:keepNext/>", {"<w:widowControl", "<w:spacing", "<w:jc w:val=\"center\"",
                                          "<w:rPr><w:lang", "</w:pPr>"}))
        << xml;
    // Anchored past the paragraph's properties, so the lang found is the run's and not the mark's.
    EXPECT_TRUE(inOrder("</w:pPr><w:r>", {"<w:b/>", "<w:kern", "<w:lang", "<w14:ligatures", "</w:rPr>"}))
        << xml;
    EXPECT_TRUE(
        inOrder("<w:sectPr>", {"<w:pgMar", "<w:pgBorders", "<w:lnNumType", "<w:vAlign", "</w:sectPr>"}))
        << xml;
    EXPECT_EQ(xml.find("printerSettings"), std::string::npos);

    const RichDocument reread = DocxParser::parse(DocxWriter(opened).writeToData());
    expectKept(reread);
}

TEST(KeptProperties, AnEditChangesOnlyWhatItSetsAndNothingIsWrittenTwice)
{
    RichDocument document = readFixture();
    Paragraph& paragraph = std::get<Paragraph>(document.blocks.at(1));
    TextRun& run = std::get<TextRun>(paragraph.runs.at(0));
    run.style.isBold = false;
    // The w:sz element counts half points, so 16 is written as 32 below.
    run.style.fontSize = 16;
    paragraph.style.alignment = ParagraphStyle::TextAlignment::right;
    const std::string xml = documentPart(document);
    EXPECT_EQ(count(xml, "<w:b/>"), 0u);
    EXPECT_EQ(count(xml, "<w:sz w:val=\"32\"/>"), 1u);
    // Kept properties of the edited run and paragraph survive with their values, though bold, size
    // and alignment beside them changed.
    EXPECT_EQ(count(xml, "<w:kern w:val=\"28\"/>"), 1u);
    EXPECT_EQ(count(xml, "<w:jc w:val=\"right\"/>"), 1u);
    EXPECT_EQ(count(xml, "<w:keepNext/>"), 1u);
}

TEST(KeptProperties, AKeptChildOfANameTheWriterWritesIsLeftOut)
{
    // As when the model learns a property a set read earlier still holds.
    const KeptProperties kept({{"sz", "<w:sz w:val=\"99\"/>"}, {"kern", "<w:kern w:val=\"2\"/>"}});
    std::string out = "<w:rPr>";
    // The offset just after the opening tag, 7 here, marks where the element's children begin; the
    // closing tag is not yet appended when the kept ones are inserted.
    const std::size_t start = out.size();
    out += "<w:b/><w:sz w:val=\"20\"/><w:rtl/>";
    docx::insertKeptProperties(out, start, docx::PropertyElement::run, kept);
    // The written sz of 20 wins and the kept 99 is dropped, while kern goes between b and sz, its
    // place in the schema, and not at the end.
    EXPECT_EQ(out, "<w:rPr><w:b/><w:kern w:val=\"2\"/><w:sz w:val=\"20\"/><w:rtl/>");
}

} // namespace
} // namespace tarno
