#pragma once

// Copies of edits autosave may not write into their file: a file that holds
// what a save would drop (embedded objects, say) is left as it is until the
// user saves, and meanwhile its edits are kept here, in a folder beside the
// settings. A copy goes once the user has decided (the document was saved,
// or closed with or without saving); one that is still there at the next
// launch was left by a Tarno that ended first, and is offered back.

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
    // Removes copy `id`, after any keep of it asked for before.
    void discard(const QString& id);
    // The copies the folder holds, oldest first.
    QList<Copy> found() const;
    // Waits until every keep and discard asked for so far is done.
    void waitForDone();
    // How many keeps and discards are asked for and not done; read on any
    // thread, also once this object is gone.
    std::shared_ptr<const std::atomic<int>> writesUnderWay() const { return m_underWay; }

private:
    QString copyPath(const QString& id) const;
    QString notePath(const QString& id) const;

    QString m_folder;
    // One thread: the copies of one document are written and removed in
    // the order they were asked for.
    QThreadPool m_worker;
    std::shared_ptr<std::atomic<int>> m_underWay = std::make_shared<std::atomic<int>>(0);
};

} // namespace tarno
