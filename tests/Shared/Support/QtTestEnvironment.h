#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

namespace tarno::test {

// Test binaries that add this file share one QApplication, made before the
// first test and named after the binary.

// Registers a step that runs once the application exists, before the first
// test (a binary's font substitutions, say). Meant for a namespace-scope
// initialiser: `const bool registered = addApplicationSetUp(&f);`.
bool addApplicationSetUp(void (*setUp)());

// Palettes standing for the two appearances.
QPalette lightPalette();
QPalette darkPalette();

// Collects Qt warnings emitted while it lives (bar the offscreen platform's
// notices of unsupported window features), so a test can assert that
// painting produced none.
class WarningCatcher
{
public:
    WarningCatcher();
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    const QStringList& warnings() const;
};

// Whether this process was started by rerunOnX11(): its QApplication then
// talks to a real X server.
bool onX11();

// Runs the current test again in a child of this binary on a new X display
// (xvfb-run -a), optionally with openbox managing its windows, and fails the
// current test with the child's output when the child's test fails. Faults of
// the clipboard, of window stacking and of focus hide on the offscreen
// platform. Skips the test where xvfb-run is missing. Meant as the first
// statement of such a test:
//     if (!onX11()) return rerunOnX11(WindowManager::Openbox);
enum class WindowManager
{
    None,
    Openbox
};
void rerunOnX11(WindowManager manager = WindowManager::None);

} // namespace tarno::test
