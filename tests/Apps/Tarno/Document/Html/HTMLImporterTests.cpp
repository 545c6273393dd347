/*
 * Checks what HTMLImporter::parse turns markup into, by building small HTML strings, importing
 * them and reading the resulting QTextDocument block by block. The helpers in the unnamed
 * namespace pull out the character formats on which the assertions rest. Fonts, spacing and
 * pictures are checked on the document itself. Lists are also sent through
 * DocumentRoundtrip::richDocument, so that the typed markers are shown to turn back into list
 * paragraphs.
 */
#include "DocumentTestSupport.h"

#include "Document/DocumentRoundtrip.h"
#include "Document/Html/HTMLImporter.h"
#include "Document/Text/Attachments.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

namespace {

// An empty block has no fragment to read, so its own character format stands in. Otherwise the
// first fragment decides, and later fragments with other formats go unseen.
QTextCharFormat firstFormat(const QTextBlock& block)
{
    return block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
}

// Gives one entry per fragment that holds an object character, in document order. Neighbouring
// objects that share one format can lie in a single fragment and then count once.
std::vector<QTextCharFormat> objectFormats(const QTextDocument& document)
{
    std::vector<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(QChar::ObjectReplacementCharacter))
                formats.push_back(it.fragment().charFormat());
        }
    }
    return formats;
}

} // namespace

TEST(HTMLImporterTest, HeadingPreSpacingAndPictures)
{
    // The picture really exists on disk and can be read, so its absence from the imported document
    // cannot be put down to a missing file.
    QTemporaryDir temp;
    const QString secretPath = temp.filePath(QStringLiteral("secret.png"));
    QFile secret(secretPath);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write(pngData(5, 5, Qt::red));
    secret.close();

    // Every %1 takes the path and %2 the base64 bytes. The same local file is thus named by a
    // style sheet link, by a file URL and by a bare path, next to one remote picture and one
    // inline picture.
    const QString html =
        QStringLiteral(
            "<html><head><link rel=\"stylesheet\" href=\"file://%1\"></head><body>"
            "<h1>Title</h1><pre>int x;</pre><p style=\"line-height:1\">Body text</p>"
            "<p style=\"line-height:150%\">Airy</p>"
            "<p>A<img src=\"file://%1\">B<img src=\"%1\"><img src=\"http://example.invalid/x.png\">"
            "<img src=\"data:image/png;base64,%2\"></p></body></html>")
            .arg(secretPath, QString::fromLatin1(pngData(3, 2, Qt::red).toBase64()));
    const auto document = HTMLImporter::parse(html, QStringLiteral("Helvetica"));
    ASSERT_TRUE(document);

    const QTextBlock heading = blockWithText(*document, QStringLiteral("Title"));
    ASSERT_TRUE(heading.isValid());
    const QTextCharFormat headingFormat = firstFormat(heading);
    // The h1 takes the family passed to parse, whereas the pre block below gets Courier in spite
    // of it.
    EXPECT_EQ(headingFormat.fontFamilies().toStringList(), QStringList{QStringLiteral("Helvetica")});
    EXPECT_EQ(headingFormat.fontPointSize(), 24);
    EXPECT_GE(headingFormat.fontWeight(), QFont::Bold);
    EXPECT_GE(heading.blockFormat().topMargin(), 16);
    EXPECT_GE(heading.blockFormat().bottomMargin(), 8);

    const QTextBlock pre = blockWithText(*document, QStringLiteral("int x;"));
    ASSERT_TRUE(pre.isValid());
    EXPECT_EQ(firstFormat(pre).fontFamilies().toStringList(), QStringList{QStringLiteral("Courier")});
    EXPECT_EQ(firstFormat(pre).fontPointSize(), 13);

    const QTextBlock body = blockWithText(*document, QStringLiteral("Body text"));
    ASSERT_TRUE(body.isValid());
    EXPECT_EQ(firstFormat(body).fontPointSize(), 12);
    EXPECT_GE(body.blockFormat().bottomMargin(), 4);
    EXPECT_EQ(body.blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
    // A line height of 1 comes out as 115 per cent, while the explicit 150% of the next paragraph
    // is kept as 150.
    EXPECT_EQ(body.blockFormat().lineHeight(), 115);
    EXPECT_EQ(blockWithText(*document, QStringLiteral("Airy")).blockFormat().lineHeight(), 150);

    // Only the inline picture is kept, as a picture of the editor's kind
    // with its own bytes; nothing names the local file any more.
    const QTextBlock pictures =
        document->findBlock(blockWithText(*document, QStringLiteral("Airy")).next().position());
    // Five things stood in this paragraph: two letters, two references to the local file, one
    // remote picture and one inline picture, less the letters' order. One object character after
    // "AB" shows that the three outside references left not even a placeholder behind.
    EXPECT_EQ(pictures.text(), QStringLiteral("AB") + QChar(QChar::ObjectReplacementCharacter));
    const auto objects = objectFormats(*document);
    // Has to stop the test on a mismatch, because objects[0] is read right after it.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(isPicture(objects[0]));
    const auto run = imageRunOf(objects[0]);
    ASSERT_TRUE(run && run->imageData);
    // The stored bytes are decoded again, so this proves that they form a whole 3 by 2 picture and
    // not merely that some data is there.
    EXPECT_EQ(QImage::fromData(QByteArray(reinterpret_cast<const char*>(run->imageData->data()),
                                          qsizetype(run->imageData->size())))
                  .size(),
              QSize(3, 2));
    EXPECT_EQ(objectSize(objects[0]), QSizeF(3, 2));
    EXPECT_FALSE(document->toHtml().contains(secretPath));
    // QTextDocument::resource can load a resource on request, so the lookup is tried as well as
    // the markup: the document must not hand out the file even when asked for it by URL.
    EXPECT_FALSE(document->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(secretPath)).isValid());
}

TEST(HTMLImporterTest, FontRewriteByFaceSizeAndTraits)
{
    // The three paragraphs cover a fixed-width face recognised by "MONO" in capitals, a
    // proportional face with both traits, and a size with no face at all.
    const QString html = QStringLiteral(
        "<p><span style=\"font-family:'Fira MONO'; font-size:24pt; font-weight:bold\">m</span></p>"
        "<p><b><i style=\"font-family:Georgia; font-size:20pt\">bi</i></b></p>"
        "<p><span style=\"font-size:16pt\">plain16</span></p>");
    const auto document = HTMLImporter::parse(html, QStringLiteral("Helvetica"));
    ASSERT_TRUE(document);

    const QTextCharFormat mono = firstFormat(blockWithText(*document, QStringLiteral("m")));
    // A fixed-width face loses its own size and weight: 24pt bold comes out as 13pt Courier below
    // DemiBold.
    EXPECT_EQ(mono.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier")});
    EXPECT_EQ(mono.fontPointSize(), 13);
    EXPECT_LT(mono.fontWeight(), QFont::DemiBold);

    const QTextBlock boldItalic = blockWithText(*document, QStringLiteral("bi"));
    const QTextCharFormat bi = firstFormat(boldItalic);
    // A proportional face is replaced by the chosen family, but its 20pt size, bold and italic
    // survive. The size also earns the paragraph larger minimum margins.
    EXPECT_EQ(bi.fontFamilies().toStringList(), QStringList{QStringLiteral("Helvetica")});
    EXPECT_EQ(bi.fontPointSize(), 20);
    EXPECT_GE(bi.fontWeight(), QFont::Bold);
    EXPECT_TRUE(bi.fontItalic());
    EXPECT_GE(boldItalic.blockFormat().topMargin(), 12);
    EXPECT_GE(boldItalic.blockFormat().bottomMargin(), 6);

    // Plain 16-point text keeps the reader's spacing.
    const QTextBlock plain = blockWithText(*document, QStringLiteral("plain16"));
    EXPECT_EQ(plain.blockFormat().topMargin(), 12);
    EXPECT_EQ(plain.blockFormat().bottomMargin(), 12);

    // No family chosen: the fallback name, or the system family when it
    // cannot be drawn at all.
    const auto fallback = HTMLImporter::parse(QStringLiteral("<p>x</p>"));
    ASSERT_TRUE(fallback);
    // value(0) yields an empty string for an empty list, so a format without any family fails the
    // expectation below instead of reading out of range.
    const QString family = firstFormat(fallback->begin()).fontFamilies().toStringList().value(0);
    EXPECT_FALSE(family.isEmpty());
    const auto missing = HTMLImporter::parse(QStringLiteral("<p>x</p>"), QStringLiteral("No Such Family 42"));
    // Which family replaces the unknown one depends on the system, so the test can only demand
    // that the requested name is gone.
    EXPECT_NE(firstFormat(missing->begin()).fontFamilies().toStringList().value(0),
              QStringLiteral("No Such Family 42"));
}

TEST(HTMLImporterTest, TextWithoutUtf8FormIsRefused)
{
    // 0xD800 is a high surrogate with no low surrogate after it. Such a string cannot be encoded
    // as UTF-8, and parse answers with null instead of a document.
    QString broken = QStringLiteral("<p>a</p>");
    broken.append(QChar(0xD800));
    EXPECT_FALSE(HTMLImporter::parse(broken));
}

TEST(HTMLImporterTest, ListsBecomeTypedMarkersThatSaveAsLists)
{
    // The inner list sits inside the second item, which gives one paragraph at level 1, and the
    // ordered list after it must start counting at 1.
    const auto document =
        HTMLImporter::parse(QStringLiteral("<ul><li>one</li><li><b>two</b><ul><li>inner</li></ul>"
                                           "</li></ul><ol><li>x</li><li>y</li></ol><p>after</p>"),
                            QStringLiteral("Liberation Serif"));
    ASSERT_NE(document, nullptr);
    // The markers are ordinary characters of the text, with a different bullet for the nested
    // level.
    EXPECT_EQ(lines(*document), (QStringList{QStringLiteral("\u2022 one"), QStringLiteral("\u2022 two"),
                                             QStringLiteral("\u25E6 inner"), QStringLiteral("1. x"),
                                             QStringLiteral("2. y"), QStringLiteral("after")}));
    // No block may still belong to a QTextList, since that would give the item a second marker
    // beside the typed one.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.textList(), nullptr);

    using T = ParagraphStyle::ListType;
    const std::vector<Paragraph> paragraphs = paragraphsOf(DocumentRoundtrip::richDocument(*document));
    const struct
    {
        const char* text;
        std::optional<T> type;
        int level;
    } expected[] = {{"one", T::bullet, 0}, {"two", T::bullet, 0}, {"inner", T::bullet, 1},
                    {"x", T::numbered, 0}, {"y", T::numbered, 0}, {"after", std::nullopt, 0}};
    // The loop indexes expected by the paragraph number, so a different count must end the test
    // here.
    ASSERT_EQ(paragraphs.size(), std::size(expected));
    for (size_t k = 0; k < paragraphs.size(); ++k) {
        SCOPED_TRACE(expected[k].text);
        EXPECT_EQ(runText(paragraphs[k]), expected[k].text);
        EXPECT_EQ(paragraphs[k].style.listType, expected[k].type);
        // A level means something for list paragraphs alone; for "after" the expected 0 is not
        // compared.
        if (expected[k].type)
            EXPECT_EQ(paragraphs[k].style.listLevel, expected[k].level);
    }
}
