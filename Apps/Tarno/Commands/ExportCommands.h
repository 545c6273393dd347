#pragma once

// Printing and export of the front-most document. The dialogs are not
// modal: each command returns at once and does its work when the user has
// chosen; the functions that take the choice are public, for callers that
// already know it.

#include "Commands/CommandTarget.h"

#include <QString>

#include <optional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace tarno {
class PagedDocumentView;
}

namespace tarno::RichTextCommands {

// The paged view of the front-most window that holds one (windows without
// one, such as the settings, are passed over); null for none.
PagedDocumentView* activePagedView();

// The file name an export proposes: the window title without its "[*]"
// mark ("Untitled" when there is none) and without the extension of a
// document type, with ".pdf" or ".html" added unless it already ends so
// ("Report.docx" and "Report.pdf" give "Report.pdf", "report.PDF" gives
// "report.PDF.pdf").
QString defaultExportName(const QString& windowTitle, const QString& extension);

// The file an export writes for the name chosen in its dialog: the name
// itself when it ends in the export's extension (any letter case), else the
// name with a document's extension ("notes.txt", "notes.docx") put in
// place of it, else the name with the extension added ("Plan.v2.pdf").
QString exportFileName(const QString& chosen, const QString& extension);

// Shows the print dialog for the view (the active paged view unless
// given); printing shows its progress page by page and can be cancelled
// there.
void printDocument(PagedDocumentView* view = activePagedView());
// Asks where to save a PDF of the view (the active paged view unless
// given), then writes it.
void exportPDF(PagedDocumentView* view = activePagedView());
// Asks where to save the target text as HTML, then writes it. The target is
// the body, or the header or footer zone being edited.
void exportHTML(const CommandTarget& target = activeTextView());

// Prints the view's pages on a printer set up with printDocument's settings,
// showing the progress over `parent`. Returns false when the job failed or
// was cancelled.
bool printPages(PagedDocumentView* view, QPrinter& printer, QWidget* parent);
// Writes the view's pages as a PDF, replacing the file only once it is
// complete. Returns the reason of a failure, or nothing.
std::optional<QString> writePdf(PagedDocumentView* view, const QString& path,
                                QWidget* progressParent = nullptr);
// The text as an HTML document: the platform writer's HTML, with rules as
// <hr> and pictures embedded as data: images.
QString htmlOf(const QTextDocument& text);
// Writes htmlOf(text) as UTF-8, atomically. Returns the reason of a failure,
// or nothing.
std::optional<QString> writeHtml(const QTextDocument& text, const QString& path);

} // namespace tarno::RichTextCommands
