// A paragraph in a table cell keeps its indents and its hanging first line:
// shown where the file puts them, and through DOCX, ODT and RTF saves.

#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

struct Indents
{
    double left = 0;
    double firstLine = 0;
    double right = 0;
    bool operator==(const Indents&) const = default;
};

void PrintTo(const Indents& indents, std::ostream* out)
{
    *out << "{" << indents.left << ", " << indents.firstLine << ", " << indents.right << "}";
}

// The first cell's first paragraph, as the window shows it.
Indents shownInFirstCell(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<QTextTable*>(frame)) {
            const QTextBlockFormat format = table->cellAt(0, 0).firstCursorPosition().block().blockFormat();
            return {format.leftMargin(), format.textIndent(), format.rightMargin()};
        }
    }
    return {-1, -1, -1};
}

// The same paragraph as a saved file holds it.
Indents savedInFirstCell(const RichDocument& model)
{
    for (const DocumentBlock& block : model.blocks) {
        if (const auto* table = std::get_if<DocTable>(&block)) {
            const ParagraphStyle& style = table->rows.at(0).cells.at(0).paragraphs.at(0).style;
            return {style.indent, style.firstLineIndent, style.indentRight};
        }
    }
    return {-1, -1, -1};
}

TEST(CellParagraphFidelity, ACellsParagraphKeepsItsIndentsShownAndInEverySave)
{
    const Bytes docx = suitefidelity::wordPackage(
        R"(<w:tbl><w:tblGrid><w:gridCol w:w="6000"/></w:tblGrid><w:tr><w:tc>)"
        R"(<w:tcPr><w:tcW w:w="6000" w:type="dxa"/></w:tcPr><w:p><w:pPr>)"
        R"(<w:ind w:start="720" w:end="360" w:hanging="360"/></w:pPr>)"
        R"(<w:r><w:t>(1)</w:t><w:tab/><w:t>A hanging paragraph in a cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
        R"(<w:p><w:r><w:t>After</w:t></w:r></w:p>)");
    const Indents expected{36, -18, 18};

    TarnoDocument opened = open(docx, ContentType::docx());
    EXPECT_EQ(shownInFirstCell(*opened.attributedText), expected);
    EXPECT_EQ(savedInFirstCell(DocxParser::parse(savedAfterTyping(opened, ContentType::docx()))), expected);
    EXPECT_EQ(savedInFirstCell(ODTParser::parse(savedAfterTyping(opened, ContentType::odt()))), expected);
    const Bytes rtf = savedAfterTyping(opened, ContentType::rtf());
    EXPECT_EQ(shownInFirstCell(*open(rtf, ContentType::rtf()).attributedText), expected);
}

// A right indent below 0 lets a paragraph's tab leader run on past its
// cell's edge, as forms with dotted leaders ask; saves keep it.
TEST(CellParagraphFidelity, ARightIndentIntoTheMarginIsKept)
{
    const Bytes docx = suitefidelity::wordPackage(
        R"(<w:tbl><w:tblGrid><w:gridCol w:w="6000"/></w:tblGrid><w:tr><w:tc>)"
        R"(<w:tcPr><w:tcW w:w="6000" w:type="dxa"/></w:tcPr><w:p><w:pPr>)"
        R"(<w:ind w:start="0" w:end="-40"/></w:pPr>)"
        R"(<w:r><w:t>Fee</w:t><w:tab/></w:r></w:p></w:tc></w:tr></w:tbl>)"
        R"(<w:p><w:pPr><w:ind w:end="-60"/></w:pPr><w:r><w:t>Body</w:t></w:r></w:p>)");
    TarnoDocument opened = open(docx, ContentType::docx());
    const RichDocument saved = DocxParser::parse(savedAfterTyping(opened, ContentType::docx()));
    EXPECT_EQ(savedInFirstCell(saved).right, -2);
    double bodyRight = 0;
    for (const DocumentBlock& block : saved.blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            bodyRight = paragraph->style.indentRight;
    }
    EXPECT_EQ(bodyRight, -3);
}

// The mark of a cell's first paragraph is highlighted, as forms often
// have it; its file shows the highlight on no character, so neither the
// window nor a save fills the cell with it, while a cell's own shading
// stays.
TEST(CellParagraphFidelity, AHighlightedMarkDoesNotFillItsCell)
{
    const auto cell = [](std::string_view shading, std::string_view text) {
        return R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/>)" + std::string(shading) +
               R"(</w:tcPr><w:p><w:pPr><w:rPr><w:highlight w:val="yellow"/></w:rPr></w:pPr><w:r><w:t>)" +
               std::string(text) + "</w:t></w:r></w:p></w:tc>";
    };
    const Bytes docx = suitefidelity::wordPackage(
        R"(<w:tbl><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid><w:tr>)" +
        cell("", "Plain") + cell(R"(<w:shd w:val="clear" w:color="auto" w:fill="DDEEFF"/>)", "Shaded") +
        R"(</w:tr></w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p>)");
    TarnoDocument opened = open(docx, ContentType::docx());
    const QTextTable* table = nullptr;
    for (QTextFrame* frame : opened.attributedText->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->cellAt(0, 0).format().background().style(), Qt::NoBrush);
    EXPECT_EQ(table->cellAt(0, 1).format().background().color(), QColor(0xDD, 0xEE, 0xFF));

    const RichDocument saved = DocxParser::parse(savedAfterTyping(opened, ContentType::docx()));
    ASSERT_TRUE(std::holds_alternative<DocTable>(saved.blocks.front()));
    const TableRow& row = std::get<DocTable>(saved.blocks.front()).rows.at(0);
    EXPECT_FALSE(row.cells.at(0).backgroundColor);
    EXPECT_EQ(row.cells.at(1).backgroundColor, "DDEEFF");
}

} // namespace
} // namespace tarno
