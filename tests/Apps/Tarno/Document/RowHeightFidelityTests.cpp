// A table row's height, exact or at least, survives being opened, edited
// and saved in DOCX, ODT and RTF, from a DOCX and from an RTF file.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "Platform/TableRowHeight.h"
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
using suitefidelity::savedAfterTyping;

// The first table's rows: positive at least, negative exact, 0 none.
std::vector<double> rowHeights(const QTextDocument& text)
{
    // Only the root frame's own children are looked at, so a table nested in a cell is never taken
    // for the first one. A document without a table gives an empty list, which differs from the
    // three expected rows and fails the comparison.
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<QTextTable*>(frame)) {
            std::vector<double> heights;
            for (int row = 0; row < table->rows(); ++row)
                heights.push_back(signedRowHeight(*table, row));
            return heights;
        }
    }
    return {};
}

// The same reading for a parsed file, so that both overloads can be held against one list. The
// model keeps the rule apart from the points; here an exact height turns negative, an at-least one
// stays positive and a row without a height gives 0.
std::vector<double> rowHeights(const RichDocument& model)
{
    std::vector<double> heights;
    for (const DocumentBlock& block : model.blocks) {
        const auto* table = std::get_if<DocTable>(&block);
        if (!table)
            continue;
        for (const TableRow& row : table->rows)
            heights.push_back(!row.height                                  ? 0
                              : row.height->rule == RowHeight::Rule::exact ? -row.height->points
                                                                           : row.height->points);
        // Stops at the first table, even one without rows, so that later tables add nothing.
        break;
    }
    return heights;
}

// Both fixtures count in twentieths of a point: 567 / 20 = 28.35, negative because exact, and 400
// / 20 = 20; the third row states no height. The lists are compared with ==, so a height that
// comes back rounded, say as 28.3, fails.
const std::vector<double> expected{-28.35, 20, 0};

std::string cellRow(std::string_view properties, std::string_view text)
{
    return "<w:tr>" + std::string(properties) +
           "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + std::string(text) +
           "</w:t></w:r></w:p></w:tc></w:tr>";
}

Bytes docxTable()
{
    return suitefidelity::wordPackage(
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid>" +
        cellRow(R"(<w:trPr><w:trHeight w:val="567" w:hRule="exact"/></w:trPr>)", "Exact") +
        cellRow(R"(<w:trPr><w:trHeight w:val="400" w:hRule="atLeast"/></w:trPr>)", "At least") +
        cellRow("", "Free") + "</w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p>");
}

QByteArray rtfTable()
{
    // replace changes the array it is called on, so each row starts from a copy of this pattern.
    // In RTF a negative \trrh is an exact height and a positive one a least height; the free row
    // is spelled out by itself, without the word.
    const QByteArray row = "\\trowd\\trgaph108\\trrh%1\\cellx3000\\pard\\intbl %2\\cell\\row\n";
    return QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n") +
           QByteArray(row).replace("%1", "-567").replace("%2", "Exact") +
           QByteArray(row).replace("%1", "400").replace("%2", "At least") +
           QByteArray("\\trowd\\trgaph108\\cellx3000\\pard\\intbl Free\\cell\\row\n\\pard After\\par}");
}

std::string text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(RowHeightFidelity, AnEditedDocxKeepsItsRowHeightsInEveryFormat)
{
    TarnoDocument opened = open(docxTable(), ContentType::docx());
    EXPECT_EQ(rowHeights(*opened.attributedText), expected);
    EXPECT_EQ(rowHeights(DocxParser::parse(savedAfterTyping(opened, ContentType::docx()))), expected);
    EXPECT_EQ(rowHeights(ODTParser::parse(savedAfterTyping(opened, ContentType::odt()))), expected);
    const std::string rtf = text(savedAfterTyping(opened, ContentType::rtf()));
    // The sign is checked in the bytes too: reopening alone would still pass if the writer and the
    // reader swapped the two rules alike.
    EXPECT_NE(rtf.find("\\trrh-567"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\trrh400"), std::string::npos);
    EXPECT_EQ(rowHeights(*open(Bytes(rtf.begin(), rtf.end()), ContentType::rtf()).attributedText), expected);
}

TEST(RowHeightFidelity, AnEditedRtfKeepsItsRowHeights)
{
    const QByteArray rtf = rtfTable();
    TarnoDocument opened = open(Bytes(rtf.begin(), rtf.end()), ContentType::rtf());
    EXPECT_EQ(rowHeights(*opened.attributedText), expected);
    const std::string saved = text(savedAfterTyping(opened, ContentType::rtf()));
    EXPECT_NE(saved.find("\\trrh-567"), std::string::npos) << saved;
    EXPECT_EQ(rowHeights(DocxParser::parse(savedAfterTyping(opened, ContentType::docx()))), expected);
}

} // namespace
} // namespace tarno
