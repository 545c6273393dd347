// A .docx of 400 short paragraphs under a header that holds a table of 52
// rows, through the whole editor window, against the same paragraphs with
// no header (argument 0): opening it until its first page shows, exporting
// it to PDF, a key typed at its end until the repaint, and the repaint of a
// caret-high strip of the body, which the caret's blinking asks for twice a
// second while the window stands idle. The "pages" counter is the page
// count; "ms_per_page" the export's time over it.

#include "Document/DocumentFileIO.h"
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "TarnoEngine/DocxParser.h"
#include "Window/TarnoEditorView.h"
#include "Window/WindowAnimations.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"
#include "PaintCounter.h"

#include <memory>

namespace {

// Writes a sample .docx to a temporary folder, opens it in a real editor window and measures work
// done in that window. The window struct does its whole set-up in the constructor: the opening
// benchmark times that constructor, while the others run it once before their loops. The key and
// caret strip benchmarks also call showEnd() before measuring, so that the caret and the end of
// the text are in place. The argument decides only whether the header table is added; the body
// text is the same either way.
tarno::Paragraph paragraphOf(const std::string& text, double points)
{
    tarno::CharacterStyle style;
    style.fontName = "Liberation Sans";
    style.fontSize = points;
    tarno::Paragraph paragraph;
    paragraph.runs.push_back(tarno::TextRun{text, style});
    paragraph.style.spacingAfter = 0;
    return paragraph;
}

tarno::Bytes headerTableDocx(bool header)
{
    tarno::RichDocument document;
    for (int n = 0; n < 400; ++n)
        document.blocks.push_back(paragraphOf(
            "Paragraph " + std::to_string(n + 1) + ": " + generatedParagraph(n).left(90).toStdString(), 12));
    if (header) {
        tarno::DocTable table;
        for (int row = 0; row < 52; ++row) {
            tarno::TableRow line;
            // Both entries must be std::string, since a loop over a braced list needs a single
            // element type; a bare literal beside the first would not compile. Each row therefore
            // gets two cells, 104 in the table.
            for (const std::string& text :
                 {"Row " + std::to_string(row + 1), std::string("Entry of the header table")}) {
                tarno::TableCell cell;
                cell.paragraphs.push_back(paragraphOf(text, 7));
                line.cells.push_back(cell);
            }
            table.rows.push_back(line);
        }
        document.headerBlocks.push_back(table);
    }
    return tarno::DocxParser::writeToData(document);
}

// The order of the members matters: they are destroyed from last to first, so the view goes before
// the document and the preferences it was built with, and the folder is removed last.
struct HeaderTableWindow
{
    QTemporaryDir dir;
    std::unique_ptr<tarno::Preferences> prefs;
    std::shared_ptr<tarno::TarnoDocument> document;
    std::unique_ptr<tarno::TarnoEditorView> view;

    explicit HeaderTableWindow(bool header)
    {
        benchApplication();
        tarno::installFontSubstitutions();
        tarno::WindowAnimations::setEnabled(false);
        prefs = std::make_unique<tarno::Preferences>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        const QString path = dir.filePath(QStringLiteral("header-table.docx"));
        tarno::writeFileAtomically(path, headerTableDocx(header));
        document = std::make_shared<tarno::TarnoDocument>(tarno::ReadConfiguration::fromFile(path));
        view = std::make_unique<tarno::TarnoEditorView>(document, *prefs);
        view->resize(1440, 900);
        view->show();
        // Each turn handles the events that are pending and returns without waiting, so this is a
        // fixed number of passes and not a wait for the window to fall idle.
        turns(10);
    }

    tarno::PagedDocumentView& page() const { return *view->pageView(); }

    static void turns(int count)
    {
        for (int k = 0; k < count; ++k)
            QCoreApplication::processEvents();
    }
};

void BM_OpenHeaderTableDocument(benchmark::State& state)
{
    benchApplication();
    int pages = 0;
    for (auto _ : state) {
        // Timed from end to end: generating and writing the .docx, opening it, ten event turns,
        // and closing the window as the pass ends.
        HeaderTableWindow window(state.range(0) != 0);
        pages = window.page().pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenHeaderTableDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportHeaderTableDocumentToPdf(benchmark::State& state)
{
    HeaderTableWindow window(state.range(0) != 0);
    const QString pdf = window.dir.filePath(QStringLiteral("out.pdf"));
    // A clock of its own, because the per-page figure is worked out here and the benchmark
    // library's timing is not available to this code.
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(window.page().exportPdf(pdf));
    const int pages = window.page().pageCount();
    state.counters["pages"] = pages;
    // The mean of one export divided by the pages: three exports in 600 ms over 20 pages give 600
    // / 3 / 20 = 10 ms a page.
    state.counters["ms_per_page"] = double(timer.nsecsElapsed()) / 1e6 / double(state.iterations()) / pages;
}
BENCHMARK(BM_ExportHeaderTableDocumentToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Shown at the end of the text, with the caret there and the keyboard.
void showEnd(HeaderTableWindow& window)
{
    tarno::PagedDocumentView& page = window.page();
    QTextCursor cursor(page.document());
    cursor.movePosition(QTextCursor::End);
    page.textItem()->setTextCursor(cursor);
    page.setFocus();
    // Scrolls to a one-unit square ten units above the scene's lower edge, which brings the foot
    // of the last page into view.
    page.ensureVisible(page.sceneRect().left(), page.sceneRect().bottom() - 10, 1, 1);
    HeaderTableWindow::turns(5);
}

void BM_KeyAtTheEndOfHeaderTableDocument(benchmark::State& state)
{
    HeaderTableWindow window(state.range(0) != 0);
    showEnd(window);
    tarno::PagedDocumentView& page = window.page();
    PaintCounter counter;
    // Installed after showEnd(), so the paints handled in its event turns are not counted.
    page.viewport()->installEventFilter(&counter);
    timeKeysToRepaint(state, &page, counter);
}
BENCHMARK(BM_KeyAtTheEndOfHeaderTableDocument)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_CaretStripRepaintOfHeaderTableDocument(benchmark::State& state)
{
    HeaderTableWindow window(state.range(0) != 0);
    showEnd(window);
    tarno::PagedDocumentView& page = window.page();
    const QRectF caret = page.pagedLayout()->caretRect(page.textItem()->textCursor().position());
    // The caret's rectangle is in scene coordinates and the repaint needs viewport pixels. The
    // mapping gives a polygon, hence the bounding rectangle; the margin adds two pixels on each
    // side, so 1 by 16 becomes 5 by 20.
    const QRect strip = page.mapFromScene(caret).boundingRect().adjusted(-2, -2, 2, 2);
    // repaint() draws before it returns, where update() would only queue the work and leave the
    // loop timing almost nothing.
    for (auto _ : state)
        page.viewport()->repaint(strip);
}
BENCHMARK(BM_CaretStripRepaintOfHeaderTableDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
