// A Word 97-2004 document opened, edited and saved in place, as the office
// suite reads the saved file again: every picture the file showed is kept.

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "DocumentTestSupport.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/ImageFormat.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// The encoded format of each picture the text shows, in order.
std::vector<std::string> pictureFormats(const QTextDocument& text)
{
    std::vector<std::string> formats;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const std::optional<ImageRun> run = imageRunOf(it.fragment().charFormat());
            if (!isPicture(it.fragment().charFormat()) || !run)
                continue;
            const std::shared_ptr<const Bytes> bytes = run->resolveImageData();
            formats.emplace_back(bytes ? ImageFormat::detect(*bytes).extension : "none");
        }
    }
    return formats;
}

QByteArray pictureWords(const char* kind, const QByteArray& data)
{
    return QByteArray("{\\pict") + kind + "\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 " + data.toHex() +
           "}";
}

// Drawings that are metafiles, the pictures Word documents are full of,
// beside a bitmap: the suite's .doc of them, saved after an edit, holds
// all three.
TEST(WordDocumentSaving, AnEditedSaveKeepsEveryPicture)
{
    const WordDocumentConverter converter;
    if (!converter.isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\pard Figures " +
                           pictureWords("\\wmetafile8", test::wmfData().mid(22)) + " and " +
                           pictureWords("\\emfblip", test::emfData()) + " beside " +
                           pictureWords("\\pngblip", test::pngData(4, 2)) + "\\par}";
    const QByteArray doc = converter.rtfToDoc(rtf);
    TarnoDocument opened = suitefidelity::open(Bytes(doc.begin(), doc.end()), ContentType::doc());
    const std::vector<std::string> shown = pictureFormats(*opened.attributedText);
    ASSERT_EQ(shown.size(), 3u);

    const TarnoDocument saved =
        suitefidelity::open(suitefidelity::savedAfterTyping(opened, ContentType::doc()), ContentType::doc());
    EXPECT_TRUE(saved.attributedText->toPlainText().contains(QStringLiteral("More.")));
    EXPECT_EQ(pictureFormats(*saved.attributedText), shown);
}

} // namespace
} // namespace tarno
