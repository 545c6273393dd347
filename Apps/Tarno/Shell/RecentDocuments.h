#pragma once

// The documents opened or saved most recently, newest first, kept in a small
// state file so that File > Open Recent survives a restart.

#include <QString>
#include <QStringList>

namespace tarno {

class RecentDocuments
{
public:
    static constexpr int maximumCount = 20;

    // Over the state file at `path`, read once here.
    explicit RecentDocuments(QString path);

    // "$XDG_STATE_HOME/Tarno/recent-documents.json", the state folder
    // defaulting to ~/.local/state.
    static QString defaultPath();

    const QStringList& paths() const { return m_paths; }
    // The menu's title of each of `paths`: its file name, followed by its
    // folder ("Notes.md — ~/Work") where another of them has the same name.
    static QStringList menuTitles(const QStringList& paths);
    // Puts `path` first (once), drops the oldest past the maximum, and
    // writes the file. A file that cannot be written only loses the list.
    void add(const QString& path);
    void clear();

private:
    void write() const;

    QString m_path;
    QStringList m_paths;
};

} // namespace tarno
