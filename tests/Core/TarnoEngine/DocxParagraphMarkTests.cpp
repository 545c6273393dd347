// The paragraph mark's run properties (w:pPr/w:rPr) and symbol-font
// characters (w:sym) are read, and written back as the file had them.

#include "DocxTestSupport.h"

#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxWriter.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace tarno {
namespace {

using namespace docxtest;

std::string writtenBody(const RichDocument& document)
{
    const Bytes xml = OOXMLArchive(DocxParser::writeToData(document)).readPart("word/document.xml");
    return std::string(xml.begin(), xml.end());
}

// 9-point Verdana marks over an 11-point Calibri style: empty paragraphs and
// list items sized by their marks.
const std::string markStyles =
    R"(<w:styles )" + std::string(namespaces) +
    R"(><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/>)"
    R"(<w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Small"><w:name w:val="Small"/><w:rPr><w:sz w:val="16"/></w:rPr></w:style>)"
    R"(</w:styles>)";

RichDocument markDocument()
{
    const std::string body =
        R"(<w:p><w:pPr><w:rPr><w:rFonts w:ascii="Verdana" w:hAnsi="Verdana"/><w:b/><w:sz w:val="18"/></w:rPr></w:pPr></w:p>)"
        R"(<w:p><w:pPr><w:rPr><w:sz w:val="18"/></w:rPr></w:pPr><w:r><w:rPr><w:sz w:val="28"/></w:rPr><w:t>big</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Small"/></w:pPr></w:p>)"
        R"(<w:p><w:r><w:t>plain</w:t></w:r></w:p>)";
    return readBody(body, {{"word/styles.xml", markStyles},
                           {"word/_rels/document.xml.rels",
                            relationshipsXml(relationship("rS", "styles", "styles.xml"))}});
}

TEST(DocxParagraphMark, TheMarkTakesItsStyleAndItsOwnProperties)
{
    const RichDocument document = markDocument();
    struct Case
    {
        std::size_t paragraph;
        std::string font;
        double size;
        bool bold;
    };
    // Own properties over the style's, the style's alone, the defaults'.
    for (const Case& c : {Case{0, "Verdana", 9, true}, Case{1, "Calibri", 9, false},
                          Case{2, "Calibri", 8, false}, Case{3, "Calibri", 11, false}}) {
        SCOPED_TRACE(c.paragraph);
        const MarkStyle& mark = paragraphAt(document, c.paragraph).style.markStyle;
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->fontName, c.font);
        EXPECT_EQ(mark->fontSize, c.size);
        EXPECT_EQ(mark->isBold, c.bold);
    }
    // The run keeps its own size: the mark is not the run's.
    EXPECT_EQ(textRunAt(paragraphAt(document, 1), 0).style.fontSize, 14);
}

TEST(DocxParagraphMark, ASaveWritesTheMarkAndReadsItBack)
{
    const RichDocument document = markDocument();
    const std::string xml = writtenBody(document);
    EXPECT_NE(xml.find(R"(<w:rPr><w:rFonts w:ascii="Verdana" w:hAnsi="Verdana" w:cs="Verdana"/>)"
                       R"(<w:b/><w:bCs/><w:sz w:val="18"/><w:szCs w:val="18"/></w:rPr></w:pPr></w:p>)"),
              std::string::npos)
        << xml;
    const RichDocument again = DocxParser::parse(DocxParser::writeToData(document));
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(paragraphAt(again, k).style.markStyle, paragraphAt(document, k).style.markStyle);
    }
}

TEST(DocxParagraphMark, AParagraphMadeHereWritesNoMark)
{
    const RichDocument document = RichDocument::fromParagraphs({Paragraph{{TextRun{"made here", {}}}, {}}});
    EXPECT_EQ(writtenBody(document).find("<w:pPr><w:rPr>"), std::string::npos);
}

TEST(DocxSymbols, ASymbolFontsOwnCharacterIsWrittenBackAsItsSymbol)
{
    const RichDocument document = readBody(
        R"(<w:p><w:r><w:t>tick </w:t><w:sym w:font="Wingdings" w:char="F097"/><w:sym w:font="Wingdings" w:char="6F"/>)"
        R"(<w:t> done</w:t></w:r></w:p>)");
    const std::string xml = writtenBody(document);
    EXPECT_NE(xml.find(R"(<w:sym w:font="Wingdings" w:char="F097"/>)"), std::string::npos) << xml;
    // No private-use character is left in the text.
    EXPECT_EQ(xml.find("\xEF\x82\x97"), std::string::npos);
    // Read back, the text is what it was.
    const RichDocument again = DocxParser::parse(DocxParser::writeToData(document));
    EXPECT_EQ(plainText(paragraphAt(again, 0)), plainText(paragraphAt(document, 0)));
}

TEST(DocxSymbols, APrivateUseCharacterWithoutAFaceStaysText)
{
    const RichDocument document =
        RichDocument::fromParagraphs({Paragraph{{TextRun{"a\xEF\x82\x97z", {}}}, {}}});
    const std::string xml = writtenBody(document);
    EXPECT_EQ(xml.find("<w:sym"), std::string::npos);
    EXPECT_NE(xml.find("a\xEF\x82\x97z"), std::string::npos);
}

// The definition of the automatic style the n-th paragraph of an ODT
// content part names.
std::string paragraphStyleOf(const std::string& content, std::size_t index)
{
    std::size_t at = 0;
    for (std::size_t k = 0; k <= index; ++k)
        at = content.find("<text:p text:style-name=\"", at) + 1;
    const std::size_t start = at - 1 + std::string_view("<text:p text:style-name=\"").size();
    const std::string name = content.substr(start, content.find('"', start) - start);
    const std::size_t definition = content.find("style:name=\"" + name + "\"");
    return content.substr(definition, content.find("</style:style>", definition) - definition);
}

// ODT has no mark of its own: a paragraph's style gives its size to an empty
// paragraph and a list label, and its face where every run states its own.
TEST(DocxParagraphMark, AnOdtSaveGivesTheMarksSizeToTheParagraphsStyle)
{
    const Bytes part = OOXMLArchive(ODTWriter::writeToData(markDocument())).readPart("content.xml");
    const std::string content(part.begin(), part.end());
    const std::string empty = paragraphStyleOf(content, 0);
    EXPECT_NE(empty.find("fo:font-size=\"9pt\""), std::string::npos) << empty;
    EXPECT_NE(empty.find("style:font-name=\"Verdana\""), std::string::npos) << empty;
    const std::string plain = paragraphStyleOf(content, 3);
    EXPECT_NE(plain.find("fo:font-size=\"11pt\""), std::string::npos) << plain;
}

} // namespace
} // namespace tarno
