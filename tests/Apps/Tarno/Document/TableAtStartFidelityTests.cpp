// A text, a header or a table cell that opens with a table: QTextDocument
// keeps an empty paragraph before such a table, which is no paragraph of
// the file, and a save writes none above the table. A header ending in a
// table ends with a paragraph no taller than a point.

#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;

const std::string runLook =
    R"(<w:rPr><w:rFonts w:ascii="Liberation Sans" w:hAnsi="Liberation Sans"/><w:sz w:val="20"/></w:rPr>)";

// A table of one cell that opens with a one-cell table holding `text`; the
// cell ends with the paragraph a cell must end with.
std::string tableOpeningWithTable(const std::string& text)
{
    const auto table = [](const std::string& width, const std::string& content) {
        return R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w=")" +
               width + R"("/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=")" + width +
               R"(" w:type="dxa"/></w:tcPr>)" + content + "</w:tc></w:tr></w:tbl>";
    };
    return table("5000", table("4000", "<w:p><w:r>" + runLook + "<w:t>" + text + "</w:t></w:r></w:p>") +
                             "<w:p><w:pPr>" + runLook + "</w:pPr></w:p>");
}

// The body and the header each open with such a table; the header ends
// with it.
Bytes tablesAtTheStart()
{
    return suitefidelity::wordPackage(
        tableOpeningWithTable("Cell") + "<w:p><w:r>" + runLook + "<w:t>After</w:t></w:r></w:p>" +
            R"(<w:sectPr><w:headerReference w:type="default" r:id="rheader"/><w:pgSz w:w="12240" w:h="15840"/>)"
            R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="1200")"
            R"( w:footer="720" w:gutter="0"/></w:sectPr>)",
        {}, {}, {}, tableOpeningWithTable("Head"));
}

// What a save of the text would write first: a table, not a paragraph.
bool opensWithTable(const QTextDocument& text)
{
    const RichDocument model = DocumentRoundtrip::richDocument(text);
    return !model.blocks.empty() && std::holds_alternative<DocTable>(model.blocks.front());
}

TEST(TableAtStartFidelity, AWindowsSaveWritesNoParagraphAboveATableThatOpensTheText)
{
    TarnoDocument opened = open(tablesAtTheStart(), ContentType::docx());
    ASSERT_TRUE(opensWithTable(*opened.attributedText));
    opened.changeCount = 1;
    // The window saves a copy of the text, made as the save starts.
    const DocumentSnapshot snapshot = opened.snapshot();
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        EXPECT_TRUE(opensWithTable(*open(snapshot.fileWrapper(type), type).attributedText));
    }
}

TEST(TableAtStartFidelity, AnRtfSaveOpensItsTextHeaderAndCellsWithTheirTables)
{
    TarnoDocument opened = open(tablesAtTheStart(), ContentType::docx());
    const Bytes rtf = suitefidelity::savedAfterEdit(opened, ContentType::rtf());
    const TarnoDocument again = open(rtf, ContentType::rtf());
    EXPECT_TRUE(opensWithTable(*again.attributedText));
    const auto& header = again.zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(header);
    EXPECT_TRUE(opensWithTable(*header));

    // The suite sets the header's text, the cell's and the text after the
    // table where it sets the original's: the header, as tall as before,
    // reaches as far into the page.
    const auto soffice = testing::findTool("soffice");
    if (!soffice || !testing::findTool("pdftotext"))
        GTEST_SKIP() << "the office suite or poppler-utils is not installed";
    suitefidelity::SuiteRun suite;
    suite.add("tables-original.docx", tablesAtTheStart());
    suite.add("tables-saved.rtf", rtf);
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto tops = [&](const std::string& name) {
        std::map<QString, double> found;
        for (const suitefidelity::PdfWord& word : suitefidelity::pdfWords(suite.convertedPath(name)))
            found.try_emplace(word.text, word.top);
        return found;
    };
    const std::map<QString, double> original = tops("tables-original.docx");
    const std::map<QString, double> saved = tops("tables-saved.rtf");
    for (const char* word : {"Head", "Cell", "After"}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(original.count(QLatin1String(word)) && saved.count(QLatin1String(word)));
        EXPECT_NEAR(saved.at(QLatin1String(word)), original.at(QLatin1String(word)), 2);
    }
}

} // namespace
} // namespace tarno
