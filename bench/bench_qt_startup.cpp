// Start-up to the first painted window: the welcome window and an untitled
// document, with an empty temporary folder and with 10,000 entries in it
// (the launch sweeps that folder). Reported by step: the application object
// (once per process), the sweep, making the application's objects, and the
// launch until the window has painted. The first run in the process is the
// cold start (fonts, styles and plug-ins load then); the mean of the later
// runs is the warm start. The aim is under 300 ms.

#include "Document/Preferences.h"
#include "Shell/DocumentController.h"
#include "Shell/TarnoApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>

namespace {

double applicationMs = -1;

void makeApplication()
{
    if (applicationMs >= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    benchApplication();
    applicationMs = timer.nsecsElapsed() / 1e6;
}

// Notes the first paint of any top-level window.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painted = true;
        return false;
    }
};

void BM_StartToFirstPaint(benchmark::State& state)
{
    makeApplication();
    const bool untitled = state.range(0) == 1;
    const int entries = int(state.range(1));

    QTemporaryDir temp;
    for (int i = 0; i < entries; ++i)
        QFile(temp.filePath(QStringLiteral("entry-%1").arg(i))).open(QIODevice::WriteOnly);
    qputenv("TMPDIR", temp.path().toUtf8());
    QTemporaryDir home;
    qputenv("XDG_STATE_HOME", home.path().toUtf8());

    double coldMs = -1, sweepMs = 0, makeMs = 0, paintMs = 0;
    int runs = 0;
    for (auto _ : state) {
        auto settings = tarno::Preferences::jsonSettings(home.filePath(QStringLiteral("Tarno.json")));
        settings->setValue(QStringLiteral("newWindowBehavior"),
                           untitled ? QStringLiteral("blank") : QStringLiteral("welcome"));
        tarno::Preferences preferences(std::move(settings));

        QElapsedTimer total;
        total.start();
        QElapsedTimer step;
        step.start();
        auto app =
            std::make_unique<tarno::TarnoApp>(preferences, home.filePath(QStringLiteral("recent.json")));
        const double made = step.nsecsElapsed() / 1e6;
        double swept = 0;
        const auto sweep = app->removeStaleTemporaryFiles;
        app->removeStaleTemporaryFiles = [&] {
            QElapsedTimer timer;
            timer.start();
            sweep();
            swept = timer.nsecsElapsed() / 1e6;
        };
        FirstPaint paint;
        qApp->installEventFilter(&paint);
        step.restart();
        app->launch({});
        while (!paint.painted)
            QCoreApplication::processEvents();
        const double painted = step.nsecsElapsed() / 1e6;
        const double all = total.nsecsElapsed() / 1e6;
        qApp->removeEventFilter(&paint);

        if (coldMs < 0) {
            coldMs = all;
        } else {
            sweepMs += swept;
            makeMs += made;
            paintMs += painted - swept;
            ++runs;
        }
        state.PauseTiming();
        app.reset();
        for (QWidget* window : QApplication::topLevelWidgets())
            window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["application_ms"] = applicationMs;
    state.counters["cold_total_ms"] = coldMs;
    if (runs > 0) {
        state.counters["warm_sweep_ms"] = sweepMs / runs;
        state.counters["warm_make_ms"] = makeMs / runs;
        state.counters["warm_launch_to_paint_ms"] = paintMs / runs;
    }
    state.SetLabel(std::string(untitled ? "untitled" : "welcome") + ", " + std::to_string(entries) +
                   " temp entries");
}

} // namespace

BENCHMARK(BM_StartToFirstPaint)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
