/*
 * Carries pictures between a document and the files beside its Markdown file. On saving, the sink
 * names each picture and keeps a copy of its bytes while the text is built, and writeMarkdownFile
 * later puts those copies on disk. The sink is handed its folder name but the writer derives it
 * from the path, so both must come from markdownPictureFolderName or the references miss their
 * files. On opening, localMarkdownPicture resolves a reference to a path, which
 * markdownPictureFormat then decodes.
 */
#include "Document/Markdown/MarkdownPictures.h"

#include "Document/DocumentFileIO.h"
#include "Document/Text/Attachments.h"
#include "TarnoEngine/ImageFormat.h"
#include "TarnoEngine/RichDocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <stdexcept>

namespace tarno {
namespace {

// The widest a picture opens: the default text width.
constexpr qreal maxPictureWidth = 468;
// A picture file larger than this is not read.
constexpr qint64 maxPictureBytes = 50 * 1024 * 1024;

// Judges the spelling only; links on disk are left to the caller. Refusing ":" rules out schemes
// and drive letters alike.
bool isSafeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(u':') ||
        path.contains(QChar(0)))
        return false;
    // Whole parts are compared, so "a..b.png" passes while "a/../b.png" does not.
    for (const QString& part : path.split(u'/')) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

QString MarkdownPictureSink::add(const ImageRun& run)
{
    // A link holds one picture: the one drawn here.
    const std::shared_ptr<const Bytes> bytes = shownImageData(run);
    if (!bytes || bytes->empty())
        return QString();
    const ImageFormat format = ImageFormat::detect(*bytes);
    // Numbers count the pictures kept, so one without bytes leaves no gap.
    const QString fileName =
        QStringLiteral("image%1.%2")
            .arg(m_pictures.size() + 1)
            .arg(QString::fromLatin1(format.extension.data(), qsizetype(format.extension.size())));
    m_pictures.push_back({fileName, *bytes});
    // The slash stays a separator: "My notes.assets/image1.png" becomes
    // "My%20notes.assets/image1.png".
    return QString::fromLatin1(QUrl::toPercentEncoding(m_folderName + u'/' + fileName, "/"));
}

QString markdownPictureFolderName(const QString& path)
{
    // Only the last suffix goes: "a.b.md" gives "a.b.assets".
    return QFileInfo(path).completeBaseName() + QStringLiteral(".assets");
}

std::optional<QString> localMarkdownPicture(const QString& folder, const QString& reference)
{
    if (folder.isEmpty())
        return std::nullopt;
    QString path = reference.trimmed();
    // A title after the path ("pic.png \"Title\"") is not part of it.
    if (const qsizetype title = path.indexOf(QLatin1String(" \"")); title > 0)
        path.truncate(title);
    if (path.startsWith(u'<') && path.endsWith(u'>'))
        path = path.mid(1, path.size() - 2);
    // Resolved like the candidates below, so the prefix test holds even when the folder is itself
    // reached through a link.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    // Written references are percent-encoded; a hand-written one may not be.
    for (const QString& candidate : {path, QUrl::fromPercentEncoding(path.toUtf8())}) {
        // Tested after decoding too, since "%2e%2e/x.png" shows its ".." only then.
        if (!isSafeRelativePath(candidate))
            continue;
        // The real file, links followed, must still be inside the folder.
        const QFileInfo file(QDir(root).filePath(candidate));
        const QString real = file.canonicalFilePath();
        // The added slash keeps "/notes" from matching "/notes-old/x.png".
        if (!real.isEmpty() && real.startsWith(root + u'/') && QFileInfo(real).isFile())
            return real;
    }
    return std::nullopt;
}

std::optional<QTextCharFormat> markdownPictureFormat(const QString& path, const QString& alt)
{
    QFile file(path);
    if (file.size() > maxPictureBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader's allocation limit refuses what would not fit decoded.
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QSizeF size = image.size();
    // One factor scales both sides: 936 by 400 becomes 468 by 200.
    if (size.width() > maxPictureWidth)
        size *= maxPictureWidth / size.width();
    // The run takes the file's own bytes, not the decoded image, so nothing is re-encoded.
    const ImageRun run = ImageRun::withData(Bytes(bytes.begin(), bytes.end()), size.width(), size.height(),
                                            alt.isEmpty() ? std::nullopt : std::optional(alt.toStdString()));
    return insertedImageFormat(run, size);
}

void writeMarkdownFile(const QString& path, const QByteArray& markdown,
                       const std::vector<MarkdownPicture>& pictures)
{
    // Pictures go first, so a folder that cannot be made leaves the Markdown file untouched.
    if (!pictures.empty()) {
        const QDir folder(QFileInfo(path).absoluteDir().filePath(markdownPictureFolderName(path)));
        if (!folder.mkpath(QStringLiteral(".")))
            throw std::runtime_error("The folder " + folder.path().toStdString() + " could not be made.");
        for (const MarkdownPicture& picture : pictures)
            writeFileAtomically(folder.filePath(picture.fileName), picture.bytes);
    }
    writeFileAtomically(path, Bytes(markdown.begin(), markdown.end()));
}

} // namespace tarno
