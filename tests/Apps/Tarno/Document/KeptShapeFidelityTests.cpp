// Shapes the model has no form for (a header's double rule, its page number
// in a circle, a rule in the body) travel through an edited DOCX save as
// they were, also when their paragraph or header was edited; the office
// suite draws them in the saved file as in the original.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Core/TarnoEngine/KeptShapesDocx.h"
#include "../../../Core/TarnoEngine/ODTTestSupport.h"
#include "Document/TarnoDocument.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/KeptMarkup.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using odtfixture::part;
using suitefidelity::occurrences;
using suitefidelity::open;
using suitefidelity::savedAfterTyping;

std::size_t keptCount(const std::vector<DocumentBlock>& blocks)
{
    std::size_t count = 0;
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            count += std::count_if(paragraph->runs.begin(), paragraph->runs.end(),
                                   [](const Run& run) { return std::holds_alternative<KeptElement>(run); });
    }
    return count;
}

TEST(KeptShapeFidelity, HeaderAndBodyShapesSurviveEditsOfTheirText)
{
    TarnoDocument opened = open(keptshapes::package(false, true), ContentType::docx());
    // The body's rule stands in the paragraph that gets the word typed; the
    // header gets one too, so both are converted from the editor's text.
    QTextCursor body(opened.attributedText.get());
    body.movePosition(QTextCursor::Start);
    body.movePosition(QTextCursor::EndOfBlock);
    body.insertText(QStringLiteral(" Edited."));
    ASSERT_TRUE(opened.headerAttributedText);
    QTextCursor header(opened.headerAttributedText->firstBlock());
    header.movePosition(QTextCursor::EndOfBlock);
    header.insertText(QStringLiteral(" 2024"));
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());

    const RichDocument reread = DocxParser::parse(saved);
    EXPECT_EQ(keptCount(reread.headerBlocks), 2u);
    EXPECT_EQ(keptCount(reread.blocks), 1u);
    const std::string headerXml = part(saved, "word/header1.xml");
    EXPECT_NE(headerXml.find("Annual report 2024"), std::string::npos);
    EXPECT_NE(headerXml.find("prst=\"line\""), std::string::npos);
    EXPECT_NE(headerXml.find("prst=\"ellipse\""), std::string::npos);
    // The circle's number once in its shape and once in its fallback: the
    // paragraph the editor showed for it is not written a third time.
    EXPECT_EQ(occurrences(headerXml, "PAGE"), 2u) << headerXml;
    const std::string bodyXml = part(saved, "word/document.xml");
    EXPECT_NE(bodyXml.find("Edited."), std::string::npos);
    EXPECT_EQ(occurrences(bodyXml, "prst=\"line\""), 1u);
}

TEST(KeptShapeFidelity, ASplitParagraphKeepsItsShapeOnce)
{
    TarnoDocument opened = open(keptshapes::package(false, true), ContentType::docx());
    // Return in the middle of the rule's paragraph: both halves carry its
    // shapes in the editor, the file gets them once.
    QTextCursor cursor(opened.attributedText.get());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextWord);
    cursor.insertBlock();
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());
    EXPECT_EQ(occurrences(part(saved, "word/document.xml"), "prst=\"line\""), 1u);
}

// The pixels of the first page's top band, at 36 dots to the inch, near the
// colour (RRGGBB) the shapes are drawn in.
int pixelsOfColour(const std::filesystem::path& pdf, QRgb colour)
{
    const auto pdftoppm = testing::findTool("pdftoppm");
    if (!pdftoppm)
        return -1;
    const std::filesystem::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
    testing::runTool(*pdftoppm,
                     {"-r", "36", "-f", "1", "-l", "1", "-png", "-singlefile", pdf.string(), prefix.string()},
                     pdf.parent_path());
    const QImage page(QString::fromStdString(prefix.string() + ".png"));
    if (page.isNull())
        return -1;
    int count = 0;
    for (int y = 0; y < page.height() / 8; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(colour)) < 40 && std::abs(qGreen(pixel) - qGreen(colour)) < 40 &&
                std::abs(qBlue(pixel) - qBlue(colour)) < 40)
                ++count;
        }
    }
    return count;
}

TEST(KeptShapeFidelity, TheSuiteDrawsTheSavedHeaderShapes)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice || !testing::findTool("pdftoppm"))
        GTEST_SKIP() << "the office suite or poppler-utils is not installed";
    const Bytes original = keptshapes::package(false, true);
    TarnoDocument opened = open(original, ContentType::docx());
    suitefidelity::SuiteRun suite;
    suite.add("shapes-original.docx", original);
    suite.add("shapes-saved.docx", savedAfterTyping(opened, ContentType::docx()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    for (const QRgb colour : {qRgb(0xC0, 0x00, 0x00), qRgb(0xFF, 0xC0, 0x00)}) {
        SCOPED_TRACE(QString::number(colour, 16).toStdString());
        const int before = pixelsOfColour(suite.convertedPath("shapes-original.docx"), colour);
        const int after = pixelsOfColour(suite.convertedPath("shapes-saved.docx"), colour);
        ASSERT_GT(before, 0);
        EXPECT_NEAR(after, before, before / 10 + 2);
    }
}

// A footer whose page number stands in a circle drawn as an older kind of
// shape, in a block of page numbers, its text box's paragraph in the
// file's own footer style: single lines, where the saved file's default
// paragraph would take more room than the circle has.
Bytes circledPageNumberDocx()
{
    const std::string w =
        R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:w10="urn:schemas-microsoft-com:office:word")";
    const std::string declaration = keptshapes::declaration;
    const std::string footer =
        declaration + "<w:ftr " + w +
        R"x(><w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Page Numbers (Bottom of Page)"/>)x"
        R"(<w:docPartUnique/></w:docPartObj></w:sdtPr><w:sdtContent><w:p><w:pPr><w:pStyle w:val="Pie"/></w:pPr>)"
        R"(<w:r><w:pict><v:oval id="Oval 3" style="position:absolute;margin-left:0;margin-top:0;width:44.25pt;)"
        R"(height:44.25pt;z-index:1;mso-position-horizontal:center;mso-position-horizontal-relative:margin;)"
        R"(mso-position-vertical:center;mso-position-vertical-relative:bottom-margin-area;v-text-anchor:middle" )"
        R"(filled="f" strokecolor="#a7bfde" strokeweight="1pt"><v:textbox inset=",0,,0"><w:txbxContent><w:p>)"
        R"(<w:pPr><w:pStyle w:val="Pie"/><w:jc w:val="center"/></w:pPr><w:r><w:fldChar w:fldCharType="begin"/>)"
        R"(</w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r>)"
        R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/>)"
        R"(</w:r></w:p></w:txbxContent></v:textbox><w10:wrap anchorx="margin" anchory="margin"/></v:oval>)"
        R"(</w:pict></w:r></w:p></w:sdtContent></w:sdt></w:ftr>)";
    const std::string styles =
        declaration + "<w:styles " + w +
        R"(><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>)"
        R"(<w:spacing w:line="276" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Pie"><w:name w:val="footer"/><w:basedOn w:val="Normal"/>)"
        R"(<w:pPr><w:spacing w:line="240" w:lineRule="auto"/></w:pPr></w:style></w:styles>)";
    const std::string document =
        declaration + "<w:document " + w +
        R"(><w:body><w:p><w:r><w:t>Body text.</w:t></w:r></w:p><w:sectPr>)"
        R"(<w:footerReference w:type="default" r:id="rFooter"/><w:pgSz w:w="12240" w:h="15840"/>)"
        R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" )"
        R"(w:gutter="0"/></w:sectPr></w:body></w:document>)";
    const std::string part = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string relationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return fixture::makePackage(
        {{"[Content_Types].xml",
          declaration +
              R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
              R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
              R"(<Default Extension="xml" ContentType="application/xml"/>)"
              R"(<Override PartName="/word/document.xml" ContentType=")" +
              part + R"(document.main+xml"/><Override PartName="/word/styles.xml" ContentType=")" + part +
              R"(styles+xml"/><Override PartName="/word/footer1.xml" ContentType=")" + part +
              R"(footer+xml"/></Types>)"},
         {"_rels/.rels",
          declaration +
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type=")" +
              relationship + R"(officeDocument" Target="word/document.xml"/></Relationships>)"},
         {"word/_rels/document.xml.rels",
          declaration +
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rStyles" Type=")" +
              relationship + R"(styles" Target="styles.xml"/><Relationship Id="rFooter" Type=")" +
              relationship + R"(footer" Target="footer1.xml"/></Relationships>)"},
         {"word/document.xml", document},
         {"word/styles.xml", styles},
         {"word/footer1.xml", footer}});
}

TEST(KeptShapeFidelity, AKeptShapesTextBoxKeepsTheStyleItsParagraphNames)
{
    const Bytes original = circledPageNumberDocx();
    TarnoDocument opened = open(original, ContentType::docx());
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());

    const RichDocument reread = DocxParser::parse(saved);
    EXPECT_EQ(keptCount(reread.footerBlocks), 1u);
    const std::string styles = part(saved, "word/styles.xml");
    const auto footerStyle = styles.find(R"(w:styleId="Pie")");
    ASSERT_NE(footerStyle, std::string::npos) << styles;
    EXPECT_NE(styles.find(R"(w:line="240")", footerStyle), std::string::npos) << styles;
    // Saved again, the style is there once.
    TarnoDocument again = open(saved, ContentType::docx());
    const std::string twice = part(savedAfterTyping(again, ContentType::docx()), "word/styles.xml");
    EXPECT_EQ(occurrences(twice, R"(w:styleId="Pie")"), 1u) << twice;

    const auto soffice = testing::findTool("soffice");
    if (!soffice || !testing::findTool("pdftotext"))
        GTEST_SKIP() << "the office suite or poppler-utils is not installed";
    suitefidelity::SuiteRun suite;
    suite.add("circle-original.docx", original);
    suite.add("circle-saved.docx", saved);
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto before = suitefidelity::suitePages(suite.convertedPath("circle-original.docx"));
    const auto after = suitefidelity::suitePages(suite.convertedPath("circle-saved.docx"));
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    // The circle shows the page number alone, as in the original.
    EXPECT_TRUE(before[0].text.contains(QStringLiteral("\n1\n")));
    EXPECT_TRUE(after[0].text.contains(QStringLiteral("\n1\n"))) << after[0].text.toStdString();
}

} // namespace
} // namespace tarno
