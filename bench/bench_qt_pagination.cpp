// Paged layout costs on a generated document of about 500 pages: a full
// layout, one keystroke on page 250 (layout alone, and key press through the
// view to repaint) and a PDF export.

#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <memory>

using namespace tarno;

namespace {

// Ends every 97th paragraph with a form feed, starting at n = 50: then 147, 244 and on to 2863,
// which makes 30 of the 2,950.
QString paragraph(int n)
{
    QString text = generatedParagraph(n);
    if (n % 97 == 50) {
        text += QChar(0x0C);
    }
    return text;
}

// 12-point Liberation Serif, 115% lines, 8 points after each paragraph, a
// 5 x 4 table every 60 paragraphs: about 500 pages of US Letter.
std::unique_ptr<QTextDocument> makeDocument(int paragraphs)
{
    // Covers the callers too: a QWidget cannot be made before the application object, so they call
    // makeDocument() before they build a view.
    benchApplication();
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(proseFont());
    QTextCursor cursor(document.get());
    const QTextBlockFormat format = proseBlockFormat();
    // One edit block joins the whole build into a single undo step and holds back the layout's
    // update until it ends.
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    for (int n = 0; n < paragraphs; ++n) {
        // A new document already has one empty block, which the first paragraph fills; inserting
        // another would leave a blank line on top.
        if (n) {
            cursor.insertBlock(format);
        }
        cursor.insertText(paragraph(n));
        // True at n = 59, 119 and on to 2939, so 2,950 paragraphs get 49 tables.
        if (n % 60 == 59) {
            QTextTableFormat tableFormat;
            tableFormat.setBorder(1);
            tableFormat.setCellPadding(4);
            QTextTable* table = cursor.insertTable(5, 4, tableFormat);
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < 4; ++c) {
                    table->cellAt(r, c).firstCursorPosition().insertText(
                        QStringLiteral("cell %1.%2").arg(r).arg(c));
                }
            }
            // insertTable() leaves the cursor in the first cell; without this move the next
            // paragraph would land inside the table.
            cursor.movePosition(QTextCursor::End);
        }
    }
    cursor.endEditBlock();
    return document;
}

constexpr int paragraphsFor500Pages = 2950;

void BM_FullLayout500Pages(benchmark::State& state)
{
    auto document = makeDocument(paragraphsFor500Pages);
    auto* layout = new PagedLayout(document.get());
    // The document owns the layout from here, so the pointer is good only while the document
    // lives.
    document->setDocumentLayout(layout);
    for (auto _ : state) {
        layout->relayout();
    }
    state.counters["pages"] = layout->pageCount();
}
BENCHMARK(BM_FullLayout500Pages)->Unit(benchmark::kMillisecond);

void BM_KeystrokeLayoutOnPage250(benchmark::State& state)
{
    auto document = makeDocument(paragraphsFor500Pages);
    auto* layout = new PagedLayout(document.get());
    document->setDocumentLayout(layout);
    QTextCursor cursor(document.get());
    // Twenty characters past the page's start, so the edit falls within the page and not on its
    // boundary.
    cursor.setPosition(layout->pageStartPosition(250) + 20);
    bool insert = true;
    for (auto _ : state) {
        // Alternate typing and deleting, so the document stays the same.
        if (insert) {
            cursor.insertText(QStringLiteral("x"));
        } else {
            // Takes back the x of the pass before: typing at position p leaves the cursor at p +
            // 1, and deleting returns it to p.
            cursor.deletePreviousChar();
        }
        insert = !insert;
    }
    state.counters["pages"] = layout->pageCount();
}
BENCHMARK(BM_KeystrokeLayoutOnPage250)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeToRepaintOnPage250(benchmark::State& state)
{
    auto document = makeDocument(paragraphsFor500Pages);
    // Declared after the document, so it is destroyed first and its document outlives it.
    PagedDocumentView view(document.get());
    view.resize(1000, 800);
    view.show();
    QTextCursor cursor(document.get());
    cursor.setPosition(view.pagedLayout()->pageStartPosition(250) + 20);
    view.textItem()->setTextCursor(cursor);
    view.setFocus();
    view.centerOn(view.pagedLayout()->caretRect(cursor.position()).center());
    // Lets the events queued by showing and scrolling run now, so the first timed key does not pay
    // for them.
    QCoreApplication::processEvents();
    bool insert = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, insert ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        insert ? QStringLiteral("x") : QString());
        QCoreApplication::sendEvent(&view, &press);
        // repaint() paints before it returns, where update() would only queue the paint and leave
        // it out of the pass.
        view.viewport()->repaint();
        insert = !insert;
    }
}
BENCHMARK(BM_KeystrokeToRepaintOnPage250)->Unit(benchmark::kMillisecond);

void BM_PdfExport500Pages(benchmark::State& state)
{
    auto document = makeDocument(paragraphsFor500Pages);
    PagedDocumentView view(document.get());
    QTemporaryDir dir;
    for (auto _ : state) {
        // Each pass writes to the same path, in a folder that QTemporaryDir removes at the end.
        view.exportPdf(dir.filePath(QStringLiteral("bench.pdf")));
    }
    state.counters["pages"] = view.pageCount();
}
BENCHMARK(BM_PdfExport500Pages)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
