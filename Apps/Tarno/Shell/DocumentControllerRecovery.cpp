// The controller's recovery copies: kept ahead of the session's end for
// every edited window, and those a former session left, opened again.

#include "Shell/DocumentController.h"

#include "Document/DocumentFileIO.h"
#include "Shell/DocumentControllerOpened.h"
#include "Shell/KeyHandover.h"
#include "Shell/OpenDocument.h"

#include <QApplication>
#include <QTextCursor>

#include <algorithm>

namespace tarno {

// Only a window whose file is still being read matches here; its keystrokes then drive that read's
// own copy timer, as no document exists yet to do so.
void DocumentController::keysHeld(QWidget* window)
{
    for (const std::shared_ptr<Opened>& opened : m_reads) {
        if (opened->window == window && opened->copyAhead)
            opened->copyAhead->edited();
    }
}

void DocumentController::keepTypedWords(const std::shared_ptr<Opened>& opened)
{
    if (!opened->window)
        return;
    const QString text = m_keys->typedText(opened->window);
    // Unchanged words need no second copy, and blank text writes nothing, so a copy taken earlier
    // stays as it was.
    if (text == opened->wordsInCopy || text.trimmed().isEmpty())
        return;
    opened->wordsInCopy = text;
    // A throwaway document carries the words, so they go through the same snapshot and keep() as a
    // real document's text.
    TarnoDocument typed(m_preferences);
    QTextCursor(typed.attributedText.get()).insertText(text);
    // Each copy gets a higher count under the same id: the first is 1, the next 2, which tells
    // newer words from older.
    typed.changeCount = ++opened->copiesOfWords;
    m_recovery->keep(opened->recoveryId, typed.snapshot(), RecoveryCopies::Note{opened->path, false}, {});
}

void DocumentController::keepCopy(OpenDocument& document)
{
    if (!document.isEdited())
        return;
    TarnoDocument& text = document.document();
    // The rest of a long text is still coming in: a copy of its start would
    // be offered back as the whole document.
    if (text.isLoading()) {
        document.copyAhead().later();
        return;
    }
    const QString id = recoveryIdOf(document);
    // A copy with this very change count already has every edit, so nothing is written.
    if (m_recovery->holds(id, text.changeCount))
        return;
    document.copyAhead().started();
    // The outcome may arrive after the document is gone; the guarded pointer then ends the
    // callback early.
    QPointer<OpenDocument> target(&document);
    m_recovery->keep(id, text.snapshot(), noteOf(document), [this, target](const SaveOutcome& outcome) {
        if (!target)
            return;
        target->copyAhead().finished();
        if (outcome.kind != SaveOutcome::Kind::success) {
            // Tried again after the next pause; autosave tells of a disk
            // that takes nothing.
            target->copyAhead().later();
            return;
        }
        // The superseded copy goes only once the new one has succeeded, so a failed write never
        // leaves the edits without either.
        if (!target->supersededCopy().isEmpty()) {
            m_recovery->discard(target->supersededCopy());
            target->setSupersededCopy({});
        }
    });
}

void DocumentController::setCopyDelays(CopyAhead::Delays delays)
{
    m_copyDelays = delays;
    for (const QPointer<OpenDocument>& document : m_documents) {
        if (document)
            document->copyAhead().setDelays(delays);
    }
    for (const std::shared_ptr<Opened>& opened : m_reads) {
        if (opened->copyAhead)
            opened->copyAhead->setDelays(delays);
    }
}

RecoveryCopies::Note DocumentController::noteOf(const OpenDocument& document)
{
    // Without a file of its own, the document passes on the path it was recovered from, so its
    // next copy still names it.
    return RecoveryCopies::Note{document.hasFile() ? document.filePath() : document.recoveredFrom(),
                                document.originalFileWritten()};
}

void DocumentController::reopenRecoveryCopies()
{
    m_recovery->removeLeftovers();
    for (const RecoveryCopies::Copy& copy : m_recovery->found()) {
        const bool open = std::any_of(m_documents.begin(), m_documents.end(), [&copy](const auto& document) {
            return document && document->recoveryId() == copy.id;
        });
        // Skips a copy that an open document already uses or that is still being read, so calling
        // this twice opens no duplicate.
        if (open || m_opening.contains(copy.copyPath))
            continue;
        m_opening.push_back(copy.copyPath);
        auto opened = std::make_shared<Opened>();
        // Set before the record is moved into read(), which takes it over.
        opened->recovered = copy;
        read(copy.copyPath, QApplication::activeWindow(), std::move(opened));
    }
}

} // namespace tarno
