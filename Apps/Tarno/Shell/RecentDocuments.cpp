/*
 * Holds the list in memory and mirrors it to a JSON array of path strings. The constructor reads
 * that file once; afterwards each add or clear changes the list first and then rewrites the whole
 * file from it. The two static functions use no stored list.
 */
#include "Shell/RecentDocuments.h"

#include "Document/DocumentFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace tarno {

namespace {

// The state file is ours, but a damaged one must not grow without bound.
constexpr qint64 maximumFileBytes = 1 << 20;

} // namespace

QStringList RecentDocuments::menuTitles(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.push_back(QFileInfo(path).fileName());
    const QString home = QDir::homePath();
    QStringList titles;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Both holders of a shared name get a folder: /a/Notes.md and /b/Notes.md each count 2.
        if (names.count(names[i]) == 1) {
            titles.push_back(names[i]);
            continue;
        }
        QString folder = QFileInfo(paths[i]).path();
        // The added slash keeps siblings apart: with home /home/ann, /home/ann/Work becomes
        // ~/Work, but /home/anna stays whole.
        if (folder == home || folder.startsWith(home + QLatin1Char('/')))
            folder = QLatin1Char('~') + folder.mid(home.size());
        titles.push_back(names[i] + QStringLiteral(" \u2014 ") + folder);
    }
    return titles;
}

RecentDocuments::RecentDocuments(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileBytes)
        return;
    for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array()) {
        const QString recent = entry.toString();
        // An entry that is not a string reads as empty, so it fails the absolute test. Of
        // duplicates the first, newest one stays.
        if (QDir::isAbsolutePath(recent) && !m_paths.contains(recent) && m_paths.size() < maximumCount)
            m_paths.push_back(recent);
    }
}

QString RecentDocuments::defaultPath()
{
    QString folder = qEnvironmentVariable("XDG_STATE_HOME");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(folder).filePath(QStringLiteral("Tarno/recent-documents.json"));
}

void RecentDocuments::add(const QString& path)
{
    // Removing before prepending moves a known path: [a, b, c] with c added becomes [c, a, b].
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > maximumCount)
        m_paths.removeLast();
    write();
}

void RecentDocuments::clear()
{
    m_paths.clear();
    write();
}

void RecentDocuments::write() const
{
    // Makes missing parent folders too, as on a first run.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(m_paths)).toJson();
    try {
        writeFileAtomically(m_path, Bytes(json.begin(), json.end()));
    } catch (const std::exception&) {
        // The list is a convenience; a read-only state folder only loses it.
    }
}

} // namespace tarno
