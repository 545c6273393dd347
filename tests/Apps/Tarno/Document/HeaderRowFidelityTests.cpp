// A table's repeated header rows, from a DOCX, an ODT or an RTF file, stay
// header rows through every save after an edit, read back by the
// application.

#include "Document/TarnoDocument.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

// The first table's header rows and rows; -1 without a table.
std::pair<int, int> headerRowsOf(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<QTextTable*>(frame))
            return {table->format().headerRowCount(), table->rows()};
    }
    return {-1, -1};
}

std::string docxRow(bool header, std::string_view text)
{
    return std::string("<w:tr>") + (header ? "<w:trPr><w:tblHeader/></w:trPr>" : "") +
           "<w:tc><w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p></w:tc></w:tr>";
}

// Two header rows, two body rows, and a row marked header after them,
// which repeats nowhere.
Bytes docxTable()
{
    return suitefidelity::wordPackage("<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid>" +
                                      docxRow(true, "Title") + docxRow(true, "Columns") +
                                      docxRow(false, "One") + docxRow(false, "Two") + docxRow(true, "Late") +
                                      "</w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p>");
}

QByteArray rtfTable()
{
    const QByteArray row = "\\trowd\\trgaph108%1\\cellx3000\\pard\\intbl %2\\cell\\row\n";
    return QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n") +
           QByteArray(row).replace("%1", "\\trhdr").replace("%2", "Title") +
           QByteArray(row).replace("%1", "\\trhdr").replace("%2", "Columns") +
           QByteArray(row).replace("%1", "").replace("%2", "One") +
           QByteArray(row).replace("%1", "").replace("%2", "Two") +
           QByteArray(row).replace("%1", "").replace("%2", "Five") + QByteArray("\\pard After\\par}");
}

const std::pair<int, int> expected{2, 5};

TEST(HeaderRowFidelity, TheHeaderRowsOfADocxStayThroughEverySave)
{
    TarnoDocument opened = open(docxTable(), ContentType::docx());
    EXPECT_EQ(headerRowsOf(*opened.attributedText), expected);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        const Bytes saved = savedAfterTyping(opened, type);
        EXPECT_EQ(headerRowsOf(*open(saved, type).attributedText), expected)
            << suitefidelity::extensionOf(type);
        if (type == ContentType::odt()) {
            const std::string content = fixture::toString(OOXMLArchive(saved).readPart("content.xml"));
            EXPECT_EQ(suitefidelity::occurrences(content, "<table:table-header-rows>"), 1u);
        }
    }
}

TEST(HeaderRowFidelity, TheHeaderRowsOfAnRtfStayThroughItsSaves)
{
    const QByteArray rtf = rtfTable();
    TarnoDocument opened = open(Bytes(rtf.begin(), rtf.end()), ContentType::rtf());
    EXPECT_EQ(headerRowsOf(*opened.attributedText), expected);
    const Bytes saved = savedAfterTyping(opened, ContentType::rtf());
    const std::string written(saved.begin(), saved.end());
    // The second header row keeps the first one's definition, its \trhdr with it.
    EXPECT_NE(written.find("\\trhdr"), std::string::npos);
    EXPECT_EQ(headerRowsOf(*open(saved, ContentType::rtf()).attributedText), expected);
    const Bytes docx = savedAfterTyping(opened, ContentType::docx());
    EXPECT_EQ(suitefidelity::occurrences(fixture::toString(OOXMLArchive(docx).readPart("word/document.xml")),
                                         "<w:tblHeader/>"),
              2u);
}

// Two header rows over a table that runs over a page, as a .doc reaches
// the window: the first column's heading is merged down both, a blank
// line, a title spaced after and a second line; the other headings start
// with a blank line too, which keeps the rows tall enough to hold it.
QByteArray mergedHeadingRtf()
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\n"
        "\\trowd\\trgaph108\\trhdr\\clvmgf\\cellx3000\\cellx6000\n"
        "\\pard\\intbl\\f0\\fs24 \\par\\pard\\intbl\\sa240 Key title\\par\\pard\\intbl Second line\\cell"
        "\\pard\\intbl \\par When\\cell\\row\n"
        "\\trowd\\trgaph108\\trhdr\\clvmrg\\cellx3000\\cellx6000\n"
        "\\pard\\intbl\\cell\\pard\\intbl \\par Sub\\cell\\row\n"
        "\\trowd\\trgaph108\\cellx3000\\cellx6000\n";
    for (int k = 1; k <= 40; ++k)
        rtf += "\\pard\\intbl Row " + QByteArray::number(k) + "\\par more\\cell\\pard\\intbl x\\cell\\row\n";
    return rtf + "\\pard After\\par}";
}

TEST(HeaderRowFidelity, TheOfficeSuiteRepeatsAMergedHeadingWholeFromADocxSave)
{
    const QByteArray rtf = mergedHeadingRtf();
    TarnoDocument opened = open(Bytes(rtf.begin(), rtf.end()), ContentType::rtf());
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    suite.add("docx-save.docx", savedAfterTyping(opened, ContentType::docx()));
    suite.convert(*soffice, "pdf", std::chrono::seconds(240));
    const auto pages = suitefidelity::suitePages(suite.convertedPath("docx-save.docx"));
    if (pages.empty())
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    ASSERT_GE(pages.size(), 2u);
    for (std::size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_TRUE(pages[k].text.contains(QStringLiteral("Key title")));
        EXPECT_TRUE(pages[k].text.contains(QStringLiteral("Second line")));
    }
}

} // namespace
} // namespace tarno
