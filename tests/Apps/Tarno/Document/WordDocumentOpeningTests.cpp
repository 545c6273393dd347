// A Word 97-2004 document as the office suite writes it, opened as Tarno
// opens a .doc: what its pages hold shows, first page included.

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/HeaderFooterZone.h"
#include "Document/Text/TextAttributes.h"
#include "DocumentTestSupport.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"
#include "SuiteFidelity.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

QString zoneTextOf(const TarnoDocument& document, HeaderFooterZone zone)
{
    const auto& text = document.zoneText(zone);
    return text ? text->toPlainText().trimmed() : QString();
}

void expectFigureSymbolAndFirstPage(const TarnoDocument& opened)
{
    const QTextDocument& text = *opened.attributedText;
    int pictures = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            pictures += isPicture(it.fragment().charFormat()) ? 1 : 0;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(text.toPlainText().contains(QStringLiteral("Figure 1"))) << text.toPlainText().toStdString();
    const QTextCursor theta = text.find(QStringLiteral("\u03B8"));
    ASSERT_FALSE(theta.isNull()) << text.toPlainText().left(80).toStdString();
    EXPECT_TRUE(theta.block().text().startsWith(QStringLiteral("At an angle, \u03B8, the beam bends.")));
    // In a face that has it: a symbol face may draw nothing else.
    EXPECT_TRUE(QFontMetricsF(theta.charFormat().font()).inFontUcs4(0x03B8))
        << theta.charFormat().font().families().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(opened.differentFirstPage);
    EXPECT_EQ(zoneTextOf(opened, HeaderFooterZone::firstPageHeader), QStringLiteral("First page head"));
    EXPECT_EQ(zoneTextOf(opened, HeaderFooterZone::header), QStringLiteral("Running head"));
}

// A first page with its own header, a symbol from the Symbol font and a
// figure: a picture with its caption in a text box beside the text.
TEST(WordDocumentOpening, PicturesSymbolsAndTheFirstPagesHeaderShow)
{
    const WordDocumentConverter converter;
    if (!converter.isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    const Bytes png = test::pngBytes(20, 10, Qt::red);
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())).toHex();
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1\\ftech\\fcharset2 Symbol;}}"
        "\\titlepg{\\headerf \\pard First page head\\par}{\\header \\pard Running head\\par}"
        "\\pard At an angle, {\\f1 q}, the beam bends.\\par"
        "\\pard Before the box {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2880\\shpbottom2160"
        "\\shpwr2{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard {\\pict\\pngblip\\picw20\\pich10"
        "\\picwgoal1440\\pichgoal720 " +
        hex + "}\\par\\pard Figure 1\\par}}} after the box.\\par";
    for (int k = 0; k < 60; ++k)
        rtf += "\\pard More words to fill the first page and go on to the next.\\par";
    rtf += "}";
    const QByteArray doc = converter.rtfToDoc(rtf);
    const TarnoDocument opened(
        ReadConfiguration{ContentType::doc(), Bytes(doc.cbegin(), doc.cend()), QStringLiteral("figure.doc")});
    expectFigureSymbolAndFirstPage(opened);
    // An unchanged save still writes the file's own bytes; an edited one
    // keeps all three.
    EXPECT_EQ(opened.fileWrapper(ContentType::doc()), Bytes(doc.cbegin(), doc.cend()));
    TarnoDocument edited(
        ReadConfiguration{ContentType::doc(), Bytes(doc.cbegin(), doc.cend()), QStringLiteral("figure.doc")});
    QTextCursor cursor(edited.attributedText.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" More."));
    edited.changeCount += 1;
    SCOPED_TRACE("saved after an edit");
    expectFigureSymbolAndFirstPage(TarnoDocument(ReadConfiguration{
        ContentType::doc(), edited.fileWrapper(ContentType::doc()), QStringLiteral("figure.doc")}));
}

// A page of twenty rows, each 32 points, with eight points left under
// them, ending the first section; the second holds one line.
Bytes sectionEndingWithATable()
{
    const std::string section =
        R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" )"
        R"(w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)";
    std::string body = R"(<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/></w:tblPr>)"
                       R"(<w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid>)";
    for (int row = 1; row <= 20; ++row)
        body +=
            R"(<w:tr><w:trPr><w:trHeight w:val="640" w:hRule="exact"/></w:trPr><w:tc><w:p><w:r><w:t>Row )" +
            std::to_string(row) + "</w:t></w:r></w:p></w:tc></w:tr>";
    body += "</w:tbl><w:p><w:pPr>" + section + R"(</w:pPr></w:p><w:p><w:r><w:t>Second</w:t></w:r></w:p>)" +
            section;
    return suitefidelity::wordPackage(body);
}

// The paragraph after the document's first table.
QTextBlock blockAfterFirstTable(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return text.findBlock(table->lastPosition() + 1);
    }
    return {};
}

// A section of a Word document may end with a table; the office suite
// reads it so, but its DOCX of the file closes the section in a paragraph
// after the table. That paragraph takes no room on Tarno's page, and a
// DOCX save read by the suite ends the section where the file does, not a
// line lower on a page of its own.
TEST(WordDocumentOpening, ASectionEndingWithATableEndsThereShownAndSaved)
{
    const WordDocumentConverter converter;
    const auto soffice = testing::findTool("soffice");
    if (!converter.isAvailable() || !soffice)
        GTEST_SKIP() << "LibreOffice is not installed";
    const Bytes docx = sectionEndingWithATable();
    const QByteArray doc =
        converter.docxToDoc(QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
    const Bytes original(doc.cbegin(), doc.cend());
    TarnoDocument opened(ReadConfiguration{ContentType::doc(), original, QStringLiteral("rows.doc")});

    const QTextBlock carrier = blockAfterFirstTable(*opened.attributedText);
    ASSERT_TRUE(carrier.isValid());
    ASSERT_EQ(carrier.text(), QString(QChar(0x1D)));
    EXPECT_TRUE(boolValue(carrier.charFormat(), TextKeys::hiddenText));
    EXPECT_TRUE(boolValue(carrier.begin().fragment().charFormat(), TextKeys::hiddenText));

    suitefidelity::SuiteRun suite;
    suite.add("original.doc", original);
    suite.add("docx-save.docx", suitefidelity::savedAfterEdit(opened, ContentType::docx()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const std::vector<suitefidelity::SuitePage> pages =
        suitefidelity::suitePages(suite.convertedPath("original.doc"));
    if (pages.empty())
        GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<suitefidelity::SuitePage> saved =
        suitefidelity::suitePages(suite.convertedPath("docx-save.docx"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[1].text.contains(QStringLiteral("Second")));
}

// The office suite converts a .doc in a folder of its own, and its DOCX
// gives FILENAME fields that copy's name. They show the name of the file
// opened, in the footer with its path, and a save keeps them fields.
TEST(WordDocumentOpening, FileNameFieldsShowTheFileOpened)
{
    const WordDocumentConverter converter;
    if (!converter.isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                           "{\\footer \\pard {\\field{\\*\\fldinst FILENAME \\\\p }{\\fldrslt old.doc}}\\par}"
                           "\\pard This is {\\field{\\*\\fldinst FILENAME }{\\fldrslt old.doc}} here.\\par}";
    const QByteArray doc = converter.rtfToDoc(rtf);
    TarnoDocument opened(ReadConfiguration{ContentType::doc(), Bytes(doc.cbegin(), doc.cend()),
                                           QStringLiteral("Kurs.doc"),
                                           QStringLiteral("/home/reader/Papers")});
    EXPECT_EQ(zoneTextOf(opened, HeaderFooterZone::footer), QStringLiteral("/home/reader/Papers/Kurs.doc"));
    EXPECT_TRUE(opened.attributedText->toPlainText().contains(QStringLiteral("This is Kurs.doc here.")))
        << opened.attributedText->toPlainText().toStdString();

    const Bytes saved = suitefidelity::savedAfterEdit(opened, ContentType::docx());
    TarnoDocument again(ReadConfiguration{ContentType::docx(), saved, QStringLiteral("Saved.docx"),
                                          QStringLiteral("/home/reader")});
    EXPECT_EQ(zoneTextOf(again, HeaderFooterZone::footer), QStringLiteral("/home/reader/Saved.docx"));
    EXPECT_TRUE(again.attributedText->toPlainText().contains(QStringLiteral("This is Saved.docx here.")));
}

} // namespace
} // namespace tarno
