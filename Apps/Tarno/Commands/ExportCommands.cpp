/*
 * Prints a paged document and exports it as PDF or HTML. printDocument, exportPDF and exportHTML
 * set up a dialog, connect its result and return; the work starts later from the event loop,
 * through printPages, writePdf and writeHtml, which can also be called directly. Since the view,
 * window or text may be gone by then, the callbacks hold them in QPointer, which turns null when
 * its object dies. PDF and print output come from the view's pages, whereas HTML is built from a
 * modified clone of the text.
 */
#include "Commands/ExportCommands.h"

#include "Commands/WindowOrder.h"
#include "Document/DialogFolder.h"
#include "Document/DocumentFileIO.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "Platform/ContentType.h"
#include "UIComponents/SaveDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarno::RichTextCommands {

namespace {

// Image types every browser shows; others are embedded as PNG.
bool isWebImage(const QString& mimeType)
{
    return mimeType == u"image/png" || mimeType == u"image/jpeg" || mimeType == u"image/gif" ||
           mimeType == u"image/webp" || mimeType == u"image/svg+xml";
}

// A data: URL of a picture's own bytes, or nothing when it has none that
// decode.
std::optional<QString> dataUrlOf(const QTextFormat& format)
{
    const std::optional<ImageRun> run = imageRunOf(format);
    const std::shared_ptr<const Bytes> bytes = run ? shownImageData(*run) : nullptr;
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    QByteArray data(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    // The type is read from the bytes themselves, so it does not depend on a stored name.
    QString type = QMimeDatabase().mimeTypeForData(data).name();
    if (!isWebImage(type)) {
        QImage image;
        if (!image.loadFromData(data)) {
            return std::nullopt;
        }
        // The picture is decoded by now, so the array can be emptied and reused to receive the
        // PNG.
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        type = QStringLiteral("image/png");
    }
    return QStringLiteral("data:%1;base64,%2").arg(type, QString::fromLatin1(data.toBase64()));
}

QString titleOf(PagedDocumentView* view)
{
    return view && view->window() ? view->window()->windowTitle() : QString();
}

QFileDialog* saveDialog(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                        const QString& name)
{
    // A document window names its file, if it has one, as its file path.
    auto* dialog = new SaveDialog(
        parent, title, dialogFolder(parent ? parent->window()->windowFilePath() : QString()), name);
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(suffix);
    // The dialog asks before replacing the file really written.
    dialog->setWrittenName(
        [suffix](const QString& chosen, const QString&) { return exportFileName(chosen, suffix); });
    return dialog;
}

// Whether `suffix` (lower case) is the extension of a document type Tarno
// opens.
bool isDocumentExtension(const QString& suffix)
{
    const auto& types = ContentType::readableContentTypes();
    return !suffix.isEmpty() && std::any_of(types.begin(), types.end(), [&suffix](const ContentType& type) {
        return type.filenameExtensions().contains(suffix);
    });
}

void reportFailure(QWidget* parent, const QString& title, const QString& what, const QString& reason)
{
    QMessageBox::warning(parent, title, QStringLiteral("%1\n\n%2").arg(what, reason));
}

} // namespace

PagedDocumentView* activePagedView()
{
    for (QWidget* window : WindowOrder::shared().windows()) {
        if (PagedDocumentView* view = findPagedDocView(window)) {
            return view;
        }
    }
    return nullptr;
}

QString defaultExportName(const QString& windowTitle, const QString& extension)
{
    QString name = windowTitle;
    name.remove(QStringLiteral("[*]"));
    name = name.trimmed();
    if (name.isEmpty()) {
        name = QStringLiteral("Untitled");
    }
    // A document's extension names what it is saved as, not the export.
    const QString documentSuffix = QFileInfo(name).suffix().toLower();
    if (isDocumentExtension(documentSuffix)) {
        // Takes the dot along: "Report.docx" has the suffix "docx", so five characters go and
        // "Report" remains.
        name.chop(documentSuffix.size() + 1);
    }
    const QString suffix = QLatin1Char('.') + extension;
    return name.endsWith(suffix) ? name : name + suffix;
}

QString exportFileName(const QString& chosen, const QString& extension)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix().toLower();
    // The comparison uses the lower-cased suffix, so "Plan.PDF" is kept as typed for a pdf export.
    if (suffix == extension || (extension == QLatin1String("html") && suffix == QLatin1String("htm"))) {
        return chosen;
    }
    const QString withExtension = QLatin1Char('.') + extension;
    if (isDocumentExtension(suffix)) {
        // For "notes.docx" exported as html, 10 - 4 - 1 leaves the five characters "notes", giving
        // "notes.html". Cutting by length makes "notes.DOCX" come out the same.
        return chosen.left(chosen.size() - suffix.size() - 1) + withExtension;
    }
    return chosen + withExtension;
}

bool printPages(PagedDocumentView* view, QPrinter& printer, QWidget* parent)
{
    if (!view) {
        return false;
    }
    QProgressDialog progress(QStringLiteral("Printing…"), QStringLiteral("Cancel"), 0, view->pageCount(),
                             parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const bool printed = view->print(printer, [&progress](int page, int pageCount) {
        progress.setMaximum(pageCount);
        // For a window-modal dialog setValue() processes events, so a click on Cancel is seen by
        // the check right after it. Other pending events can run here too, in the middle of
        // printing.
        progress.setValue(page);
        return !progress.wasCanceled();
    });
    // Reaching the maximum lets the dialog reset and hide itself, also when the job stopped early.
    progress.setValue(progress.maximum());
    return printed;
}

std::optional<QString> writePdf(PagedDocumentView* view, const QString& path, QWidget* progressParent)
{
    if (!view) {
        return QStringLiteral("There is no document to export.");
    }
    std::unique_ptr<QProgressDialog> progress;
    if (progressParent) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Exporting…"), QStringLiteral("Cancel"),
                                                     0, view->pageCount(), progressParent);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
    }
    QString error;
    const bool written = view->exportPdf(path, &error, [&progress](int page, int pageCount) {
        // Without a parent there is no progress dialog and so no way to cancel; the callback then
        // lets the export go on.
        if (!progress) {
            return true;
        }
        progress->setMaximum(pageCount);
        progress->setValue(page);
        return !progress->wasCanceled();
    });
    if (written) {
        return std::nullopt;
    }
    return error.isEmpty() ? QStringLiteral("The PDF could not be written.") : error;
}

QString htmlOf(const QTextDocument& text)
{
    // Works on a clone, so the open document and its undo history stay untouched.
    std::unique_ptr<QTextDocument> copy(text.clone());
    raisedTextAsSuperscript(*copy);
    std::vector<int> objects;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        const QString blockText = block.text();
        // An inline object takes up one character in the text, so its index in the block plus the
        // block's position gives its document position.
        for (int k = 0; k < blockText.size(); ++k) {
            if (blockText.at(k) == QChar::ObjectReplacementCharacter) {
                objects.push_back(block.position() + k);
            }
        }
    }
    // From the end, so that the positions still to come stay where they were.
    QTextCursor cursor(copy.get());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        cursor.setPosition(*it);
        // charFormat() describes the character before the cursor, so the cursor must end up behind
        // the object. The selection also marks what is removed or replaced below.
        cursor.setPosition(*it + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        if (isHorizontalRule(format)) {
            // The writer's own rule is a property of an empty block, which it
            // writes as <hr>: the rule gets such a block of its own.
            cursor.removeSelectedText();
            // A length of 1 is just the separator: the rule was alone in its paragraph, and that
            // block can take the property as it is.
            if (cursor.block().length() > 1) {
                // Both answers are taken before any insertion, since insertBlock() changes them.
                // With the cursor between "ab" and "cd", the first split separates them and the
                // cursor goes back behind "ab"; the second then adds the empty block in between.
                // At the start of "cd" the first split alone leaves an empty block above, and at
                // the end of "ab" the second alone adds one below.
                const bool atStart = cursor.atBlockStart();
                const bool atEnd = cursor.atBlockEnd();
                if (!atEnd) {
                    cursor.insertBlock();
                    cursor.movePosition(QTextCursor::PreviousBlock);
                    cursor.movePosition(QTextCursor::EndOfBlock);
                }
                if (!atStart) {
                    cursor.insertBlock();
                }
            }
            QTextBlockFormat rule = cursor.blockFormat();
            rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                             QTextLength(QTextLength::PercentageLength, 100));
            cursor.setBlockFormat(rule);
        } else if (isPicture(format)) {
            const std::optional<QString> url = dataUrlOf(format);
            if (!url) {
                // A picture that gives no data URL keeps its original character and format.
                continue;
            }
            QTextImageFormat image;
            image.setName(*url);
            const QSizeF size = objectSize(format);
            if (!size.isEmpty()) {
                image.setWidth(size.width());
                image.setHeight(size.height());
            }
            cursor.insertImage(image);
        }
    }
    return copy->toHtml();
}

std::optional<QString> writeHtml(const QTextDocument& text, const QString& path)
{
    const QByteArray html = htmlOf(text).toUtf8();
    try {
        writeFileAtomically(path, Bytes(html.begin(), html.end()));
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}

void printDocument(PagedDocumentView* view)
{
    if (!view) {
        return;
    }
    // Shared, because the dialog keeps a bare pointer to the printer and the job runs after this
    // function has returned; the captures in the callbacks keep it alive.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    const PageGeometry& g = view->pageGeometry();
    printer->setFullPage(true);
    // The page size is given in points with zero margins, so the sheet matches the view's page.
    // Portrait leaves width and height as given, where Landscape would swap them.
    printer->setPageLayout(
        QPageLayout(QPageSize(QSizeF(g.width, g.height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    auto* dialog = new QPrintDialog(printer.get(), view->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<PagedDocumentView> guarded(view);
    QObject::connect(dialog, &QDialog::accepted, view, [guarded, printer] {
        // Runs on a later turn of the event loop, once the handling of the dialog's signal has
        // finished, and is dropped when the view is destroyed first.
        QTimer::singleShot(0, guarded, [guarded, printer] {
            // A cancelled job also returns false, so the message names both causes.
            if (guarded && !printPages(guarded, *printer, guarded->window())) {
                reportFailure(guarded->window(), QStringLiteral("Print"),
                              QStringLiteral("The document could not be printed."),
                              QStringLiteral("The printer refused the pages, or printing was cancelled."));
            }
        });
    });
    dialog->open();
}

void exportPDF(PagedDocumentView* view)
{
    if (!view) {
        return;
    }
    const QString title = QStringLiteral("Export as PDF");
    QFileDialog* dialog =
        saveDialog(view->window(), title, QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"),
                   defaultExportName(titleOf(view), QStringLiteral("pdf")));
    const QPointer<PagedDocumentView> guarded(view);
    // The view is the context object, so the connection ends with it.
    QObject::connect(dialog, &QFileDialog::fileSelected, view, [guarded, title](const QString& path) {
        // After the dialog has gone.
        QTimer::singleShot(0, guarded, [guarded, title, path] {
            if (!guarded) {
                return;
            }
            if (const auto error = writePdf(guarded, path, guarded->window())) {
                reportFailure(guarded->window(), title, QStringLiteral("The PDF could not be written."),
                              *error);
            }
        });
    });
    dialog->open();
}

void exportHTML(const CommandTarget& target)
{
    if (target.isNull() || !target.document()) {
        return;
    }
    // The file is written from the whole text.
    if (RichTextEditorCoordinator* coordinator = target.coordinator()) {
        coordinator->finishLoading();
    }
    target.focus();
    // Stays null for an item shown in no view; the dialog then has no parent, and with no window
    // title the proposed name is "Untitled.html".
    QWidget* parent = nullptr;
    if (QGraphicsTextItem* item = target.textItem()) {
        if (item->scene() && !item->scene()->views().isEmpty()) {
            parent = item->scene()->views().first()->window();
        }
    } else {
        // A target that is not null and has no text item must hold a QTextEdit, so the pointer is
        // set here.
        parent = target.textEdit()->window();
    }
    const QString title = QStringLiteral("Export as HTML");
    const QString windowTitle = parent ? parent->windowTitle() : QString();
    QFileDialog* dialog =
        saveDialog(parent, title, QStringLiteral("HTML (*.html *.htm)"), QStringLiteral("html"),
                   defaultExportName(windowTitle, QStringLiteral("html")));
    // The text as it is when the user has chosen, edits made meanwhile
    // included.
    const QPointer<QTextDocument> text(target.document());
    const QPointer<QWidget> guardedParent(parent);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [text, guardedParent, title](const QString& path) {
                         // The application is the context, not the window, so the file is still
                         // written when the window has gone but the document lives on.
                         QTimer::singleShot(0, qApp, [text, guardedParent, title, path] {
                             if (!text) {
                                 return;
                             }
                             if (const auto error = writeHtml(*text, path)) {
                                 // A window that has gone leaves a null parent, and the message
                                 // box then opens on its own.
                                 reportFailure(guardedParent, title,
                                               QStringLiteral("The HTML file could not be written."), *error);
                             }
                         });
                     });
    dialog->open();
}

} // namespace tarno::RichTextCommands
