// A table shows what its style gives each of its parts: the header row,
// bands of rows and columns, the first and last rows and columns, as its
// w:tblLook picks them, and the cell look (fill, vertical alignment) the
// style gives all its cells. Saves write what the cells show.

#include "DocxTestSupport.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarno {
namespace {

using docxtest::partXml;
using docxtest::readBody;
using docxtest::tableAt;

std::string conditional(std::string_view type, std::string_view fill, std::string_view more = "")
{
    return R"(<w:tblStylePr w:type=")" + std::string(type) + R"(">)" + std::string(more) +
           R"(<w:tcPr><w:shd w:val="clear" w:color="auto" w:fill=")" + std::string(fill) +
           R"("/></w:tcPr></w:tblStylePr>)";
}

std::string tableXml(std::string_view properties, const std::vector<std::vector<std::string>>& cells)
{
    std::string xml = "<w:tbl><w:tblPr>" + std::string(properties) + "</w:tblPr><w:tblGrid>";
    for (std::size_t c = 0; c < cells.front().size(); ++c)
        xml += R"(<w:gridCol w:w="1500"/>)";
    xml += "</w:tblGrid>";
    for (const auto& row : cells) {
        xml += "<w:tr>";
        for (const std::string& cell : row)
            xml += "<w:tc><w:tcPr>" + cell + "</w:tcPr><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
        xml += "</w:tr>";
    }
    return xml + "</w:tbl><w:p/>";
}

// Each cell's fill ("-" for none) and where its content stands (^ top,
// = centre, _ bottom, nothing when unstated), rows separated by "|".
std::string looks(const DocTable& table)
{
    std::string out;
    for (const TableRow& row : table.rows) {
        if (!out.empty())
            out += "| ";
        for (const TableCell& cell : row.cells) {
            out += cell.backgroundColor.value_or("-");
            if (cell.verticalAlignment)
                out += *cell.verticalAlignment == TableCell::VerticalAlignment::center   ? "="
                       : *cell.verticalAlignment == TableCell::VerticalAlignment::bottom ? "_"
                                                                                         : "^";
            out += " ";
        }
    }
    return out;
}

// The header row's fill and bold text, bands of rows, and the style's
// centring, where a cell says nothing of its own: a cell's own fill, its
// fill of none ("auto") and its own alignment stand.
TEST(DocxTableLook, CellsShowTheirStylesLooksWhereTheyStateNone)
{
    const std::string styles = partXml(
        "styles",
        R"(<w:style w:type="table" w:styleId="Looks"><w:name w:val="Looks"/>)"
        R"(<w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="auto"/><w:vAlign w:val="center"/></w:tcPr>)" +
            conditional("firstRow", "999999", "<w:rPr><w:b/></w:rPr>") + conditional("band1Horz", "FFFFFF") +
            conditional("band2Horz", "E6E6E6") + "</w:style>");
    const std::string look =
        R"(<w:tblStyle w:val="Looks"/><w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" )"
        R"(w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>)";
    const std::string noFill = R"(<w:shd w:val="clear" w:color="auto" w:fill="auto"/>)";
    const std::string ownFill = R"(<w:shd w:val="clear" w:color="auto" w:fill="A6A6A6"/>)";
    const std::string bottom = R"(<w:vAlign w:val="bottom"/>)";
    const RichDocument read =
        readBody(tableXml(look, {{noFill, ownFill, ""}, {"", "", bottom}, {"", "", ""}, {"", "", ""}}),
                 {{"word/styles.xml", styles}});
    const std::string expected =
        "-= A6A6A6= 999999= | FFFFFF= FFFFFF= FFFFFF_ | E6E6E6= E6E6E6= E6E6E6= | FFFFFF= FFFFFF= FFFFFF= ";
    const DocTable& table = tableAt(read, 0);
    EXPECT_EQ(looks(table), expected);
    EXPECT_TRUE(docxtest::textRunAt(table.rows[0].cells[2].paragraphs.at(0), 0).style.isBold);
    EXPECT_FALSE(docxtest::textRunAt(table.rows[1].cells[2].paragraphs.at(0), 0).style.isBold);

    const std::vector<std::pair<const char*, RichDocument>> saves{
        {"docx", DocxParser::parse(DocxParser::writeToData(read))},
        {"odt", ODTParser::parse(ODTWriter::writeToData(read))}};
    for (const auto& [format, again] : saves) {
        SCOPED_TRACE(format);
        EXPECT_EQ(looks(tableAt(again, 0)), expected);
        EXPECT_TRUE(docxtest::textRunAt(tableAt(again, 0).rows[0].cells[2].paragraphs.at(0), 0).style.isBold);
    }
}

// Which conditional formats a table shows: its w:tblLook's attributes,
// else the bits of its w:val, else the header row, the first column and
// bands of rows. Bands of rows go over bands of columns, the first and
// last columns over those, the first and last rows over the columns, and
// a corner over all; a style based on another takes its formats.
TEST(DocxTableLook, TheLookPicksTheFormatsInTheirOrder)
{
    const std::string styles =
        partXml("styles", R"(<w:style w:type="table" w:styleId="Looks"><w:name w:val="Looks"/>)" +
                              conditional("band1Vert", "110000") + conditional("band2Vert", "220000") +
                              conditional("band1Horz", "003300") + conditional("band2Horz", "004400") +
                              conditional("firstCol", "0000FF") + conditional("lastCol", "FFFF00") +
                              conditional("firstRow", "FF0000") + conditional("lastRow", "00FF00") +
                              conditional("nwCell", "FF00FF") + "</w:style>" +
                              R"(<w:style w:type="table" w:styleId="Child"><w:basedOn w:val="Looks"/>)" +
                              conditional("firstRow", "AA0000") + "</w:style>");
    // The fills by the part they stand for.
    const std::vector<std::pair<std::string, std::string>> names{
        {"B1V", "110000"}, {"B2V", "220000"}, {"B1H", "003300"}, {"B2H", "004400"}, {"FC", "0000FF"},
        {"LC", "FFFF00"},  {"FR", "FF0000"},  {"LR", "00FF00"},  {"NW", "FF00FF"},  {"FR2", "AA0000"}};
    struct Case
    {
        const char* name;
        std::string properties;
        std::string expected;
    };
    const Case cases[] = {
        {"bits", R"(<w:tblStyle w:val="Looks"/><w:tblLook w:val="04A0"/>)",
         "NW FR FR | FC B1H B1H | FC B2H B2H "},
        {"no look", R"(<w:tblStyle w:val="Looks"/>)", "NW FR FR | FC B1H B1H | FC B2H B2H "},
        {"attributes",
         R"(<w:tblStyle w:val="Looks"/><w:tblLook w:firstRow="0" w:lastRow="1" w:firstColumn="0" )"
         R"(w:lastColumn="1" w:noHBand="1" w:noVBand="0"/>)",
         "B1V B2V LC | B1V B2V LC | LR LR LR "},
        {"attributes over bits", R"(<w:tblStyle w:val="Looks"/><w:tblLook w:val="0600" w:firstRow="1"/>)",
         "FR FR FR | - - - | - - - "},
        {"based on", R"(<w:tblStyle w:val="Child"/><w:tblLook w:val="04A0"/>)",
         "NW FR2 FR2 | FC B1H B1H | FC B2H B2H "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RichDocument read = readBody(tableXml(c.properties, {{"", "", ""}, {"", "", ""}, {"", "", ""}}),
                                           {{"word/styles.xml", styles}});
        std::string shown = looks(tableAt(read, 0));
        for (const auto& [name, fill] : names) {
            for (auto at = shown.find(fill + ' '); at != std::string::npos; at = shown.find(fill + ' '))
                shown.replace(at, fill.size(), name);
        }
        EXPECT_EQ(shown, c.expected);
    }
}

} // namespace
} // namespace tarno
