// An RTF file with a footnote, a header, a footer with page fields, a
// comment and an A4 landscape page, opened as a document, edited, saved as
// RTF (and as .doc through it) and read again by Tarno and by the office
// suite.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/NoteMarks.h"
#include "DocumentTestSupport.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tarno {
namespace {

TarnoDocument open(const Bytes& bytes, const ContentType& type)
{
    return TarnoDocument(ReadConfiguration{type, bytes, QStringLiteral("fixture")});
}

// A Word document's floating figure (a picture in a shape, as the converter
// writes it) shows where its shape stands.
TEST(RtfSaveFidelity, AWordDocumentsFloatingFigureShows)
{
    const WordDocumentConverter converter;
    if (!converter.isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    const Bytes png = test::pngBytes(20, 10, Qt::red);
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())).toHex();
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard Before "
        "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1440\\shpbottom720\\shpwr2"
        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw20\\pich10"
        "\\picwgoal1440\\pichgoal720 " +
        hex + "}}}}} after\\par}";
    const QByteArray doc = converter.rtfToDoc(rtf);
    const TarnoDocument opened = open(Bytes(doc.begin(), doc.end()), ContentType::doc());
    const QTextDocument& text = *opened.attributedText;
    int pictures = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (isPicture(it.fragment().charFormat())) {
                ++pictures;
                EXPECT_NEAR(objectSize(it.fragment().charFormat()).width(), 72, 1);
            }
        }
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(text.toPlainText().contains(QStringLiteral("Before"))) << text.toPlainText().toStdString();
}

} // namespace
} // namespace tarno
