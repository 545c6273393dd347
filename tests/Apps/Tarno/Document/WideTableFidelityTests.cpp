// Tables wider than a page usually holds: every column of a 70-column DOCX
// or ODT table is shown and saved, a cell spanning most of them leaves the
// rest of its row, and a span no cell or grid column of the file backs
// does not make the table any wider.

#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterEdit;

constexpr int wideColumns = 70;

const QTextTable* firstTable(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

// Every cell text of the model's first table, row by row.
std::vector<std::string> cellTexts(const RichDocument& model)
{
    std::vector<std::string> texts;
    for (const DocumentBlock& block : model.blocks) {
        const auto* table = std::get_if<DocTable>(&block);
        if (!table)
            continue;
        for (const TableRow& row : table->rows) {
            for (const TableCell& cell : row.cells) {
                std::string text;
                for (const Paragraph& paragraph : cell.paragraphs) {
                    for (const Run& run : paragraph.runs) {
                        if (const auto* piece = std::get_if<TextRun>(&run))
                            text += piece->text;
                    }
                }
                texts.push_back(text);
            }
        }
        break;
    }
    return texts;
}

std::string docxCell(const std::string& text, int span = 1)
{
    return "<w:tc><w:tcPr>" +
           (span > 1 ? "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>" : std::string()) +
           "</w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
}

// Four rows of 70 cells "r0c0" to "r3c69", on a grid of 70 narrow columns.
Bytes wideDocx()
{
    std::string body = "<w:tbl><w:tblGrid>";
    for (int c = 0; c < wideColumns; ++c)
        body += R"(<w:gridCol w:w="200"/>)";
    body += "</w:tblGrid>";
    for (int r = 0; r < 4; ++r) {
        body += "<w:tr>";
        for (int c = 0; c < wideColumns; ++c)
            body += docxCell("r" + std::to_string(r) + "c" + std::to_string(c));
        body += "</w:tr>";
    }
    return suitefidelity::wordPackage(body + "</w:tbl><w:p/>");
}

std::vector<std::string> wideTexts()
{
    std::vector<std::string> texts;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < wideColumns; ++c)
            texts.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    }
    return texts;
}

TEST(WideTableFidelity, EveryColumnOfASeventyColumnTableIsShownAndSaved)
{
    TarnoDocument opened = open(wideDocx(), ContentType::docx());
    const QTextTable* table = firstTable(*opened.attributedText);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), wideColumns);
    EXPECT_EQ(table->cellAt(3, wideColumns - 1).firstCursorPosition().block().text(),
              QStringLiteral("r3c69"));

    const Bytes docx = savedAfterEdit(opened, ContentType::docx());
    EXPECT_EQ(cellTexts(DocxParser::parse(docx)), wideTexts());
    const Bytes odt = savedAfterEdit(opened, ContentType::odt());
    EXPECT_EQ(cellTexts(ODTParser::parse(odt)), wideTexts());
    // The ODT save opened again shows them all too.
    const TarnoDocument reopened = open(odt, ContentType::odt());
    ASSERT_NE(firstTable(*reopened.attributedText), nullptr);
    EXPECT_EQ(firstTable(*reopened.attributedText)->columns(), wideColumns);
}

TEST(WideTableFidelity, ACellSpanningMostColumnsLeavesTheRestOfItsRow)
{
    // A first row of 70 cells, then one cell across 66 columns and 4 more.
    std::string body = "<w:tbl><w:tblGrid>";
    for (int c = 0; c < wideColumns; ++c)
        body += R"(<w:gridCol w:w="200"/>)";
    body += "</w:tblGrid><w:tr>";
    for (int c = 0; c < wideColumns; ++c)
        body += docxCell("a" + std::to_string(c));
    body += "</w:tr><w:tr>" + docxCell("wide", 66);
    for (int c = 0; c < 4; ++c)
        body += docxCell("b" + std::to_string(c));
    body += "</w:tr></w:tbl><w:p/>";
    TarnoDocument opened = open(suitefidelity::wordPackage(body), ContentType::docx());
    const QTextTable* table = firstTable(*opened.attributedText);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), wideColumns);
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 66);
    EXPECT_EQ(table->cellAt(1, 69).firstCursorPosition().block().text(), QStringLiteral("b3"));
    const std::vector<std::string> saved =
        cellTexts(DocxParser::parse(savedAfterEdit(opened, ContentType::docx())));
    ASSERT_EQ(saved.size(), std::size_t(wideColumns + 5));
    EXPECT_EQ(saved.back(), "b3");
}

TEST(WideTableFidelity, AHostileSpanDoesNotWidenATable)
{
    const std::string body = "<w:tbl><w:tr>" + docxCell("huge", 1'000'000) + docxCell("next") +
                             "</w:tr><w:tr>" + docxCell("one") + docxCell("two") + "</w:tr></w:tbl><w:p/>";
    TarnoDocument opened = open(suitefidelity::wordPackage(body), ContentType::docx());
    const QTextTable* table = firstTable(*opened.attributedText);
    ASSERT_NE(table, nullptr);
    EXPECT_LE(table->columns(), 64);
    // The span gives way to the cell after it.
    EXPECT_EQ(table->cellAt(0, table->columns() - 1).firstCursorPosition().block().text(),
              QStringLiteral("next"));
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("one"));
}

} // namespace
} // namespace tarno
