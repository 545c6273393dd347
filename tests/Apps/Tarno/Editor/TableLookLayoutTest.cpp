// A table is drawn with what its style gives its parts: the header row's
// fill, the fill of alternate rows, and content set in the middle or at the
// foot of a row taller than it.

#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "OpenedDocument.h"

#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// Builds a three-row table whose style centres cell content, fills the header row with 999999 and
// the second horizontal band with E6E6E6. The header's outer cells override the centring with
// their own alignment, while its middle cell and the rows below rely on the style.
Bytes styledTableDocx()
{
    const std::string w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    const auto conditional = [](std::string_view type, std::string_view fill) {
        return R"(<w:tblStylePr w:type=")" + std::string(type) +
               R"("><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill=")" + std::string(fill) +
               R"("/></w:tcPr></w:tblStylePr>)";
    };
    const std::string styles = "<w:styles " + w +
                               R"(><w:style w:type="table" w:styleId="Looks"><w:name w:val="Looks"/>)"
                               R"(<w:tcPr><w:vAlign w:val="center"/></w:tcPr>)" +
                               conditional("firstRow", "999999") + conditional("band2Horz", "E6E6E6") +
                               "</w:style></w:styles>";
    const auto cell = [](std::string_view text, std::string_view properties = {}) {
        // A cell's own properties go into its tcPr, where they take precedence over the table
        // style's.
        return R"(<w:tc><w:tcPr><w:tcW w:w="2400" w:type="dxa"/>)" + std::string(properties) + "</w:tcPr>" +
               test::paragraph(std::string(text)) + "</w:tc>";
    };
    // Rows of 60 points, far taller than their lines.
    const std::string tall = R"(<w:trPr><w:trHeight w:val="1200"/></w:trPr>)";
    const std::string table =
        R"(<w:tbl><w:tblPr><w:tblStyle w:val="Looks"/><w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>)"
        R"(<w:gridCol w:w="2400"/><w:gridCol w:w="2400"/><w:gridCol w:w="2400"/></w:tblGrid>)"
        "<w:tr>" +
        tall + cell("Top", R"(<w:vAlign w:val="top"/>)") + cell("Middle") +
        cell("Bottom", R"(<w:vAlign w:val="bottom"/>)") + "</w:tr><w:tr>" + tall + cell("Odd") + cell("o") +
        cell("o") + "</w:tr><w:tr>" + tall + cell("Even") + cell("e") + cell("e") + "</w:tr></w:tbl>" +
        test::paragraph("After");
    return fixture::makePackage(
        {{"word/document.xml", "<w:document " + w + "><w:body>" + table + "</w:body></w:document>"},
         {"word/styles.xml", styles}});
}

TEST(TableLookLayout, CellsAreDrawnWithTheirStylesFillsAndTheirContentInPlace)
{
    test::OpenedDocument opened(styledTableDocx());
    // Finds the first line of the paragraph starting with a word. It uses EXPECT because a lambda
    // that returns a value cannot use ASSERT, and hands back an empty QTextLine on failure.
    const auto line = [&](const QString& word) {
        const QTextBlock block = opened.blockStarting(word);
        EXPECT_TRUE(block.isValid() && block.layout()->lineCount() > 0) << word.toStdString();
        return block.isValid() && block.layout()->lineCount() > 0 ? block.layout()->lineAt(0) : QTextLine();
    };
    const qreal top = line(QStringLiteral("Top")).y();
    const qreal middle = line(QStringLiteral("Middle")).y();
    const qreal bottom = line(QStringLiteral("Bottom")).y();
    // Guards the next check: if alignment were ignored, all three lines would share one height and
    // the middle would trivially lie halfway.
    EXPECT_GT(bottom - top, 25);
    EXPECT_NEAR(middle - top, (bottom - top) / 2, 0.5);
    // The rows below stand in the middle too, by their style.
    EXPECT_GT(line(QStringLiteral("Odd")).y() - (top + 60), 10);

    const QImage page = opened.drawnPage(0);
    const auto fillBeside = [&](const QString& word) {
        const QTextLine shown = line(word);
        // Samples 3 left of the text and 3 below its line's top, to hit the cell's fill instead of
        // a glyph. Line positions run down the whole layout, so the page's top is subtracted to
        // get a row in the image.
        return page.pixelColor(int(shown.x() - 3), int(shown.y() - opened.layout->pageRect(0).top() + 3));
    };
    EXPECT_EQ(fillBeside(QStringLiteral("Top")), QColor(0x99, 0x99, 0x99));
    // Bands are counted after the header row, making this the first band, for which the style
    // gives no fill, so the white page shows. Counting from the header would make it the second
    // band and turn it E6E6E6.
    EXPECT_EQ(fillBeside(QStringLiteral("Odd")), QColor(Qt::white));
    EXPECT_EQ(fillBeside(QStringLiteral("Even")), QColor(0xE6, 0xE6, 0xE6));
}

} // namespace
} // namespace tarno
