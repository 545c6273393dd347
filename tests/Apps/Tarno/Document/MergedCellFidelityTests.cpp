// Text a file leaves in the cells a vertical merge covers is shown in the
// merged cell and kept by every save; a cell marked as continuing a merge
// with none above it to continue is a cell of its own, as the office suite
// shows it.

#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace suitefidelity;

std::string cell(const std::string& merge, const std::string& content)
{
    return R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/>)" + merge + "</w:tcPr>" + content + "</w:tc>";
}

std::string paragraph(const std::string& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The first column merges three rows whose cells all hold text; the
// second merges two, the covered one empty; the third marks its lower
// cells as continuing though the one above them starts no merge.
Bytes mergedCellsDocx()
{
    const std::string restart = R"(<w:vMerge w:val="restart"/>)";
    const std::string continues = "<w:vMerge/>";
    const std::string rows[] = {
        cell(restart, paragraph("Alpha")) + cell("", paragraph("one")) + cell("", paragraph("x1")),
        cell(continues, paragraph("Beta")) + cell(restart, paragraph("two")) +
            cell(continues, paragraph("x2")),
        cell(continues, paragraph("Gamma")) + cell(continues, "<w:p/>") + cell(continues, paragraph("x3")),
    };
    std::string table = R"(<w:tbl><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/>)"
                        R"(<w:gridCol w:w="3000"/></w:tblGrid>)";
    for (const std::string& row : rows)
        table += "<w:tr>" + row + "</w:tr>";
    return wordPackage(table + "</w:tbl>" + paragraph("After"));
}

// Each cell of the first table where it starts: its place, the rows it
// spans and its paragraphs' text.
std::string shownCells(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        const auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        std::string cells;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells += std::to_string(r) + "," + std::to_string(c) + "x" + std::to_string(cell.rowSpan()) +
                         ":" + cursor.selectedText().replace(QChar::ParagraphSeparator, u'|').toStdString() +
                         " ";
            }
        }
        return cells;
    }
    return {};
}

const std::string expectedCells = "0,0x3:Alpha|Beta|Gamma 0,1x1:one 0,2x1:x1 1,1x2:two 1,2x1:x2 2,2x1:x3 ";

TEST(MergedCellFidelity, TextInCoveredCellsIsShownAndKeptByEverySave)
{
    TarnoDocument opened = open(mergedCellsDocx(), ContentType::docx());
    EXPECT_EQ(shownCells(*opened.attributedText), expectedCells);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument saved = open(savedAfterEdit(opened, type), type);
        EXPECT_EQ(shownCells(*saved.attributedText), expectedCells);
        EXPECT_EQ(shownCells(*open(savedAfterEdit(saved, type), type).attributedText), expectedCells);
    }
}

// The suite shows every cell's text of the saves, each once.
TEST(MergedCellFidelity, TheOfficeSuiteShowsTheCoveredCellsTextFromTheSaves)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    SuiteRun suite;
    suite.addOriginalAndSaves(mergedCellsDocx());
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    for (const char* name : {"docx-save.docx", "odt-save.odt"}) {
        SCOPED_TRACE(name);
        const std::vector<SuitePage> pages = suitePages(suite.convertedPath(name));
        ASSERT_EQ(pages.size(), 1u);
        for (const char* text : {"Alpha", "Beta", "Gamma", "one", "two", "x1", "x2", "x3", "After"})
            EXPECT_EQ(pages[0].text.count(QLatin1String(text)), 1) << text << "\n"
                                                                   << pages[0].text.toStdString();
    }
}

} // namespace
} // namespace tarno
