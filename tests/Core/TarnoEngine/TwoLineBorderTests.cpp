// Borders drawn as two lines (double, thin and thick) as the DOCX and ODT
// readers find them and as both writers keep them.

#include "DocxTestSupport.h"

#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarno;
using namespace tarno::docxtest;

namespace {

using Style = BorderLine::Style;

// Paragraph edges keep w:sz as it stands, in eighths of a point, while cell edges are converted to
// points: a w:sz of 24 reads as 24 on the paragraph and as 3 in the cell.
TEST(TwoLineBorders, DocxParagraphAndCellEdgesKeepTheirLines)
{
    const RichDocument read = readBody(
        R"(<w:p><w:pPr><w:pBdr>)"
        R"(<w:top w:val="double" w:sz="6" w:space="1" w:color="000000"/>)"
        R"(<w:left w:val="thinThickMediumGap" w:sz="12" w:color="FF0000"/>)"
        R"(<w:bottom w:val="thickThinSmallGap" w:sz="24" w:space="4" w:color="000000"/>)"
        R"(<w:right w:val="thinThickThinSmallGap" w:sz="8" w:color="000000"/>)"
        R"(</w:pBdr></w:pPr><w:r><w:t>framed</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pBdr><w:top w:val="dashed" w:sz="4" w:color="000000"/></w:pBdr></w:pPr></w:p>)"
        R"(<w:tbl><w:tr><w:tc><w:tcPr><w:tcBorders>)"
        R"(<w:top w:val="thinThickSmallGap" w:sz="24" w:color="0000FF"/>)"
        R"(<w:bottom w:val="thickThinLargeGap" w:sz="16"/>)"
        R"(</w:tcBorders></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)");
    const ParagraphStyle& framed = paragraphAt(read, 0).style;
    EXPECT_EQ(framed.topBorderStyle, Style::doubled);
    EXPECT_EQ(framed.topBorderSize, 6);
    // The size of the gap is not kept: the medium gap here and the small gap of the cell's top
    // edge both read as thinThick.
    EXPECT_EQ(framed.leftBorderStyle, Style::thinThick);
    EXPECT_EQ(framed.bottomBorderStyle, Style::thickThin);
    EXPECT_EQ(framed.bottomBorderSize, 24);
    // Three lines are drawn as two; a dashed line is drawn solid.
    EXPECT_EQ(framed.rightBorderStyle, Style::doubled);
    EXPECT_EQ(paragraphAt(read, 1).style.topBorderStyle, Style::solid);

    // The index counts all blocks, so the table after two paragraphs is at 2.
    const BorderEdges& cell = tableAt(read, 2).rows.at(0).cells.at(0).borders;
    // 24 eighths of a point are 3 points; for the bottom edge, 16 eighths are 2.
    EXPECT_EQ(cell.top, (BorderLine{Style::thinThick, 3, "0000FF"}));
    // This edge has no w:color, and its colour stays unset instead of becoming black.
    EXPECT_EQ(cell.bottom, (BorderLine{Style::thickThin, 2, std::nullopt}));
}

// A paragraph with four kinds of border and a table cell with two; `save`
// writes and reads back.
void expectBordersSurvive(const std::function<RichDocument(const RichDocument&)>& save)
{
    // The model is built by hand rather than read from markup, so a failure points to the save or
    // the reading back of the format under test.
    ParagraphStyle style;
    style.topBorderColor = "000000";
    // Eighths of a point, so this line is 0.75 points wide.
    style.topBorderSize = 6;
    style.topBorderSpace = 1;
    style.topBorderStyle = Style::doubled;
    style.leftBorderColor = "FF0000";
    style.leftBorderSize = 16;
    style.leftBorderStyle = Style::thinThick;
    style.bottomBorderColor = "000000";
    style.bottomBorderSize = 24;
    style.bottomBorderSpace = 4;
    style.bottomBorderStyle = Style::thickThin;
    // The right edge gets a colour and a size but no style, and must come back as solid: a plain
    // line must not turn into a double one.
    style.rightBorderColor = "00FF00";
    style.rightBorderSize = 8;
    TableCell cell{{Paragraph{{TextRun{"cell", {}}}, {}}}};
    // Cell widths are in points, unlike the paragraph sizes above: 3 here is as wide as 24 there.
    cell.borders.top = BorderLine{Style::thinThick, 3, "0000FF"};
    cell.borders.bottom = BorderLine{Style::thickThin, 2, "000000"};
    cell.borders.left = BorderLine{Style::doubled, 1, "000000"};
    cell.borders.right = BorderLine{Style::solid, 1, "000000"};
    DocTable table;
    table.rows.push_back(TableRow{{cell}});
    // The framed paragraph is block 0 and the table block 1, the positions used to find them again
    // below.
    const RichDocument back = save(RichDocument({Paragraph{{TextRun{"framed", {}}}, style}, table}));

    const ParagraphStyle& read = paragraphAt(back, 0).style;
    EXPECT_EQ(read.topBorderStyle, Style::doubled);
    EXPECT_EQ(read.topBorderSize, 6);
    EXPECT_EQ(read.leftBorderStyle, Style::thinThick);
    EXPECT_EQ(read.leftBorderSize, 16);
    EXPECT_EQ(read.bottomBorderStyle, Style::thickThin);
    EXPECT_EQ(read.bottomBorderSize, 24);
    EXPECT_EQ(read.rightBorderStyle, Style::solid);

    const BorderEdges& edges = tableAt(back, 1).rows.at(0).cells.at(0).borders;
    // Cell edges are compared as whole lines, so style, width and colour must all survive.
    EXPECT_EQ(edges.top, cell.borders.top);
    EXPECT_EQ(edges.bottom, cell.borders.bottom);
    EXPECT_EQ(edges.left, cell.borders.left);
    EXPECT_EQ(edges.right, cell.borders.right);
}

// DocxParser both writes and reads here, so the test shows that the two directions agree; the
// markup itself is checked by the reading test above.
TEST(TwoLineBorders, SurviveADocxSave)
{
    expectBordersSurvive(
        [](const RichDocument& document) { return DocxParser::parse(DocxParser::writeToData(document)); });
}

// The same borders and expectations as for DOCX, so the paragraph sizes must come back in eighths
// of a point and the cell widths in points from this format too.
TEST(TwoLineBorders, SurviveAnOdtSave)
{
    expectBordersSurvive(
        [](const RichDocument& document) { return ODTParser::parse(ODTWriter::writeToData(document)); });
}

} // namespace
