// The welcome window to its first paint with 20 recent documents, one of
// whose facts takes 2 s to read (a stalled mount): the main thread's work
// up to the paint (making the window, loading the list, laying out) and the
// time to the paint itself, which the slow file must not delay. Counters:
// main_ms (window made and shown, list loaded), paint_ms (show to first
// paint), slow_row_ms (show to the slow row's facts).

#include "Document/Preferences.h"
#include "Shell/RecentDocuments.h"
#include "Shell/WelcomeView.h"
#include "Shell/WelcomeWindow.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <chrono>
#include <thread>

using namespace tarno;

namespace {

class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void welcomeFirstPaint(benchmark::State& state)
{
    benchApplication();
    QTemporaryDir dir;
    RecentDocuments recents(dir.filePath(QStringLiteral("recent.json")));
    for (int i = 0; i < 20; ++i) {
        const QString path = dir.filePath(QStringLiteral("doc%1.docx").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1000 * i, 'x'));
        recents.add(path);
    }
    const QString slow = recents.paths().at(3);
    Preferences preferences(Preferences::jsonSettings(dir.filePath(QStringLiteral("Tarno.json"))));

    double mainMs = 0, paintMs = 0, slowMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        WelcomeWindow window(preferences, recents, {});
        window.view()->setFileFactsReader([slow](const QString& path) {
            if (path == slow)
                std::this_thread::sleep_for(std::chrono::seconds(2));
            return readFileFacts(path);
        });
        PaintWatch watch;
        window.view()->installEventFilter(&watch);
        window.show(); // loads the list
        const double shownMs = clock.nsecsElapsed() / 1e6;
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double paintedMs = clock.nsecsElapsed() / 1e6;
        while (!window.view()->recentFiles()[3].factsLoaded && clock.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        mainMs += shownMs;
        paintMs += paintedMs - shownMs;
        slowMs += clock.nsecsElapsed() / 1e6 - shownMs;
        window.view()->removeEventFilter(&watch);
    }
    state.counters["main_ms"] = mainMs / double(state.iterations());
    state.counters["paint_ms"] = paintMs / double(state.iterations());
    state.counters["slow_row_ms"] = slowMs / double(state.iterations());
}
BENCHMARK(welcomeFirstPaint)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
