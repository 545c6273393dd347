#pragma once

// Copies of edits that are not in their file yet, in a folder beside the
// settings, as Word documents: one for each edited document, written a few
// seconds after its edits pause (CopyAhead), kept by the end of a session
// that could not write every file, and for a file autosave leaves alone
// (one holding what a save would drop). A copy goes once its document's
// file holds the same edits or later ones, or once the user has decided
// (the document was closed, saved or not); one still there at the next
// launch was left by a Tarno that ended first, and is offered back.
//
// Each copy is known by the change count of the edits it holds, so that a
// copy only ever gives way to a newer one: a write that finishes after a
// newer copy, or after the file took the same edits, is dropped. A new copy
// replaces the old one only once it is whole on disk, by a rename; a write
// cut short leaves the old copy as it was.

#include "FormatKit/Bytes.h"
#include "Window/DocumentSaving.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tarno {

class DocumentSnapshot;

class RecoveryCopies : public QObject
{
    Q_OBJECT

public:
    // What a copy says of the document it was kept for.
    struct Note
    {
        // The file the edits were made to; empty for a document without one.
        QString originalPath;
        // Tarno wrote that file with some of the document's edits since it
        // was opened: the file is not as it was.
        bool fileWritten = false;

        bool operator==(const Note&) const = default;
    };

    struct Copy
    {
        QString id;
        // The kept document, a Word document.
        QString copyPath;
        Note note;
    };

    // The copies on disk and what each holds, shared with the threads that
    // write them: every member may be called on any thread, also once the
    // RecoveryCopies object is gone.
    class Folder
    {
    public:
        explicit Folder(QString path) : m_path(std::move(path)) {}

        const QString& path() const { return m_path; }
        // Writes `docx`, the document's edits up to `changeCount`, as copy
        // `id`, unless a copy or the file already holds them or newer ones.
        // True when a copy or the file holds them once it returns. Throws
        // std::runtime_error with the system's reason.
        bool write(const QString& id, qint64 changeCount, const Bytes& docx, const Note& note);
        // The document's file holds its edits up to `changeCount` (written
        // by Tarno when `written`): a copy of those or older ones goes, and
        // none is kept of them later. A copy of later edits stays.
        void fileHolds(const QString& id, qint64 changeCount, bool written);
        // The user decided: the copy goes, and no write of it under way is
        // kept.
        void discard(const QString& id);
        // A copy left by an earlier Tarno, opened again as a document whose
        // edits are at `changeCount`.
        void adopt(const QString& id, qint64 changeCount, const Note& note);
        // Whether a whole copy, or the file, holds the edits up to
        // `changeCount`.
        bool holds(const QString& id, qint64 changeCount) const;
        // Whether the file holds the edits up to `changeCount`.
        bool holdsInFile(const QString& id, qint64 changeCount) const;
        // Whether a copy of those edits or newer ones is being written.
        bool writing(const QString& id, qint64 changeCount) const;

    private:
        struct Entry
        {
            std::mutex lock;
            // The edits the copy on disk holds; -1 while there is none.
            qint64 copied = -1;
            // No copy of these edits or older ones is kept: the file holds
            // them, or the user dropped them.
            qint64 floor = -1;
            // The newest edits a write under way holds, and how many are.
            qint64 writing = -1;
            int writers = 0;
            // Tarno wrote the document's file.
            bool fileWritten = false;
            // The note beside the copy on disk.
            std::optional<Note> noteOnDisk;
        };
        std::shared_ptr<Entry> entry(const QString& id);
        std::shared_ptr<Entry> found(const QString& id) const;
        // Removes the copy and its note; under the entry's lock.
        void remove(const QString& id, Entry& entry);
        void writeNote(const QString& id, Entry& entry, const Note& note);

        const QString m_path;
        mutable std::mutex m_lock;
        std::map<QString, std::shared_ptr<Entry>> m_entries;
    };

    explicit RecoveryCopies(QString folder, QObject* parent = nullptr);
    ~RecoveryCopies() override;

    const QString& folder() const { return m_folder->path(); }
    const std::shared_ptr<Folder>& shared() const { return m_folder; }
    // A new id for a document's copy.
    static QString newId();
    // Writes `snapshot` as copy `id` on a worker thread, unless a copy or
    // the file holds its edits already; the completion runs on this
    // object's thread (success when the edits are on disk), not at all once
    // this object is gone.
    void keep(const QString& id, DocumentSnapshot snapshot, const Note& note,
              DocumentSaving::Completion completion);
    void fileHolds(const QString& id, qint64 changeCount, bool written)
    {
        m_folder->fileHolds(id, changeCount, written);
    }
    void discard(const QString& id) { m_folder->discard(id); }
    bool holds(const QString& id, qint64 changeCount) const { return m_folder->holds(id, changeCount); }
    // The copies the folder holds, oldest first.
    QList<Copy> found() const;
    // Removes what writes cut short left in the folder. Only while no
    // copy is being written: at launch.
    void removeLeftovers() const;
    // Waits until every keep asked for so far is done, for at most `msecs`
    // when it is not negative; false when they are not.
    bool waitForDone(int msecs = -1);
    // How many keeps are asked for and not done; read on any thread, also
    // once this object is gone.
    std::shared_ptr<const std::atomic<int>> writesUnderWay() const { return m_underWay; }

private:
    std::shared_ptr<Folder> m_folder;
    QThreadPool m_worker;
    std::shared_ptr<std::atomic<int>> m_underWay = std::make_shared<std::atomic<int>>(0);
};

} // namespace tarno
