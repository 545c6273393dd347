/*
 * Keeps one document's file, type and saved change count in step with the window that shows it.
 * Being edited is a comparison of two counts, so the methods that move the saved count finish by
 * refreshing the window's modified mark. Writing and recovery copies are handed to the controller,
 * while the predicates here tell callers what a save in place could cost before they ask for one.
 */
#include "Shell/OpenDocument.h"

#include "Document/FormatLosses.h"
#include "Editor/PagedDocumentView.h"
#include "Shell/CopyAhead.h"
#include "Shell/DocumentController.h"
#include "Shell/DocumentWindow.h"
#include "Shell/RecoveryCopies.h"

#include <QFileInfo>

#include <algorithm>

namespace tarno {

// The saved count is read through m_document, which works because m_document is declared, and so
// initialized, before it. A document thus starts out unedited.
OpenDocument::OpenDocument(DocumentController& controller, TarnoDocument document, QObject* parent)
    : QObject(parent), m_controller(controller),
      m_document(std::make_shared<TarnoDocument>(std::move(document))),
      m_savedChangeCount(m_document->changeCount),
      m_copyAhead(new CopyAhead([this] { m_controller.keepCopy(*this); }, controller.copyDelays(), this))
{
}

void OpenDocument::setWindow(DocumentWindow* window)
{
    m_window = window;
    refreshWindow();
}

void OpenDocument::setFile(const QString& path, const ContentType& type, std::optional<FileStamp> stamp)
{
    m_filePath = path;
    m_fileType = type;
    m_fileStamp = stamp;
    m_untitledNumber = 0;
    refreshWindow();
}

// A file whose stamp was not taken counts as unchanged, since there is nothing to compare with.
bool OpenDocument::fileChangedOnDisk() const
{
    if (!hasFile() || !m_fileStamp)
        return false;
    const std::optional<FileStamp> now = FileStamp::of(m_filePath);
    return now && *now != *m_fileStamp;
}

void OpenDocument::setUntitledNumber(int number)
{
    m_untitledNumber = number;
    refreshWindow();
}

void OpenDocument::setRecovered(const QString& id, const QString& originalPath, bool fileWritten)
{
    m_recoveryId = id;
    m_recoveredFrom = originalPath;
    m_recoveredFileWritten = fileWritten;
    // Nothing holds these edits but the copy: closing asks.
    m_savedChangeCount = m_document->changeCount - 1;
    refreshWindow();
}

// A file's name wins over the recovered name, and that over the number. Edits kept for
// "Plan.v2.docx" show as "Plan.v2 (Recovered)", as just the last suffix is dropped; numbers 0 and
// 1 both give plain "Untitled".
QString OpenDocument::displayName() const
{
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).fileName();
    if (!m_recoveredFrom.isEmpty())
        return QStringLiteral("%1 (Recovered)").arg(QFileInfo(m_recoveredFrom).completeBaseName());
    if (m_untitledNumber <= 1)
        return QStringLiteral("Untitled");
    return QStringLiteral("Untitled %1").arg(m_untitledNumber);
}

void OpenDocument::changeCountChanged()
{
    if (isEdited())
        m_copyAhead->edited();
    if (m_window)
        m_window->setWindowModified(isEdited());
}

// The count may be older than the document's: if 7 was written while typing reached 9, the
// document stays edited. Listeners of saved() run after the window's mark is up to date.
void OpenDocument::markSaved(qint64 changeCount)
{
    m_savedChangeCount = changeCount;
    m_fileWrittenHere = true;
    changeCountChanged();
    emit saved(changeCount);
}

void OpenDocument::returnToSaved(qint64 changeCount)
{
    if (!m_recoveredFrom.isEmpty() && !m_fileWrittenHere)
        return;
    m_savedChangeCount = changeCount;
    // The file holds the document as it is: a copy of edits since undone
    // would offer them back.
    m_controller.recoveryCopies().fileHolds(m_recoveryId, changeCount, false);
    changeCountChanged();
}

std::optional<ContentType> OpenDocument::typeToWrite() const
{
    if (!m_fileType)
        return std::nullopt;
    const auto& writable = ContentType::writableContentTypes();
    if (std::find(writable.begin(), writable.end(), *m_fileType) != writable.end())
        return m_fileType;
    if (m_fileType->conforms(ContentType::plainText()))
        return ContentType::plainText();
    return std::nullopt;
}

// False for a new document that does not require Save As, although it has no file: hasFile() has
// to be checked as well.
bool OpenDocument::needsNewName() const
{
    return m_document->requiresSaveAs() || (hasFile() && !typeToWrite());
}

void OpenDocument::save(Completion completion)
{
    m_controller.save(*this, std::move(completion));
}

// Also false with no file or no type to write, so false alone does not mean a save in place is
// possible.
bool OpenDocument::saveInPlaceLosesContent() const
{
    const std::optional<ContentType> type = typeToWrite();
    return hasFile() && type && savingLosesContent(*m_document, *type);
}

bool OpenDocument::mayAutoSave() const
{
    // What a file still being read holds is not known yet.
    return !isBeingAsked() && !m_document->isLoading() && !saveInPlaceLosesContent() && !fileChangedOnDisk();
}

QString OpenDocument::fileContentASaveDrops() const
{
    if (!hasFile() || m_fileWrittenHere)
        return {};
    return m_document->unkeptContentNotice();
}

void OpenDocument::keepAside(Completion completion)
{
    m_controller.keepAside(*this, std::move(completion));
}

void OpenDocument::saveAs(Completion completion)
{
    m_controller.saveAs(*this, std::move(completion));
}

void OpenDocument::refreshWindow()
{
    if (!m_window)
        return;
    // "[*]" is where the window shows its modified mark.
    m_window->setWindowTitle(displayName() + QStringLiteral("[*]"));
    // Export dialogs open beside the document's file, and the page bands'
    // FILENAME fields show its name: drawn again when it changes.
    if (m_window->windowFilePath() != filePath()) {
        m_window->setWindowFilePath(filePath());
        if (auto* view = m_window->findChild<PagedDocumentView*>())
            view->viewport()->update();
    }
    // Comes after the title, because Qt puts the mark at the title's "[*]" and warns when there is
    // none.
    m_window->setWindowModified(isEdited());
}

} // namespace tarno
