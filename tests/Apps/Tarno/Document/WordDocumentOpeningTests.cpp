// A Word 97-2004 document as the office suite writes it, opened as Tarno
// opens a .doc: what its pages hold shows, first page included.

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/HeaderFooterZone.h"
#include "DocumentTestSupport.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

} // namespace
} // namespace tarno
