// A table whose columns run right to left (w:bidiVisual), in the body and
// in a header, beside one that runs left to right: opened, it keeps its
// direction, and DOCX, ODT and RTF saves keep it, for Tarno and for the
// office suite, which sets the first cell at the right as in the original.

#include "SuiteFidelity.h"

#include "FormatKit/OOXMLArchive.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace suitefidelity;

std::string table(const std::string& properties, const std::string& first, const std::string& second)
{
    const auto cell = [](const std::string& text) {
        return R"(<w:tc><w:tcPr><w:tcW w:w="2400" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>)" + text +
               "</w:t></w:r></w:p></w:tc>";
    };
    return "<w:tbl><w:tblPr>" + properties +
           R"(<w:tblW w:w="4800" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="2400"/>)"
           R"(<w:gridCol w:w="2400"/></w:tblGrid><w:tr>)" +
           cell(first) + cell(second) + "</w:tr></w:tbl>";
}

Bytes tablesDocx()
{
    return wordPackage(
        table("<w:bidiVisual/>", "Alpha", "Beta") + "<w:p><w:r><w:t>Between</w:t></w:r></w:p>" +
            table("", "Gamma", "Delta") + "<w:p/>" +
            R"(<w:sectPr><w:headerReference w:type="default" r:id="rheader"/>)"
            R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440")"
            R"( w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)",
        {}, {}, {}, table("<w:bidiVisual/>", "Eins", "Zwei") + "<w:p/>");
}

// Whether each table of the text runs right to left, in order.
std::vector<bool> tableDirections(const QTextDocument* text)
{
    std::vector<bool> directions;
    if (!text)
        return directions;
    for (QTextFrame* frame : text->rootFrame()->childFrames()) {
        if (const auto* qtable = qobject_cast<QTextTable*>(frame))
            directions.push_back(qtable->format().layoutDirection() == Qt::RightToLeft);
    }
    return directions;
}

void expectDirections(const TarnoDocument& document)
{
    EXPECT_EQ(tableDirections(document.attributedText.get()), (std::vector<bool>{true, false}));
    EXPECT_EQ(tableDirections(document.zoneText(HeaderFooterZone::header).get()), std::vector<bool>{true});
}

TEST(RightToLeftTableFidelity, OpenedAndSavedTablesKeepTheirDirection)
{
    TarnoDocument opened = open(tablesDocx(), ContentType::docx());
    expectDirections(opened);
    const Bytes docx = savedAfterEdit(opened, ContentType::docx());
    // Written once, not again beside the properties kept from the file.
    OOXMLArchive package(docx);
    EXPECT_EQ(occurrences(fixture::toString(package.readPart("word/document.xml")), "<w:bidiVisual/>"), 1u);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument saved = open(savedAfterEdit(opened, type), type);
        expectDirections(saved);
        // And a second save keeps it too.
        expectDirections(open(savedAfterEdit(saved, type), type));
    }
}

// The left edge of each word of the first page, by its text.
std::map<QString, double> wordLefts(const std::filesystem::path& pdf)
{
    std::map<QString, double> lefts;
    for (const PdfWord& word : pdfWords(pdf))
        lefts.emplace(word.text, word.left);
    return lefts;
}

TEST(RightToLeftTableFidelity, TheOfficeSuiteSetsTheFirstCellAtTheRightInEverySave)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    SuiteRun suite;
    suite.addOriginalAndSaves(tablesDocx());
    TarnoDocument opened = open(tablesDocx(), ContentType::docx());
    suite.add("rtf-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    for (const char* name : {"original.docx", "docx-save.docx", "odt-save.odt", "rtf-save.rtf"}) {
        SCOPED_TRACE(name);
        const std::map<QString, double> lefts = wordLefts(suite.convertedPath(name));
        if (lefts.empty())
            GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
        for (const char* word : {"Alpha", "Beta", "Gamma", "Delta", "Eins", "Zwei"})
            ASSERT_TRUE(lefts.contains(QString::fromLatin1(word))) << word;
        EXPECT_GT(lefts.at(QStringLiteral("Alpha")), lefts.at(QStringLiteral("Beta")));
        EXPECT_LT(lefts.at(QStringLiteral("Gamma")), lefts.at(QStringLiteral("Delta")));
        EXPECT_GT(lefts.at(QStringLiteral("Eins")), lefts.at(QStringLiteral("Zwei")));
    }
}

} // namespace
} // namespace tarno
