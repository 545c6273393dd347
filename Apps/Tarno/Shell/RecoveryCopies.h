#pragma once

// Copies of edits autosave may not write into their file: a file that holds
// what a save would drop (embedded objects, say) is left as it is until the
// user saves, and meanwhile its edits are kept here, in a folder beside the
// settings. A copy goes once the user has decided (the document was saved,
// or closed with or without saving); one that is still there at the next
// launch was left by a Tarno that ended first, and is offered back.

#include "FormatKit/Bytes.h"
#include "Window/DocumentSaving.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace tarno {

class DocumentSnapshot;

class RecoveryCopies : public QObject
{
    Q_OBJECT

public:
    struct Copy
    {
        QString id;
        // The kept document, a Word document.
        QString copyPath;
        // The file it was kept for.
        QString originalPath;
    };

    explicit RecoveryCopies(QString folder, QObject* parent = nullptr);
    ~RecoveryCopies() override;

    const QString& folder() const { return m_folder; }
    // A new id for a document's copy.
    static QString newId();
    // Writes `snapshot` as copy `id` of the file at `originalPath`, on a
    // worker thread; the completion runs on this object's thread, not at
    // all once this object is gone.
    void keep(const QString& id, DocumentSnapshot snapshot, const QString& originalPath,
              DocumentSaving::Completion completion);
    // Writes copy `id` of the file at `originalPath` into `folder` now, on
    // the calling thread, from the document's bytes as a Word document:
    // for when the copies must be written at once and side by side (the
    // session ends). Throws std::runtime_error with the reason.
    static void write(const QString& folder, const QString& id, const Bytes& docx,
                      const QString& originalPath);
    // Removes copy `id`, after any keep of it asked for before.
    void discard(const QString& id);
    // The copies the folder holds, oldest first.
    QList<Copy> found() const;
    // Waits until every keep and discard asked for so far is done, for at
    // most `msecs` when it is not negative; false when they are not.
    bool waitForDone(int msecs = -1);
    // How many keeps and discards are asked for and not done; read on any
    // thread, also once this object is gone.
    std::shared_ptr<const std::atomic<int>> writesUnderWay() const { return m_underWay; }

private:
    static QString copyPath(const QString& folder, const QString& id);
    static QString notePath(const QString& folder, const QString& id);
    QString copyPath(const QString& id) const { return copyPath(m_folder, id); }

    QString m_folder;
    // One thread: the copies of one document are written and removed in
    // the order they were asked for.
    QThreadPool m_worker;
    std::shared_ptr<std::atomic<int>> m_underWay = std::make_shared<std::atomic<int>>(0);
};

} // namespace tarno
