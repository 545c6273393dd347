// A table row's height, exact or at least, is read from DOCX (w:trHeight) and
// ODT (style:row-height, style:min-row-height) and written back to both.

#include "DocxTestSupport.h"

#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarno {
namespace {

using namespace docxtest;
using Rule = RowHeight::Rule;

// One row with a single cell. The properties are raw markup placed ahead of the cell, and the text
// is not escaped, so it must not hold "<" or "&".
std::string row(std::string_view properties, std::string_view text)
{
    return "<w:tr>" + std::string(properties) + "<w:tc><w:p><w:r><w:t>" + std::string(text) +
           "</w:t></w:r></w:p></w:tc></w:tr>";
}

// Gives one entry per row, in row order, for a table that is the document's first block. A row
// without a height gives nullopt, so positions still match the rows.
std::vector<std::optional<RowHeight>> heightsOf(const RichDocument& document)
{
    std::vector<std::optional<RowHeight>> heights;
    for (const TableRow& tableRow : tableAt(document, 0).rows)
        heights.push_back(tableRow.height);
    return heights;
}

RichDocument tableOfHeights()
{
    return readBody("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>" +
                    row(R"(<w:trPr><w:trHeight w:val="567" w:hRule="exact"/></w:trPr>)", "exact") +
                    row(R"(<w:trPr><w:cantSplit/><w:trHeight w:val="400"/></w:trPr>)", "unstated rule") +
                    row(R"(<w:trPr><w:trHeight w:val="300" w:hRule="atLeast"/></w:trPr>)", "at least") +
                    row(R"(<w:trPr><w:trHeight w:val="900" w:hRule="auto"/></w:trPr>)", "auto") +
                    row("", "none") + "</w:tbl><w:p/>");
}

// w:val counts twentieths of a point: 567 / 20 = 28.35, 400 / 20 = 20 and 300 / 20 = 15. A missing
// w:hRule means at least. With "auto" the 900 is dropped, so that row reads like the last one,
// which states no height.
const std::vector<std::optional<RowHeight>> expectedHeights{
    RowHeight{28.35, Rule::exact}, RowHeight{20, Rule::atLeast}, RowHeight{15, Rule::atLeast}, std::nullopt,
    std::nullopt};

TEST(RowHeights, ReadFromDocxAsExactOrAtLeast)
{
    EXPECT_EQ(heightsOf(tableOfHeights()), expectedHeights);
}

// Both saves start from the same document and are held to the same list, so the rows without a
// height must not gain one either.
TEST(RowHeights, KeptThroughDocxAndOdtSaves)
{
    const RichDocument document = tableOfHeights();
    EXPECT_EQ(heightsOf(DocxParser::parse(DocxParser::writeToData(document))), expectedHeights);
    EXPECT_EQ(heightsOf(ODTParser::parse(ODTWriter::writeToData(document))), expectedHeights);
}

} // namespace
} // namespace tarno
