// Pictures of Markdown files: saved as files beside the document, opened
// from the document's own folder only.

#include "DocumentTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CanonicalText.h"
#include "Platform/ContentType.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// A file that cannot be opened records a failure and yields empty bytes, so a comparison with real
// content fails as well.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Creates missing parent folders, so tests can name nested paths directly. The fatal assertion
// leaves this function but not the calling test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // The file is closed when the function returns, so the bytes are written out before the test
    // opens the document.
    file.write(bytes);
}

// Opens by path instead of passing the text, because relative picture references are resolved
// against the folder the file lies in.
TarnoDocument openFile(const QString& path)
{
    return TarnoDocument(ReadConfiguration::fromFile(path));
}

// The pictures of the text, in order.
std::vector<ImageRun> picturesOf(const TarnoDocument& document)
{
    std::vector<ImageRun> pictures;
    for (QTextBlock block = document.attributedText->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const auto run = imageRunOf(it.fragment().charFormat()))
                pictures.push_back(*run);
    return pictures;
}

// Copies the bytes, so the result outlives the resolved data. A picture without data gives an
// empty array, which never equals the PNG bytes the tests compare with.
QByteArray bytesOf(const ImageRun& run)
{
    const auto data = run.resolveImageData();
    return data ? QByteArray(reinterpret_cast<const char*>(data->data()), qsizetype(data->size()))
                : QByteArray();
}

} // namespace

// Follows one picture through a full round: opened from source/, saved with the edited text to
// another folder, and opened again from there. Its bytes are compared after each step, so
// re-encoding the picture would fail as well as losing it.
TEST(MarkdownPictures, SavedBesideTheFileAndOpenedAgain)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QDir root(directory.path());
    const QByteArray png = test::pngData(30, 20, Qt::red);
    writeAll(root.filePath(QStringLiteral("source/pics/dot.png")), png);
    writeAll(root.filePath(QStringLiteral("source/doc.md")), "Before ![dot](pics/dot.png) after\n");

    TarnoDocument opened = openFile(root.filePath(QStringLiteral("source/doc.md")));
    std::vector<ImageRun> pictures = picturesOf(opened);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(bytesOf(pictures[0]), png);
    // The size comes from the picture itself, 30 x 20 pixels, since the Markdown reference gives
    // none.
    EXPECT_DOUBLE_EQ(pictures[0].width, 30);
    EXPECT_DOUBLE_EQ(pictures[0].height, 20);

    // Saved elsewhere after an edit, under a name with a space.
    QTextCursor cursor(opened.attributedText.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" more"));
    // The edit above goes straight into the text through a cursor, so the test raises the change
    // count itself.
    ++opened.changeCount;
    const QString saved = root.filePath(QStringLiteral("elsewhere/My Notes.md"));
    QDir().mkpath(root.filePath(QStringLiteral("elsewhere")));
    opened.snapshot().writeFile(saved, ContentType::markdown());
    // The pictures folder takes the file's name without its extension plus ".assets". The space
    // stays as it is on disk and is written as %20 in the Markdown reference.
    EXPECT_EQ(readAll(root.filePath(QStringLiteral("elsewhere/My Notes.assets/image1.png"))), png);
    // The picture keeps its description.
    EXPECT_TRUE(readAll(saved).contains("![dot](My%20Notes.assets/image1.png)"))
        << readAll(saved).toStdString();

    const TarnoDocument reopened = openFile(saved);
    pictures = picturesOf(reopened);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(bytesOf(pictures[0]), png);
    // Compares the whole text, so the words added before saving must have come through together
    // with the picture.
    EXPECT_EQ(CanonicalText(*reopened.attributedText).text(), CanonicalText(*opened.attributedText).text());

    // Other formats write no pictures folder.
    opened.snapshot().writeFile(root.filePath(QStringLiteral("elsewhere/copy.docx")), ContentType::docx());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("elsewhere/copy.assets"))));
}

TEST(MarkdownPictures, OnlyPathsInsideTheDocumentFolderOpen)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QDir root(directory.path());
    const QByteArray png = test::pngData(4, 4, Qt::blue);
    // A valid picture outside the docs folder: where a reference to it fails to open, the reason
    // is its place and not its content.
    writeAll(root.filePath(QStringLiteral("secret.png")), png);
    writeAll(root.filePath(QStringLiteral("docs/inside.png")), png);
    writeAll(root.filePath(QStringLiteral("docs/not a picture.png")), "plain text");
    // The link's own path lies inside docs/ but its target does not, so looking at the path alone
    // would let it through.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("secret.png")),
                            root.filePath(QStringLiteral("docs/link.png"))));
    const QString secret = root.filePath(QStringLiteral("secret.png"));
    // The encoded references show that decoding has to come before the folder check:
    // "%2E%2E/secret.png" becomes "../secret.png". The last case is the reverse of the secret
    // picture, a file in the right folder whose content is plain text.
    const struct
    {
        const char* name;
        QString reference;
        bool opens;
    } cases[] = {
        {"relative inside", QStringLiteral("inside.png"), true},
        {"percent-encoded inside", QStringLiteral("./inside%2Epng"), true},
        {"parent folder", QStringLiteral("../secret.png"), false},
        {"parent folder encoded", QStringLiteral("%2E%2E/secret.png"), false},
        {"absolute path", secret, false},
        {"file scheme", QStringLiteral("file://") + secret, false},
        {"remote", QStringLiteral("https://example.org/a.png"), false},
        {"link out of the folder", QStringLiteral("link.png"), false},
        {"missing", QStringLiteral("none.png"), false},
        {"not a picture", QStringLiteral("not%20a%20picture.png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same document inside docs/, so the references all start from
        // that folder.
        const QString path = root.filePath(QStringLiteral("docs/case.md"));
        writeAll(path, "![x](" + c.reference.toUtf8() + ")\n");
        const TarnoDocument document = openFile(path);
        EXPECT_EQ(picturesOf(document).size(), c.opens ? 1u : 0u);
        // A refused picture leaves its description behind as text, and nothing else is in the
        // document.
        if (!c.opens)
            EXPECT_EQ(CanonicalText(*document.attributedText).text(), QStringLiteral("[Image: x]"));
    }
}

} // namespace tarno
