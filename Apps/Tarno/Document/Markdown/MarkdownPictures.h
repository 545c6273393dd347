#pragma once

// Pictures of a Markdown file live as files beside it: saving writes each
// into the folder "<name>.assets/" next to the Markdown file and refers to
// it by relative path; opening shows a picture whose relative path stays
// inside the file's own folder. Nothing else is read: no absolute path, no
// "..", no scheme, so a Markdown file never reaches beyond its folder.

#include "FormatKit/Bytes.h"

#include <QString>
#include <QTextCharFormat>

#include <optional>
#include <vector>

class QTextDocument;

namespace tarno {

struct ImageRun;

struct MarkdownPicture
{
    QString fileName; // inside the pictures folder
    Bytes bytes;
};

// Collects the pictures a Markdown save writes and names their references.
class MarkdownPictureSink
{
public:
    // `folderName` is the pictures folder's name, relative to the Markdown file.
    explicit MarkdownPictureSink(QString folderName) : m_folderName(std::move(folderName)) {}

    // The reference to write for the picture ("name.assets/image1.png",
    // percent-encoded), or empty when it has no bytes to save.
    QString add(const ImageRun& run);
    const std::vector<MarkdownPicture>& pictures() const { return m_pictures; }

private:
    QString m_folderName;
    std::vector<MarkdownPicture> m_pictures;
};

// The pictures folder's name for a Markdown file at `path`.
QString markdownPictureFolderName(const QString& path);

// The file a Markdown picture reference names, when it is a relative path
// to a readable file inside `folder`; else nothing.
std::optional<QString> localMarkdownPicture(const QString& folder, const QString& reference);

// The char format of the picture in the file, sized as an inserted picture
// is (its pixels as points, no wider than the text), described by `alt`
// unless that is empty; nothing when the file is not a picture Qt can
// decode within its allocation limit.
std::optional<QTextCharFormat> markdownPictureFormat(const QString& path, const QString& alt = {});

// Writes `markdown` to `path` and the pictures into their folder beside it.
// Throws std::runtime_error with the system's reason.
void writeMarkdownFile(const QString& path, const QByteArray& markdown,
                       const std::vector<MarkdownPicture>& pictures);

} // namespace tarno
