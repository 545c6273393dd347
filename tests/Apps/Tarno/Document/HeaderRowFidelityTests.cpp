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

} // namespace
} // namespace tarno
