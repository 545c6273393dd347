#pragma once

// The one Qt application object of a benchmark binary, made on first use,
// and what its benchmarks keep for the whole run (BenchMain.cpp is their
// main).

#include <QApplication>
#include <QGuiApplication>

#include <cerrno>
#include <functional>
#include <utility>

// Runs `ending` once the benchmarks have run, while the application stands;
// the last given runs first.
void atBenchEnd(std::function<void()> ending);

namespace {

// Benchmarks run without a display as well as on a desktop, offscreen unless
// the caller chose a platform. Widget benchmarks need a QApplication; the
// others take a QGuiApplication. A binary asks for one kind only: Qt allows
// one application object per process.
template <typename Application = QApplication> Application& benchApplication()
{
    // The binary's own name, as Qt would be given it by a main().
    static int argc = 1;
    static char* argv[] = {program_invocation_name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: torn down among the exit-time destructors once a
    // widget has been shown, it crashes in Qt's clean-up of input devices;
    // the process ends without them.
    static Application* const application = new Application(argc, argv);
    return *application;
}

// One `T` for the whole binary, made on first use (with `arguments`, after
// the application) and destroyed once the benchmarks have run, before the
// application would be. Never a function-local static of a widget: those
// go among the exit-time destructors, after parts of Qt.
template <typename T, typename... Arguments> T& sharedFixture(Arguments&&... arguments)
{
    static T* const shared = [&] {
        auto* made = new T(std::forward<Arguments>(arguments)...);
        atBenchEnd([made] { delete made; });
        return made;
    }();
    return *shared;
}

} // namespace
