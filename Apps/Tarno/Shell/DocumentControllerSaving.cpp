#include "Shell/DocumentController.h"

#include "Shell/SaveDialogNotes.h"

#include "Document/DialogFolder.h"
#include "Document/DocumentFileIO.h"
#include "Document/FileFailures.h"
#include "Document/FileStamp.h"
#include "Document/FormatLosses.h"
#include "Document/TarnoDocument.h"
#include "Document/WorkerThreads.h"
#include "Platform/ContentType.h"
#include "Shell/DocumentWindow.h"
#include "Shell/OpenDocument.h"
#include "Shell/RecoveryCopies.h"
#include "UIComponents/SaveDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <algorithm>

// Saving: in place, as, and over a file another window has open.

namespace tarno {

namespace {

struct SaveFormat
{
    const ContentType& (*type)();
    const char* name;
};

// The Save As dialog's types, in the order the document writes them.
const SaveFormat saveFormats[] = {
    {&ContentType::docx, "Word Document"}, {&ContentType::doc, "Word 97-2004"},
    {&ContentType::odt, "OpenDocument"},   {&ContentType::rtf, "Rich Text"},
    {&ContentType::markdown, "Markdown"},  {&ContentType::plainText, "Plain Text"},
};

QString filterOf(const SaveFormat& format)
{
    QStringList patterns;
    for (const QString& extension : format.type().filenameExtensions())
        patterns.push_back(QStringLiteral("*.") + extension);
    return QStringLiteral("%1 (%2)").arg(QLatin1String(format.name), patterns.join(QLatin1Char(' ')));
}

// The file and type a Save As writes for the name typed and the type
// chosen: a name with the extension of another type Tarno saves is saved as
// that type; any other known document extension is replaced by the chosen
// type's; an unknown one is kept and the type's added.
std::pair<QString, ContentType> savedNameAndType(const QString& typed, const ContentType& chosen)
{
    const QFileInfo info(typed);
    const QString suffix = info.suffix().toLower();
    if (chosen.filenameExtensions().contains(suffix))
        return {typed, chosen};
    for (const SaveFormat& format : saveFormats) {
        if (format.type().filenameExtensions().contains(suffix))
            return {typed, format.type()};
    }
    const QString extension = QLatin1Char('.') + chosen.preferredFilenameExtension().value_or(QString());
    const bool knownSuffix =
        !suffix.isEmpty() &&
        std::any_of(
            ContentType::readableContentTypes().begin(), ContentType::readableContentTypes().end(),
            [&suffix](const ContentType& type) { return type.filenameExtensions().contains(suffix); });
    if (knownSuffix)
        return {info.dir().filePath(info.completeBaseName() + extension), chosen};
    return {typed + extension, chosen};
}

} // namespace

void DocumentController::save(OpenDocument& document, DocumentSaving::Completion completion)
{
    const std::optional<ContentType> type = document.typeToWrite();
    // A format that would drop what the document holds is chosen again,
    // with the save dialog's note on what it loses.
    if (!document.hasFile() || document.needsNewName() || !type || document.saveInPlaceLosesContent()) {
        saveAs(document, std::move(completion));
        return;
    }
    // Whether the file holds what a save drops is known once all of it was read.
    document.document().finishLoading();
    if (!document.fileContentASaveDrops().isEmpty()) {
        askToDrop(document, *type, std::move(completion));
        return;
    }
    saveInPlace(document, *type, std::move(completion));
}

void DocumentController::saveInPlace(OpenDocument& document, const ContentType& type,
                                     DocumentSaving::Completion completion)
{
    if (document.fileChangedOnDisk()) {
        askToOverwrite(document, type, std::move(completion));
        return;
    }
    write(document, document.filePath(), type, std::move(completion));
}

void DocumentController::askToDrop(OpenDocument& document, const ContentType& type,
                                   DocumentSaving::Completion completion)
{
    // Return leaves the file as it is.
    askBeforeWriting(
        document, QStringLiteral("dropContentQuestion"),
        QStringLiteral("Saving \u201c%1\u201d drops some of what the file holds.")
            .arg(document.displayName()),
        document.fileContentASaveDrops() +
            QStringLiteral(". Save over the file anyway, or save your version under another "
                           "name and keep the file as it is?"),
        QStringLiteral("Save"),
        [this, type](OpenDocument& target, DocumentSaving::Completion then) {
            saveInPlace(target, type, std::move(then));
        },
        std::move(completion));
}

QString DocumentController::recoveryIdOf(OpenDocument& document)
{
    if (document.recoveryId().isEmpty())
        document.setRecoveryId(RecoveryCopies::newId());
    return document.recoveryId();
}

void DocumentController::keepAside(OpenDocument& document, DocumentSaving::Completion completion)
{
    m_recovery->keep(recoveryIdOf(document), document.document().snapshot(), noteOf(document),
                     std::move(completion));
}

void DocumentController::askToOverwrite(OpenDocument& document, const ContentType& type,
                                        DocumentSaving::Completion completion)
{
    // Return keeps both versions as they are.
    askBeforeWriting(
        document, QStringLiteral("changedOnDiskQuestion"),
        QStringLiteral("The file \u201c%1\u201d has been changed by another application.")
            .arg(document.displayName()),
        QStringLiteral(
            "Do you want to overwrite it with your version, or save your version under another name?"),
        QStringLiteral("Overwrite"),
        [this, type](OpenDocument& target, DocumentSaving::Completion then) {
            write(target, target.filePath(), type, std::move(then));
        },
        std::move(completion));
}

void DocumentController::askBeforeWriting(
    OpenDocument& document, const QString& name, const QString& text, const QString& informativeText,
    const QString& writeLabel, std::function<void(OpenDocument&, DocumentSaving::Completion)> writeHere,
    DocumentSaving::Completion completion)
{
    DocumentWindow* window = document.window();
    if (window && window->findChild<QMessageBox*>(name)) {
        // Already asking: that answer decides.
        if (completion)
            completion(SaveOutcome::cancelled());
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarno"), text, QMessageBox::NoButton, window);
    box->setObjectName(name);
    box->setInformativeText(informativeText);
    QPushButton* here = box->addButton(writeLabel, QMessageBox::DestructiveRole);
    QPushButton* another = box->addButton(QStringLiteral("Save As..."), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // The file is written only on a click on its button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<OpenDocument> target(&document);
    document.questionOpened();
    connect(box, &QMessageBox::finished, this,
            [this, box, here, another, target, writeHere = std::move(writeHere), completion](int) {
                const QAbstractButton* chosen = box->clickedButton();
                if (!target)
                    return;
                target->questionClosed();
                if (chosen == here)
                    writeHere(*target, completion);
                else if (chosen == another)
                    saveAs(*target, completion);
                else if (completion)
                    completion(SaveOutcome::cancelled());
            });
    box->open();
}

void DocumentController::saveAs(OpenDocument& document, DocumentSaving::Completion completion)
{
    // Offer the document's own type when Tarno writes it, else Word.
    const std::optional<ContentType> current =
        document.needsNewName() ? std::nullopt : document.typeToWrite();
    int chosen = 0;
    for (int i = 0; i < int(std::size(saveFormats)); ++i) {
        if (current && saveFormats[i].type() == *current)
            chosen = i;
    }
    auto* dialog =
        new SaveDialog(document.window(), QStringLiteral("Save As"), dialogFolder(document.filePath()),
                       QFileInfo(document.displayName()).completeBaseName() + QLatin1Char('.') +
                           saveFormats[chosen].type().preferredFilenameExtension().value_or(QString()));
    QStringList filters;
    for (const SaveFormat& format : saveFormats)
        filters.push_back(filterOf(format));
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters[chosen]);
    const auto typeOf = [filters](const QString& filter) {
        return saveFormats[std::max(0, int(filters.indexOf(filter)))].type();
    };
    dialog->setWrittenName([typeOf](const QString& selected, const QString& filter) {
        return savedNameAndType(selected, typeOf(filter)).first;
    });
    // A format that would drop what this document holds says what.
    addSaveDialogNotes(*dialog, document.hasFile() ? QString() : document.displayName(),
                       [filters, target = QPointer<OpenDocument>(&document)](const QString& filter) {
                           const qsizetype index = filters.indexOf(filter);
                           if (!target || index < 0)
                               return QString();
                           return namedSavingLosses(target->document(), saveFormats[index].type());
                       });

    QPointer<OpenDocument> target(&document);
    auto answered = std::make_shared<bool>(false);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, dialog, typeOf, target, completion, answered](const QString& selected) {
                *answered = true;
                if (!target)
                    return;
                // From here on the document belongs to the chosen file, even
                // while a write of the file it had is still under way.
                target->newFileChosen();
                const auto [path, type] = savedNameAndType(selected, typeOf(dialog->selectedNameFilter()));
                if (OpenDocument* other = documentAt(path); other && other != target) {
                    askToReplaceOpen(*target, *other, path, type, completion);
                    return;
                }
                write(*target, path, type, completion);
            });
    connect(dialog, &QDialog::finished, this, [answered, completion, target] {
        if (!*answered && target && completion)
            completion(SaveOutcome::cancelled());
    });
    dialog->open();
}

void DocumentController::askToReplaceOpen(OpenDocument& document, OpenDocument& other, const QString& path,
                                          const ContentType& type, DocumentSaving::Completion completion)
{
    // The dialog only knew that the file exists; two windows on one file
    // would each write over the other's saves.
    QPointer<OpenDocument> target(&document);
    QPointer<OpenDocument> open(&other);
    const auto answered = [this, target, open, path, type, completion](bool replace) {
        const auto cancelled = [completion] {
            if (completion)
                completion(SaveOutcome::cancelled());
        };
        if (!replace || !target || !open) {
            cancelled();
            return;
        }
        // The window on the file goes as a close would take it: its own
        // unsaved edits are asked about first.
        const auto closeThenWrite = [this, target, open, path, type, completion, cancelled](bool proceed) {
            DocumentWindow* window = open ? open->window() : nullptr;
            if (!proceed || !target || !window) {
                cancelled();
                return;
            }
            connect(
                window, &QObject::destroyed, this,
                [this, target, path, type, completion] {
                    if (target)
                        write(*target, path, type, completion);
                },
                Qt::QueuedConnection);
            window->closeWithoutAsking();
        };
        if (open->isEdited())
            askToSave(*open, closeThenWrite);
        else
            closeThenWrite(true);
    };
    askBeforeLosing(
        document.window(), QStringLiteral("replaceOpenQuestion"),
        QStringLiteral("\u201c%1\u201d is open in another window.").arg(QFileInfo(path).fileName()),
        Qt::AutoText,
        QStringLiteral("Replacing it closes that window first and then saves this "
                       "document in its place."),
        QStringLiteral("Replace"), answered);
}

void DocumentController::write(OpenDocument& document, const QString& path, const ContentType& type,
                               DocumentSaving::Completion completion)
{
    // The copy is taken here, on the thread that owns the text.
    DocumentSnapshot snapshot = document.document().snapshot();
    const qint64 changeCount = document.document().changeCount;
    const quint64 fileChoice = document.fileChoice();
    QPointer<OpenDocument> target(&document);
    QPointer<DocumentController> self(this);
    ++*m_writesUnderWay;
    WorkerThreads::start([snapshot = std::move(snapshot), path, type, changeCount, fileChoice, target, self,
                          completion, underWay = m_writesUnderWay, copies = m_recovery->shared(),
                          id = recoveryIdOf(document), held = m_savesHeld] {
        while (held->load())
            QThread::msleep(5);
        SaveOutcome outcome = SaveOutcome::succeeded();
        std::optional<FileStamp> stamp;
        try {
            snapshot.writeFile(path, type);
            stamp = FileStamp::of(path);
            // Said here, not on the main thread, which may be too busy to
            // hear it before the process ends: a copy of the same edits
            // must not outlive the file that holds them.
            copies->fileHolds(id, changeCount, true);
        } catch (const std::exception& error) {
            outcome = SaveOutcome::failed(failureText(error, FileAccess::writing));
        }
        --*underWay;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [outcome, path, type, stamp, changeCount, fileChoice, target, self, completion] {
                if (!target || !self)
                    return; // closed meanwhile: nobody waits for the outcome
                // A file the user left with Save As while it was being
                // written is no longer the document's: the last choice wins.
                const bool fileLeft =
                    fileChoice != target->fileChoice() && absolute(path) != target->filePath();
                if (outcome.kind == SaveOutcome::Kind::success && !fileLeft)
                    self->recordWrite(*target, path, type, stamp, changeCount);
                if (completion)
                    completion(outcome);
            },
            Qt::QueuedConnection);
    });
}

void DocumentController::holdSaves(bool held)
{
    m_savesHeld->store(held);
}

void DocumentController::recordWrite(OpenDocument& document, const QString& path, const ContentType& type,
                                     const std::optional<FileStamp>& stamp, qint64 changeCount)
{
    TarnoDocument& saved = document.document();
    // The file now holds what the text shows: later saves may write over it
    // in place.
    saved.importedFrom.reset();
    saved.openedAsText = false;
    document.setFile(absolute(path), type, stamp);
    document.markSaved(changeCount);
    // The writer has told the copies that the file holds these edits, on
    // its own thread; the copy of words typed while it opened goes now.
    m_recovery->discard(document.supersededCopy());
    document.setSupersededCopy({});
    remember(document.filePath());
}

void DocumentController::showSaveError(OpenDocument& document, const QString& reason)
{
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Tarno"),
        QStringLiteral("The document \u201c%1\u201d could not be saved.").arg(document.displayName()),
        QMessageBox::Ok, document.window());
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

DocumentSaving::Completion DocumentController::failureShown(OpenDocument& document)
{
    return [this, target = QPointer<OpenDocument>(&document)](const SaveOutcome& outcome) {
        if (target && outcome.kind == SaveOutcome::Kind::failure)
            showSaveError(*target, outcome.reason);
    };
}

void DocumentController::saveFromMenu(DocumentWindow* window)
{
    if (OpenDocument* document = documentOf(window))
        save(*document, failureShown(*document));
    else
        saveOnceOpened(window, false);
}

void DocumentController::saveAsFromMenu(DocumentWindow* window)
{
    if (OpenDocument* document = documentOf(window))
        saveAs(*document, failureShown(*document));
    else
        saveOnceOpened(window, true);
}

} // namespace tarno
