// A long Markdown file coming in while its window shows it: the file opened
// in parts as the application opens it, the rest read on a worker and
// appended by the page view on the main thread. Reported: the time from the
// first page until the whole text is in, and the longest turn of the main
// thread meanwhile (a key or a scroll waits that long at most). A turn here
// includes any wait for the worker's next part; the worker keeps ahead of
// the main thread, so such waits are short.

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextLoading.h"
#include "Platform/ContentType.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include "BenchEditor.h"
#include "GeneratedMarkdown.h"

#include <algorithm>
#include <thread>

using namespace tarno;

namespace {

void BM_LoadFiveMegabytesOfMarkdownInParts(benchmark::State& state)
{
    benchApplication();
    installFontSubstitutions();
    const QByteArray markdown = generatedMarkdown(5 * 1024 * 1024).toUtf8();
    double longestTurnMs = 0;
    for (auto _ : state) {
        ReadConfiguration configuration{ContentType::markdown(), Bytes(markdown.begin(), markdown.end()),
                                        QStringLiteral("notes.md")};
        configuration.loadInParts = true;
        configuration.deferTextModel = true;
        TarnoDocument document(configuration);
        std::shared_ptr<TextLoading> loading = document.loadingText;
        if (!loading) {
            state.SkipWithError("the file was not opened in parts");
            return;
        }
        BenchEditor editor(document.attributedText,
                           [&](RichTextEditor& host) { host.loadingText = loading; });
        editor.show(900, 1100, 3);

        QElapsedTimer clock;
        clock.start();
        std::thread worker([loading] { TextLoading::run(loading); });
        while (!loading->isComplete()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        worker.join();
        benchmark::DoNotOptimize(document.attributedText->characterCount());
    }
    state.counters["longest_turn_ms"] = longestTurnMs;
}
BENCHMARK(BM_LoadFiveMegabytesOfMarkdownInParts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
