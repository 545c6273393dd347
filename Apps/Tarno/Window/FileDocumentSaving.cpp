/*
 * Saves a document to its file, or asks for a name first when there is none or the present one
 * cannot be written. Both ways end in write(), which copies the text on the calling thread, writes
 * the copy on a worker and sends the outcome back as a queued call. m_receiver ties dialog answers
 * and outcomes to this object's lifetime.
 */
#include "Window/FileDocumentSaving.h"

#include "Document/DialogFolder.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/WorkerThreads.h"
#include "Platform/ContentType.h"
#include "UIComponents/SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace tarno {

namespace {

// Gives the type the file name stands for, if it is one that can be written, and nothing
// otherwise.
std::optional<ContentType> writableType(const QString& path)
{
    const ContentType type = ContentType::forFileName(path);
    const auto& writable = ContentType::writableContentTypes();
    if (std::find(writable.begin(), writable.end(), type) != writable.end())
        return type;
    return std::nullopt;
}

// A name without the extension of a type Tarno writes is saved as Word.
QString writtenPath(const QString& chosen)
{
    // The suffix is added, not swapped, so "report.v2" becomes "report.v2.docx".
    return writableType(chosen) ? chosen : chosen + QStringLiteral(".docx");
}

} // namespace

FileDocumentSaving::FileDocumentSaving(TarnoDocument& document, QString path, QWidget* dialogParent)
    : m_document(document), m_path(std::move(path)), m_dialogParent(dialogParent), m_receiver(new QObject)
{
}

FileDocumentSaving::~FileDocumentSaving()
{
    // Cuts the dialog connections, whose handlers use this object, and discards outcomes still
    // queued. A completion waiting on them is then not called.
    delete m_receiver;
}

bool FileDocumentSaving::needsNewName() const
{
    return m_document.requiresSaveAs() || (hasFile() && !writableType(m_path));
}

void FileDocumentSaving::save(Completion completion)
{
    if (hasFile() && !needsNewName()) {
        write(m_path, std::move(completion));
        return;
    }
    saveAs(std::move(completion));
}

void FileDocumentSaving::saveAs(Completion completion)
{
    auto* dialog = new SaveDialog(m_dialogParent, QStringLiteral("Save"), dialogFolder(m_path),
                                  hasFile() ? QFileInfo(m_path).completeBaseName() + QStringLiteral(".docx")
                                            : QStringLiteral("Untitled.docx"));
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Saving enables autosave"));
    dialog->setNameFilter(QStringLiteral("Word Document (*.docx)"));
    dialog->setWrittenName([](const QString& selected, const QString&) { return writtenPath(selected); });
    // Shared by both handlers, as this function returns before the dialog is answered.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, m_receiver,
                     [this, answered, completion](const QString& selected) {
                         *answered = true;
                         m_path = writtenPath(selected);
                         write(m_path, completion);
                     });
    // Closing without a choice counts as cancelled. This relies on fileSelected arriving before
    // finished.
    QObject::connect(dialog, &QDialog::finished, m_receiver, [answered, completion] {
        if (!*answered && completion)
            completion(SaveOutcome::cancelled());
    });
    dialog->open();
}

void FileDocumentSaving::write(const QString& path, Completion completion)
{
    const std::optional<ContentType> type = writableType(path);
    // The copy is taken here, on the thread that owns the text.
    auto snapshot = std::make_shared<DocumentSnapshot>(m_document.snapshot());
    QPointer<QObject> receiver(m_receiver);
    // The worker holds the snapshot and a copy of the path, so later edits do not reach the file
    // being written.
    WorkerThreads::start([snapshot, path, type, receiver, completion] {
        SaveOutcome outcome = SaveOutcome::succeeded();
        try {
            snapshot->writeFile(path, type.value_or(ContentType::docx()));
        } catch (const std::exception& error) {
            // Turned into an outcome so that the error reaches the completion instead of leaving
            // the worker function.
            outcome = SaveOutcome::failed(QString::fromUtf8(error.what()));
        }
        if (!receiver)
            return;
        // Runs the completion on the receiver's thread, from its event loop, and not on the
        // worker.
        QMetaObject::invokeMethod(
            receiver,
            [outcome, completion] {
                if (completion)
                    completion(outcome);
            },
            Qt::QueuedConnection);
    });
}

} // namespace tarno
