// Forms as their authors laid them out: the lines a file's table states
// between its rows take room as the office suite gives it them, and check
// boxes stand in their lines as letters of their text do.

#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "OpenedDocument.h"

#include <QImage>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarno {
namespace {

using test::paragraph;

Bytes docx(const std::string& body)
{
    return fixture::makePackage(
        {{"word/document.xml",
          R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
              body + "</w:body></w:document>"}});
}

// The top of the first line of the block holding `text`.
qreal topOf(const test::OpenedDocument& opened, const QString& text)
{
    const QTextBlock block = opened.blockStarting(text);
    EXPECT_TRUE(block.isValid()) << text.toStdString();
    return block.isValid() ? block.layout()->lineAt(0).y() : 0;
}

// A one-column table of three rows, its every edge a line `eighths` of a
// point wide (none for 0), between a paragraph above and one below.
Bytes ruledTable(int eighths)
{
    std::string borders;
    if (eighths > 0) {
        borders = "<w:tblBorders>";
        for (const char* edge : {"top", "left", "bottom", "right", "insideH", "insideV"})
            borders += "<w:" + std::string(edge) + R"( w:val="single" w:sz=")" + std::to_string(eighths) +
                       R"(" w:space="0" w:color="auto"/>)";
        borders += "</w:tblBorders>";
    }
    std::string rows;
    for (const char* text : {"First", "Second", "Third"})
        rows += R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="4800" w:type="dxa"/></w:tcPr>)" + paragraph(text) +
                "</w:tc></w:tr>";
    return docx(paragraph("Above") + "<w:tbl><w:tblPr>" + borders +
                R"(</w:tblPr><w:tblGrid><w:gridCol w:w="4800"/></w:tblGrid>)" + rows + "</w:tbl>" +
                paragraph("Below"));
}

// Each line between rows adds its width to the table, and the table's top
// and bottom lines lie whole inside it, black where the file leaves their
// colour to the program ("auto"): six-point lines push the first row's text
// 6 points down, each further row 6 more, and what follows the table 24.
TEST(FormLayout, LinesBetweenRowsTakeTheirWidth)
{
    const test::OpenedDocument plain(ruledTable(0));
    const test::OpenedDocument ruled(ruledTable(48));
    EXPECT_NEAR(topOf(ruled, "First") - topOf(plain, "First"), 6, 0.01);
    EXPECT_NEAR(topOf(ruled, "Second") - topOf(plain, "Second"), 12, 0.01);
    EXPECT_NEAR(topOf(ruled, "Third") - topOf(plain, "Third"), 18, 0.01);
    EXPECT_NEAR(topOf(ruled, "Below") - topOf(plain, "Below"), 24, 0.01);

    // The table starts where the plain one's first row shows its text.
    const qreal tableTop = topOf(plain, "First") - ruled.layout->pageRect(0).top();
    const QImage page = ruled.drawnPage(0);
    const int x = 72 + 120; // inside the table, right of its text
    EXPECT_EQ(page.pixelColor(x, int(tableTop) + 3), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(x, int(tableTop) - 2), QColor(Qt::white));
}

// A paragraph of a check box form field of the text's size (as "sizeAuto"
// gives it) is a line of that text, and the box is drawn inside it: boxes
// in one cell stay beside the lines of text in the next.
TEST(FormLayout, ACheckBoxLineIsALineOfItsText)
{
    const std::string font =
        R"(<w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:sz w:val="24"/></w:rPr>)";
    const std::string box =
        "<w:p><w:r>" + font +
        R"(<w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Check1"/><w:enabled/>)"
        R"(<w:checkBox><w:sizeAuto/><w:default w:val="0"/></w:checkBox></w:ffData></w:fldChar>)"
        "</w:r><w:r>" +
        font + R"(<w:instrText xml:space="preserve"> FORMCHECKBOX </w:instrText></w:r><w:r>)" + font +
        R"(<w:fldChar w:fldCharType="end"/></w:r></w:p>)";
    const test::OpenedDocument opened(
        docx(paragraph("One") + box + box + paragraph("Two") + paragraph("Three") + paragraph("") + box));
    const qreal pitch = topOf(opened, "Three") - topOf(opened, "Two");
    EXPECT_NEAR(topOf(opened, "Two") - topOf(opened, "One"), 3 * pitch, 0.01);

    // The ink of a box with nothing above it lies within its line.
    const QTextLine line = opened.block(6).layout()->lineAt(0);
    const qreal pageTop = opened.layout->pageRect(0).top();
    const QImage page = opened.drawnPage(0);
    int highest = page.height();
    int lowest = -1;
    for (int y = int(line.y() - pageTop) - 8; y < int(line.y() - pageTop + line.height()) + 8; ++y) {
        for (int x = 60; x < 100; ++x) {
            if (page.pixelColor(x, y).lightness() < 160) {
                highest = std::min(highest, y);
                lowest = std::max(lowest, y);
            }
        }
    }
    ASSERT_GE(lowest, 0);
    EXPECT_GE(highest, int(line.y() - pageTop));
    EXPECT_LE(lowest, int(line.y() - pageTop + line.height()));
}

} // namespace
} // namespace tarno
