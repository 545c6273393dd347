// A table a little wider than the text runs on into the right margin, as
// where it was written, and its saves keep the widths its cells and tab
// stops were written for; only one wider than the paper is made to fit.

#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

std::vector<double> shownColumns(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<QTextTable*>(frame)) {
            std::vector<double> widths;
            for (const QTextLength& width : table->format().columnWidthConstraints())
                widths.push_back(width.rawValue());
            return widths;
        }
    }
    return {};
}

std::vector<double> savedColumns(const RichDocument& model)
{
    for (const DocumentBlock& block : model.blocks) {
        if (const auto* table = std::get_if<DocTable>(&block))
            return table->gridColumns;
    }
    return {};
}

// A page 595 points wide with 42.55 and 56.7 points of margin: the text
// is 495.95 points wide, with 56.7 more to the paper's right edge.
Bytes tableOfGrid(const std::vector<int>& twips)
{
    std::string grid;
    std::string row = "<w:tr>";
    for (const int width : twips) {
        grid += R"(<w:gridCol w:w=")" + std::to_string(width) + R"("/>)";
        row += R"(<w:tc><w:tcPr><w:tcW w:w=")" + std::to_string(width) +
               R"(" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>)";
    }
    return suitefidelity::wordPackage(
        R"(<w:tbl><w:tblPr><w:tblInd w:w="-71" w:type="dxa"/><w:tblLayout w:type="fixed"/></w:tblPr><w:tblGrid>)" +
        grid + "</w:tblGrid>" + row + "</w:tr></w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p>" +
        R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
        R"(<w:pgMar w:top="1134" w:right="1134" w:bottom="851" w:left="851" w:header="720" w:footer="284"/></w:sectPr>)");
}

TEST(TableIntoMarginFidelity, ATableALittleWiderThanTheTextKeepsItsColumnsShownAndSaved)
{
    TarnoDocument opened = open(tableOfGrid({1066, 8080, 919}), ContentType::docx());
    // 503.25 points from 3.55 left of the text, into the right margin.
    const std::vector<double> expected{53.3, 404, 45.95};
    const std::vector<double> shown = shownColumns(*opened.attributedText);
    const std::vector<double> saved =
        savedColumns(DocxParser::parse(savedAfterTyping(opened, ContentType::docx())));
    ASSERT_EQ(shown.size(), expected.size());
    ASSERT_EQ(saved.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(shown[k], expected[k], 0.1) << "column " << k;
        EXPECT_NEAR(saved[k], expected[k], 0.1) << "saved column " << k;
    }
}

TEST(TableIntoMarginFidelity, ATableWiderThanThePaperIsMadeToFitIt)
{
    TarnoDocument opened = open(tableOfGrid({7000, 7000}), ContentType::docx());
    const std::vector<double> shown = shownColumns(*opened.attributedText);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shown[0], shown[1], 0.01);
    // Past the text's width, within the paper's 595.3 points.
    EXPECT_GT(shown[0] + shown[1], 500);
    EXPECT_LT(shown[0] + shown[1], 595.3 - 42.55 + 10);
}

} // namespace
} // namespace tarno
