// A table row its file starts or ends short of the grid (w:gridBefore,
// w:gridAfter) keeps its own cells through a DOCX save: the editor fills the
// row out with blank cells, and a save that wrote them beside the skipped
// columns would give the row more columns than its table, which readers
// make room for by narrowing every column.

#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

// Three columns; the second row states `rowProperties` and two cells.
Bytes tableWithShortRow(std::string_view rowProperties)
{
    const auto cell = [](std::string_view text) {
        return R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>)" +
               std::string(text) + "</w:t></w:r></w:p></w:tc>";
    };
    return suitefidelity::wordPackage(
        R"(<w:tbl><w:tblPr><w:tblW w:w="6000" w:type="dxa"/><w:tblLayout w:type="fixed"/></w:tblPr>)"
        R"(<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)"
        "<w:tr>" +
        cell("A1") + cell("B1") + cell("C1") + "</w:tr><w:tr><w:trPr>" + std::string(rowProperties) +
        "</w:trPr>" + cell("Short") + cell("Row") + "</w:tr></w:tbl><w:p/>");
}

QTextTable* firstTable(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

struct SavedRow
{
    std::vector<std::string> cells;
    std::vector<std::string> skips; // gridBefore, gridAfter as kept
};

SavedRow secondRowOf(const Bytes& docx)
{
    const RichDocument model = DocxParser::parse(docx);
    const auto table = std::find_if(model.blocks.begin(), model.blocks.end(), [](const DocumentBlock& block) {
        return std::holds_alternative<DocTable>(block);
    });
    if (table == model.blocks.end() || std::get<DocTable>(*table).rows.size() < 2)
        return {};
    const TableRow& row = std::get<DocTable>(*table).rows[1];
    SavedRow saved;
    for (const TableCell& cell : row.cells) {
        std::string text;
        for (const Paragraph& paragraph : cell.paragraphs)
            for (const Run& run : paragraph.runs)
                if (const auto* piece = std::get_if<TextRun>(&run))
                    text += piece->text;
        saved.cells.push_back(text);
    }
    for (const KeptProperty& property : row.keptProperties.children()) {
        if (property.name == "gridBefore" || property.name == "gridAfter")
            saved.skips.push_back(property.name);
    }
    return saved;
}

TEST(ShortRowFidelity, ARowShortOfTheGridKeepsItsCellsThroughADocxSave)
{
    struct Case
    {
        const char* name;
        std::string_view rowProperties;
        std::function<void(QTextTable&)> edit;
        SavedRow expected;
    };
    const std::vector<Case> cases = {
        {"ends short",
         R"(<w:gridAfter w:val="1"/><w:wAfter w:w="2000" w:type="dxa"/>)",
         {},
         {{"Short", "Row"}, {"gridAfter"}}},
        {"starts short",
         R"(<w:gridBefore w:val="1"/><w:wBefore w:w="2000" w:type="dxa"/>)",
         {},
         {{"Short", "Row"}, {"gridBefore"}}},
        // Text typed into the cell that fills the row out is kept, and the
        // row then covers the whole grid.
        {"filled in the window",
         R"(<w:gridAfter w:val="1"/>)",
         [](QTextTable& table) {
             table.cellAt(1, 2).firstCursorPosition().insertText(QStringLiteral("Typed"));
         },
         {{"Short", "Row", "Typed"}, {}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TarnoDocument opened = open(tableWithShortRow(test.rowProperties), ContentType::docx());
        QTextTable* table = firstTable(*opened.attributedText);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->columns(), 3);
        if (test.edit)
            test.edit(*table);
        const SavedRow saved = secondRowOf(savedAfterTyping(opened, ContentType::docx()));
        EXPECT_EQ(saved.cells, test.expected.cells);
        EXPECT_EQ(saved.skips, test.expected.skips);
    }
}

} // namespace
} // namespace tarno
