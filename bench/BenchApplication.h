#pragma once

// The one Qt application object of a benchmark binary, made on first use.

#include <QApplication>
#include <QGuiApplication>

#include <cerrno>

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
    // widget has been shown, it crashes in Qt's clean-up of input devices.
    static Application* const application = new Application(argc, argv);
    return *application;
}

} // namespace
