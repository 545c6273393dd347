// The launch's default-application check against an xdg-mime that takes 2 s
// to answer: the time from launch to the welcome window's first paint, with
// the check and without it. The check runs beside the launch, so the two
// should match.

#include "Document/Preferences.h"
#include "Shell/DefaultApplication.h"
#include "Shell/TarnoApp.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>

namespace {

// Installed on the application, so it sees the events of every widget and notes the first paint.
// Paint events sent to objects that are not widgets, such as native windows, do not count.
// Returning false lets each event go on to its receiver.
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

void launchToFirstPaint(benchmark::State& state)
{
    benchApplication();
    const bool checking = state.range(0) == 1;
    QTemporaryDir home;
    qputenv("XDG_STATE_HOME", home.path().toUtf8());
    const QString slowXdgMime = home.filePath(QStringLiteral("xdg-mime"));
    {
        QFile script(slowXdgMime);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nsleep 2\necho other.desktop\n");
        script.close();
        // The launch runs this file as a program, so it needs the execute permission; it was
        // closed first so that the whole script is on disk.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    double paintMs = 0;
    for (auto _ : state) {
        tarno::Preferences preferences(
            tarno::Preferences::jsonSettings(home.filePath(QStringLiteral("Tarno.json"))));
        auto app =
            std::make_unique<tarno::TarnoApp>(preferences, home.filePath(QStringLiteral("recent.json")));
        // Replaced by nothing, so that no clean-up of temporary files adds to the launch time.
        app->removeStaleTemporaryFiles = [] {};
        app->defaultApplication().setProgram(slowXdgMime);
        if (checking)
            app->checkDefaultAppStatus = [&app] { app->checkDefaultApplication(); };
        FirstPaint paint;
        qApp->installEventFilter(&paint);
        QElapsedTimer clock;
        clock.start();
        app->launch({});
        while (!paint.painted)
            QCoreApplication::processEvents();
        // Covers launch() up to the first paint only. The benchmark's own time also includes
        // constructing the preferences and the application, so paint_ms is the figure to compare
        // between the two arguments.
        paintMs += clock.nsecsElapsed() / 1e6;
        qApp->removeEventFilter(&paint);
        state.PauseTiming();
        app.reset();
        for (QWidget* window : QApplication::topLevelWidgets())
            window->deleteLater();
        // processEvents() does not carry out deleteLater() requests made at this level, so they
        // are sent explicitly. A window left over from this iteration could otherwise paint during
        // the next one and end its wait too early.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["paint_ms"] = paintMs / double(state.iterations());
}
BENCHMARK(launchToFirstPaint)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
