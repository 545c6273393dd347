// A Word 97-2004 document opened, edited and saved in place, as the office
// suite reads the saved file again: every picture the file showed is kept,
// and so is the table of contents with its entries.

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

QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A table of contents whose field the file names in the language of the
// program that wrote it, as French versions name it ("TM"): the suite
// shows it, and after a typed word and a save in place (as autosave makes
// it) its entries are still there.
TEST(WordDocumentSaving, ATableOfContentsNamedInAnotherLanguageKeepsItsEntries)
{
    const WordDocumentConverter converter;
    const auto soffice = testing::findTool("soffice");
    if (!converter.isAvailable() || !soffice)
        GTEST_SKIP() << "LibreOffice is not installed";
    const auto text = [](const std::string& value) {
        return R"(<w:r><w:t xml:space="preserve">)" + value + "</w:t></w:r>";
    };
    const auto fieldChar = [](const char* type) {
        return std::string(R"(<w:r><w:fldChar w:fldCharType=")") + type + R"("/></w:r>)";
    };
    const auto heading = [&](const std::string& title) {
        return R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)" + text(title) + "</w:p>";
    };
    const Bytes docx = suitefidelity::wordPackage(
        "<w:p>" + fieldChar("begin") +
            R"(<w:r><w:instrText xml:space="preserve"> TOC \o "1-3" </w:instrText></w:r>)" +
            fieldChar("separate") + text("Introduction") + "<w:r><w:tab/></w:r>" + text("1") + "</w:p><w:p>" +
            text("Method") + "<w:r><w:tab/></w:r>" + text("1") + "</w:p><w:p>" + fieldChar("end") + "</w:p>" +
            heading("Introduction") + "<w:p>" + text("Some words.") + "</w:p>" + heading("Method"),
        suitefidelity::headingStyles());
    QByteArray doc =
        converter.docxToDoc(QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
    // The suite keeps the field's type apart from its text: renamed, the
    // field is still the table it shows.
    ASSERT_TRUE(doc.contains(utf16(QStringLiteral(" TOC "))));
    doc.replace(utf16(QStringLiteral(" TOC ")), utf16(QStringLiteral(" TM  ")));

    TarnoDocument opened = suitefidelity::open(Bytes(doc.begin(), doc.end()), ContentType::doc());
    suitefidelity::SuiteRun suite;
    suite.add("original.doc", Bytes(doc.begin(), doc.end()));
    suite.add("saved.doc", suitefidelity::savedAfterTyping(opened, ContentType::doc()));
    ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
    const QStringList entries{QStringLiteral("Introduction\t1"), QStringLiteral("Method\t1")};
    for (const char* name : {"original.doc", "saved.doc"}) {
        SCOPED_TRACE(name);
        const QStringList lines = suitefidelity::textLines(suite.converted(name));
        EXPECT_EQ(lines.mid(0, 2), entries) << lines.join(u'|').toStdString();
    }
}

} // namespace
} // namespace tarno
