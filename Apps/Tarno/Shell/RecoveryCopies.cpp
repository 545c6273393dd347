#include "Shell/RecoveryCopies.h"

#include "Document/DocumentFileIO.h"
#include "Document/FileFailures.h"
#include "Platform/ContentType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

namespace tarno {

namespace {

const QString copySuffix = QStringLiteral(".docx");
const QString noteSuffix = QStringLiteral(".json");
const QString originalKey = QStringLiteral("file");
const QString writtenKey = QStringLiteral("written");

// An id names two files in the folder: nothing but the UUID's own letters.
bool isId(const QString& id)
{
    return !QUuid::fromString(QStringLiteral("{%1}").arg(id)).isNull();
}

QString copyPath(const QString& folder, const QString& id)
{
    return QDir(folder).filePath(id + copySuffix);
}

QString notePath(const QString& folder, const QString& id)
{
    return QDir(folder).filePath(id + noteSuffix);
}

std::runtime_error writeFailure(const QString& path, int errorNumber, const QString& systemText)
{
    return std::runtime_error(
        fileFailureText(errorNumber, FileAccess::writing, QFileInfo(path).fileName(), systemText)
            .toStdString());
}

void makeFolder(const QString& folder)
{
    // The copies hold the user's writing: theirs alone to read.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("The folder \u201c%1\u201d could not be made.").arg(folder).toStdString());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The bytes in a new file beside `path`, not yet in its place: commit()
// puts them there, by a rename; dropped, they never were.
std::unique_ptr<QSaveFile> written(const QString& path, const Bytes& bytes)
{
    auto file = std::make_unique<QSaveFile>(path);
    file->setDirectWriteFallback(false);
    errno = 0;
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int openError = errno;
        throw writeFailure(path, openError, file->errorString());
    }
    if (file->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
        qint64(bytes.size())) {
        const int writeError = errno;
        throw writeFailure(path, writeError, file->errorString());
    }
    return file;
}

void commit(QSaveFile& file)
{
    errno = 0;
    if (!file.commit()) {
        const int commitError = errno;
        throw writeFailure(file.fileName(), commitError, file.errorString());
    }
}

} // namespace

std::shared_ptr<RecoveryCopies::Folder::Entry> RecoveryCopies::Folder::entry(const QString& id)
{
    const std::lock_guard guard(m_lock);
    std::shared_ptr<Entry>& entry = m_entries[id];
    if (!entry)
        entry = std::make_shared<Entry>();
    return entry;
}

std::shared_ptr<RecoveryCopies::Folder::Entry> RecoveryCopies::Folder::found(const QString& id) const
{
    const std::lock_guard guard(m_lock);
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second;
}

void RecoveryCopies::Folder::writeNote(const QString& id, Entry& entry, const Note& note)
{
    if (entry.noteOnDisk == note)
        return;
    const QByteArray json =
        QJsonDocument(QJsonObject{{originalKey, note.originalPath}, {writtenKey, note.fileWritten}})
            .toJson(QJsonDocument::Compact);
    commit(*written(notePath(m_path, id), Bytes(json.begin(), json.end())));
    entry.noteOnDisk = note;
}

void RecoveryCopies::Folder::remove(const QString& id, Entry& entry)
{
    // The note first: a copy without its note is never offered back.
    QFile::remove(notePath(m_path, id));
    QFile::remove(copyPath(m_path, id));
    entry.copied = -1;
    entry.noteOnDisk.reset();
}

bool RecoveryCopies::Folder::write(const QString& id, qint64 changeCount, const Bytes& docx, const Note& note)
{
    if (id.isEmpty())
        return false;
    const std::shared_ptr<Entry> kept = entry(id);
    const auto heldAlready = [&] { return changeCount <= kept->copied || changeCount <= kept->floor; };
    {
        const std::lock_guard guard(kept->lock);
        if (heldAlready())
            return true;
        kept->writing = std::max(kept->writing, changeCount);
        ++kept->writers;
    }
    struct Leaving
    {
        Entry& entry;
        ~Leaving()
        {
            const std::lock_guard guard(entry.lock);
            if (--entry.writers == 0)
                entry.writing = -1;
        }
    } leaving{*kept};

    makeFolder(m_path);
    // Written beside the copy while the lock is free: another document's
    // copy, or this one's file, need not wait for it.
    const std::unique_ptr<QSaveFile> copy = written(copyPath(m_path, id), docx);
    const std::lock_guard guard(kept->lock);
    if (heldAlready())
        return true; // a newer copy came first, or the file took these edits
    Note full = note;
    full.fileWritten = full.fileWritten || kept->fileWritten;
    // The note first: a copy is offered back only with it.
    writeNote(id, *kept, full);
    commit(*copy);
    kept->copied = changeCount;
    return true;
}

void RecoveryCopies::Folder::fileHolds(const QString& id, qint64 changeCount, bool written)
{
    if (id.isEmpty())
        return;
    const std::shared_ptr<Entry> kept = entry(id);
    const std::lock_guard guard(kept->lock);
    kept->floor = std::max(kept->floor, changeCount);
    kept->fileWritten = kept->fileWritten || written;
    if (kept->copied >= 0 && kept->copied <= changeCount) {
        remove(id, *kept);
        return;
    }
    // The copy holds later edits than the file, which is no longer as it
    // was opened: the note says so, for the next launch to tell.
    if (kept->copied >= 0 && written && kept->noteOnDisk && !kept->noteOnDisk->fileWritten) {
        Note note = *kept->noteOnDisk;
        note.fileWritten = true;
        try {
            writeNote(id, *kept, note);
        } catch (const std::exception&) {
            // The old note still names the file; only its last sentence
            // would be wrong.
        }
    }
}

void RecoveryCopies::Folder::discard(const QString& id)
{
    if (id.isEmpty())
        return;
    const std::shared_ptr<Entry> kept = entry(id);
    const std::lock_guard guard(kept->lock);
    kept->floor = std::numeric_limits<qint64>::max();
    remove(id, *kept);
}

void RecoveryCopies::Folder::adopt(const QString& id, qint64 changeCount, const Note& note)
{
    const std::shared_ptr<Entry> kept = entry(id);
    const std::lock_guard guard(kept->lock);
    kept->copied = changeCount;
    kept->fileWritten = note.fileWritten;
    kept->noteOnDisk = note;
}

bool RecoveryCopies::Folder::holds(const QString& id, qint64 changeCount) const
{
    const std::shared_ptr<Entry> kept = found(id);
    if (!kept)
        return false;
    const std::lock_guard guard(kept->lock);
    return changeCount <= kept->copied || changeCount <= kept->floor;
}

bool RecoveryCopies::Folder::holdsInFile(const QString& id, qint64 changeCount) const
{
    const std::shared_ptr<Entry> kept = found(id);
    if (!kept)
        return false;
    const std::lock_guard guard(kept->lock);
    return kept->fileWritten && changeCount <= kept->floor;
}

bool RecoveryCopies::Folder::writing(const QString& id, qint64 changeCount) const
{
    const std::shared_ptr<Entry> kept = found(id);
    if (!kept)
        return false;
    const std::lock_guard guard(kept->lock);
    return kept->writers > 0 && kept->writing >= changeCount;
}

RecoveryCopies::RecoveryCopies(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::make_shared<Folder>(std::move(folder)))
{
    // Two documents copied side by side, on a busy machine too; one
    // document's copies are never written twice at once (CopyAhead), and a
    // copy of edits a newer one holds is not kept anyway.
    m_worker.setMaxThreadCount(2);
}

RecoveryCopies::~RecoveryCopies()
{
    m_worker.waitForDone();
}

QString RecoveryCopies::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void RecoveryCopies::keep(const QString& id, DocumentSnapshot snapshot, const Note& note,
                          DocumentSaving::Completion completion)
{
    QPointer<RecoveryCopies> self(this);
    ++*m_underWay;
    m_worker.start([snapshot = std::move(snapshot), folder = m_folder, id, note, self, completion,
                    underWay = m_underWay] {
        SaveOutcome outcome = SaveOutcome::succeeded();
        try {
            // Asked for twice, or taken over by a save meanwhile.
            if (!folder->holds(id, snapshot.changeCount()))
                folder->write(id, snapshot.changeCount(), snapshot.fileWrapper(ContentType::docx()), note);
        } catch (const std::exception& error) {
            outcome =
                SaveOutcome::failed(QStringLiteral("Tarno could not keep a recovery copy of your changes. ") +
                                    failureText(error, FileAccess::writing));
        }
        --*underWay;
        QMetaObject::invokeMethod(
            self.data(),
            [self, outcome, completion] {
                if (self && completion)
                    completion(outcome);
            },
            Qt::QueuedConnection);
    });
}

QList<RecoveryCopies::Copy> RecoveryCopies::found() const
{
    QList<Copy> copies;
    const QFileInfoList notes = QDir(folder()).entryInfoList({QStringLiteral("*") + noteSuffix}, QDir::Files,
                                                             QDir::Time | QDir::Reversed);
    for (const QFileInfo& note : notes) {
        const QString id = note.completeBaseName();
        const QString copy = copyPath(folder(), id);
        if (!isId(id) || !QFileInfo(copy).isFile())
            continue;
        QFile file(note.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject said = QJsonDocument::fromJson(file.readAll()).object();
        copies.push_back(
            Copy{id, copy, Note{said.value(originalKey).toString(), said.value(writtenKey).toBool()}});
    }
    return copies;
}

void RecoveryCopies::removeLeftovers() const
{
    const QDir dir(folder());
    for (const QFileInfo& item : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = item.fileName();
        const QString id = item.completeBaseName();
        const bool copy = name.endsWith(copySuffix) && isId(id);
        const bool note = name.endsWith(noteSuffix) && isId(id);
        // A new copy or note the rename never put in place, or one of a
        // pair whose other half is gone.
        if ((copy && QFileInfo::exists(notePath(folder(), id))) ||
            (note && QFileInfo::exists(copyPath(folder(), id))))
            continue;
        QFile::remove(item.filePath());
    }
}

bool RecoveryCopies::waitForDone(int msecs)
{
    return m_worker.waitForDone(msecs);
}

} // namespace tarno
