// Shapes the model has no form for (a header's double rule, its page number
// in a circle, a rule in the body) travel through an edited DOCX save as
// they were, also when their paragraph or header was edited; the office
// suite draws them in the saved file as in the original.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Core/TarnoEngine/KeptShapesDocx.h"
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

std::string part(const Bytes& package, const std::string& path)
{
    const Bytes bytes = OOXMLArchive(package).readPart(path);
    return std::string(bytes.begin(), bytes.end());
}

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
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

} // namespace
} // namespace tarno
