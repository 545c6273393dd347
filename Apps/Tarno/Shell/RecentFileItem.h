#pragma once

// One row of the welcome window's recent documents: the file, and what the
// file system said about it. The facts are read once per load, off the main
// thread (a file on a dead mount can stall a stat for minutes), and arrive
// later; until then, and when they cannot be read, the row shows only the
// name and the badge.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace tarno {

struct FileFacts
{
    std::optional<QDateTime> modified;
    std::optional<quint64> size;
};

// The facts of the file at `path`; empty ones when it cannot be read.
FileFacts readFileFacts(const QString& path);
using FileFactsReader = std::function<FileFacts(const QString& path)>;

struct RecentFileItem
{
    QString path;
    // Set once the facts have arrived.
    bool factsLoaded = false;
    FileFacts facts;

    // The file's name without its last extension ("notes" for notes.md).
    QString displayName() const;
    // The last extension, upper-cased ("MD"), empty when there is none.
    QString extension() const;
};

// A byte count as "0 B", "1023 B", "1 KB" (rounded down), "1.5 MB": the same
// in every locale.
QString sizeString(quint64 bytes);

// The type badge of a recent document: its text and colour role.
struct FileTypeBadge
{
    enum class Color
    {
        blue,
        orange,
        green,
        grey,
        purple,
        secondary,
    };
    QString text;
    Color color = Color::secondary;
    bool operator==(const FileTypeBadge&) const = default;
};
// For an upper-cased extension, compared exactly; "DOC" for none.
FileTypeBadge fileTypeBadge(const QString& extension);

// `date` relative to `now` in the abbreviated style of `locale`
// ("5 min. ago", "2 days ago", "in 3 hr.").
QString relativeDateText(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());

} // namespace tarno
