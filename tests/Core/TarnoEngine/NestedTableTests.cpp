// Tables inside table cells, read and written by both package formats.

#include "DocxTestSupport.h"

#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tarno;
using tarno::docxtest::readBody;

namespace {

Paragraph textParagraph(std::string text)
{
    return Paragraph{{TextRun{std::move(text), {}}}, {}};
}

// Without a width the cell leaves it unset, which is not the same as a width of zero.
TableCell textCell(std::string text, std::optional<double> width = std::nullopt)
{
    TableCell cell;
    cell.paragraphs.push_back(textParagraph(std::move(text)));
    cell.width = width;
    return cell;
}

// Declared ahead because the two functions call each other: a cell describes its tables and a
// table its cells.
std::string describeTable(const DocTable& table);

// "[a|b / c]": rows split by " / ", cells by "|", paragraphs by ",",
// nested tables in brackets where they stand.
std::string describeCell(const TableCell& cell)
{
    std::string out;
    // cellContent() yields paragraphs and nested tables together in reading order, as pointers.
    // The comma is put in only once something has been written, so an empty first paragraph leaves
    // no trace, while an empty last one shows as a trailing comma.
    for (const CellContent& item : cellContent(cell)) {
        if (!out.empty())
            out += ',';
        if (const auto* paragraph = std::get_if<const Paragraph*>(&item)) {
            // Runs that are not text are passed over.
            for (const Run& run : (*paragraph)->runs)
                if (const auto* text = std::get_if<TextRun>(&run))
                    out += text->text;
        } else {
            out += describeTable(*std::get<const DocTable*>(item));
        }
    }
    return out;
}

std::string describeTable(const DocTable& table)
{
    std::string out = "[";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (r > 0)
            out += " / ";
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c)
            out += (c > 0 ? "|" : "") + describeCell(table.rows[r].cells[c]);
    }
    return out + "]";
}

// A two-level nesting: the outer cell holds text, a table whose cell holds
// another table, and text again.
RichDocument nestedDocument()
{
    // Built from the inside out, since each table is put into its cell once it is complete.
    DocTable innermost;
    innermost.rows.push_back(TableRow{{textCell("deep")}});
    TableCell holder = textCell("inner a", 100);
    // The 1 places the table after the cell's first paragraph. The paragraph added next therefore
    // comes under the table, and the cell reads "inner a,[deep],under deep".
    holder.nestedTables.push_back(NestedTable{1, innermost});
    holder.paragraphs.push_back(textParagraph("under deep"));
    DocTable inner;
    inner.rows.push_back(TableRow{{holder, textCell("inner b", 150)}});
    // The grid repeats the widths given to the two cells.
    inner.gridColumns = {100, 150};

    TableCell outer = textCell("before");
    outer.nestedTables.push_back(NestedTable{1, inner});
    outer.paragraphs.push_back(textParagraph("after"));
    DocTable table;
    table.rows.push_back(TableRow{{outer, textCell("right")}});
    table.rows.push_back(TableRow{{textCell("x"), textCell("y")}});
    return RichDocument({textParagraph("top"), table, textParagraph("end")});
}

} // namespace

// The same document goes through both formats and must come back with the same text, order and
// inner widths.
TEST(NestedTables, SurviveDocxAndODTSaves)
{
    const std::string expected = "[before,[inner a,[deep],under deep|inner b],after|right / x|y]";
    // Checks the model itself before any save, so that a later mismatch points to the round trip
    // and not to the helpers.
    ASSERT_EQ(describeTable(std::get<DocTable>(nestedDocument().blocks[1])), expected);
    const std::pair<const char*, std::function<RichDocument(const RichDocument&)>> formats[] = {
        {"DOCX", [](const RichDocument& d) { return DocxParser::parse(DocxParser::writeToData(d)); }},
        {"ODT", [](const RichDocument& d) { return ODTParser::parse(ODTWriter::writeToData(d)); }},
    };
    for (const auto& [name, roundTrip] : formats) {
        SCOPED_TRACE(name);
        const RichDocument once = roundTrip(nestedDocument());
        // "top", the table and "end": no paragraph may be added or lost around the outer table.
        ASSERT_EQ(once.blocks.size(), 3u);
        const auto* table = std::get_if<DocTable>(&once.blocks[1]);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(describeTable(*table), expected);
        const DocTable& inner = table->rows.at(0).cells.at(0).nestedTables.at(0).table;
        // The width is optional, so this fails on a missing width as well as on a wrong one.
        EXPECT_EQ(inner.rows.at(0).cells.at(0).width, 100.0);
        EXPECT_EQ(inner.rows.at(0).cells.at(1).width, 150.0);
        // A second save changes nothing more.
        EXPECT_TRUE(roundTrip(once).blocks == once.blocks);
    }
}

// Two limits of the DOCX reader: a cell without a closing paragraph, and more levels than the
// model keeps.
TEST(NestedTables, DocxCellEndingInATableAndDeepNesting)
{
    // A cell may end in a table when written by hand; the text stays in order.
    const RichDocument trailing =
        readBody("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p>"
                 "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr>"
                 "</w:tbl></w:tc></w:tr></w:tbl>");
    EXPECT_EQ(describeTable(std::get<DocTable>(trailing.blocks.at(0))), "[a,[b]]");
    // Saved, the cell gains the closing paragraph every cell needs.
    const RichDocument saved = DocxParser::parse(DocxParser::writeToData(trailing));
    // The empty paragraph gained in the save is what stands behind the last comma.
    EXPECT_EQ(describeTable(std::get<DocTable>(saved.blocks.at(0))), "[a,[b],]");

    // Past the kept depth, tables give their text to the deepest cell kept.
    std::string body;
    // The first loop opens 40 tables, each with its level number as text, and the second closes
    // them, so each cell but the innermost ends in a table.
    constexpr int depth = 40;
    for (int level = 0; level < depth; ++level)
        body += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>" + std::to_string(level) + "</w:t></w:r></w:p>";
    for (int level = 0; level < depth; ++level)
        body += "</w:tc></w:tr></w:tbl>";
    const RichDocument deep = readBody(body);
    ASSERT_EQ(deep.blocks.size(), 1u);
    const DocTable* table = &std::get<DocTable>(deep.blocks[0]);
    // Starts at one for the outer table and adds one for each step into the first cell's first
    // nested table.
    std::size_t levels = 1;
    while (!table->rows.at(0).cells.at(0).nestedTables.empty()) {
        table = &table->rows[0].cells[0].nestedTables[0].table;
        ++levels;
    }
    EXPECT_EQ(levels, maxTableNesting);
    const auto& deepest = table->rows.at(0).cells.at(0).paragraphs;
    // The deepest kept cell holds its own paragraph and one for each level that was cut off. If
    // the limit were 10, levels 10 to 39 would add 30 paragraphs to its own, which makes 31, or 40
    // - 10 + 1.
    ASSERT_EQ(deepest.size(), std::size_t(depth) - maxTableNesting + 1);
    // The innermost number, 39, has to come last, which shows that the text kept its order and
    // none was dropped at the end.
    EXPECT_EQ(std::get<TextRun>(deepest.back().runs.at(0)).text, std::to_string(depth - 1));
}
