#pragma once

// One document the controller has open: the document value, its file and
// type, the change count of its last save, and its window. It is the
// window's way to save (DocumentSaving); the writing itself is the
// controller's.

#include "Document/FileStamp.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "Window/DocumentSaving.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <optional>

namespace tarno {

class CopyAhead;
class DocumentController;
class DocumentWindow;

class OpenDocument : public QObject, public DocumentSaving
{
    Q_OBJECT

public:
    OpenDocument(DocumentController& controller, TarnoDocument document, QObject* parent = nullptr);

    TarnoDocument& document() { return *m_document; }
    const TarnoDocument& document() const { return *m_document; }
    // The editor window holds the same document.
    const std::shared_ptr<TarnoDocument>& sharedDocument() const { return m_document; }
    DocumentWindow* window() const { return m_window; }
    void setWindow(DocumentWindow* window);

    // Absolute path, empty for a new document.
    const QString& filePath() const { return m_filePath; }
    const std::optional<ContentType>& fileType() const { return m_fileType; }
    // `stamp`: the file as it was read or written, taken before reading it
    // and after writing it; none when it could not be looked at.
    void setFile(const QString& path, const ContentType& type, std::optional<FileStamp> stamp);
    // Another program wrote or replaced the file since it was opened or last
    // saved here: a save in place would overwrite that program's work. A
    // file that is gone counts as unchanged, there is nothing to lose.
    bool fileChangedOnDisk() const;
    // "Untitled", "Untitled 2", ... for a new document; 0 once it has a file.
    int untitledNumber() const { return m_untitledNumber; }
    void setUntitledNumber(int number);
    // The file name with its extension, or the untitled name; a recovered
    // document is named after the file its edits were kept for.
    QString displayName() const;

    // The id of the recovery copy that holds this document's edits; empty
    // until one is needed (DocumentController::recoveryIdOf).
    const QString& recoveryId() const { return m_recoveryId; }
    void setRecoveryId(const QString& id) { m_recoveryId = id; }
    // A document opened from the recovery copy `id`, kept for the file at
    // `originalPath`, which Tarno had written with some of the edits when
    // `fileWritten`: it has no file of its own and counts as edited.
    void setRecovered(const QString& id, const QString& originalPath, bool fileWritten);
    const QString& recoveredFrom() const { return m_recoveredFrom; }
    // Tarno wrote the file the edits were made to: the one the document
    // has, or the one its recovered edits were kept for.
    bool originalFileWritten() const { return m_fileWrittenHere || m_recoveredFileWritten; }
    // A copy of what was typed while the document was still coming in,
    // which the document's own copy replaces once it is on disk.
    const QString& supersededCopy() const { return m_supersededCopy; }
    void setSupersededCopy(const QString& id) { m_supersededCopy = id; }
    // When the document's recovery copy is due.
    CopyAhead& copyAhead() const { return *m_copyAhead; }

    bool isEdited() const { return m_document->changeCount != m_savedChangeCount; }
    // Called by whoever changes the document's change count.
    void changeCountChanged();
    // A save of the document as it was at `changeCount` succeeded.
    void markSaved(qint64 changeCount);
    // The edits since the last save (or the opening) were all undone: the
    // document at `changeCount` is the one saved. A recovered document's
    // opened state is in no file, so it stays edited until it is saved.
    void returnToSaved(qint64 changeCount);

    // Counts the files chosen with Save As. A write started under an earlier
    // count went to a file the user has since left: finishing, it must not
    // take the document back there.
    quint64 fileChoice() const { return m_fileChoice; }
    void newFileChosen() { ++m_fileChoice; }

    // The type a save in place writes: the file's own type when Tarno
    // writes it, plain text for any other text type.
    std::optional<ContentType> typeToWrite() const;

    bool hasFile() const override { return !m_filePath.isEmpty(); }
    bool needsNewName() const override;
    void save(Completion completion) override;
    bool mayAutoSave() const override;
    bool fileChangedElsewhere() const override { return fileChangedOnDisk(); }
    QString fileContentASaveDrops() const override;
    void keepAside(Completion completion) override;
    void saveAs(Completion completion) override;
    // A save in place would drop something the document holds (a plain
    // text file made bold, say).
    bool saveInPlaceLosesContent() const;

    // A "Save changes?" question, or the question about a file another
    // program changed, is on screen for this document: its autosave waits,
    // so "Don't Save" or "Cancel" leaves the file as it was. Other
    // documents go on saving.
    bool isBeingAsked() const { return m_questionsOpen > 0; }
    void questionOpened() { ++m_questionsOpen; }
    void questionClosed() { m_questionsOpen = std::max(0, m_questionsOpen - 1); }

signals:
    // Every successful save, from a menu, a close or autosave.
    void saved(qint64 changeCount);

private:
    void refreshWindow();

    DocumentController& m_controller;
    std::shared_ptr<TarnoDocument> m_document;
    QPointer<DocumentWindow> m_window;
    QString m_filePath;
    std::optional<ContentType> m_fileType;
    std::optional<FileStamp> m_fileStamp;
    qint64 m_savedChangeCount = 0;
    int m_untitledNumber = 0;
    // Tarno wrote the file: it holds nothing a save would drop any more.
    bool m_fileWrittenHere = false;
    QString m_recoveryId;
    QString m_recoveredFrom;
    bool m_recoveredFileWritten = false;
    QString m_supersededCopy;
    CopyAhead* m_copyAhead;
    int m_questionsOpen = 0;
    quint64 m_fileChoice = 0;
};

} // namespace tarno
