// One repaint of the paged view at 25% zoom (about a dozen pages in sight)
// with field tokens in both the header and the footer band of every page,
// against the same repaint with the bands switched off.

#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace tarno;

namespace {

std::shared_ptr<QTextDocument> textOf(const QString& plain)
{
    auto text = std::make_shared<QTextDocument>();
    QTextCursor(text.get()).insertText(plain);
    return text;
}

void repaintAtQuarterZoom(benchmark::State& state, bool bands)
{
    benchApplication();
    auto body = std::make_shared<QTextDocument>();
    QTextCursor cursor(body.get());
    for (int n = 0; n < 200; ++n) {
        if (n) {
            cursor.insertBlock();
        }
        cursor.insertText(generatedParagraph(n));
    }
    RichTextEditor editor;
    editor.attributedText = Binding<std::shared_ptr<QTextDocument>>::to(body);
    editor.zoom = 0.25;
    editor.showHeader = bands;
    editor.showFooter = bands;
    editor.oddEvenHeaders = true;
    if (bands) {
        editor.headerAttributedText = textOf(QStringLiteral("Report\t{date}\t{time}"));
        editor.evenHeaderAttributedText = textOf(QStringLiteral("{page}\tReport\t"));
        editor.footerAttributedText = textOf(QStringLiteral("{pageXofY}"));
    }
    std::unique_ptr<PagedDocumentView> view(editor.makeView());
    view->resize(1200, 900);
    view->show();
    QCoreApplication::processEvents();
    state.counters["pages"] = view->pageCount();
    for (auto _ : state) {
        view->viewport()->repaint();
    }
}

void BM_RepaintQuarterZoomWithTokenBands(benchmark::State& state)
{
    repaintAtQuarterZoom(state, true);
}
BENCHMARK(BM_RepaintQuarterZoomWithTokenBands)->Unit(benchmark::kMillisecond);

void BM_RepaintQuarterZoomWithoutBands(benchmark::State& state)
{
    repaintAtQuarterZoom(state, false);
}
BENCHMARK(BM_RepaintQuarterZoomWithoutBands)->Unit(benchmark::kMillisecond);

} // namespace
