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

} // namespace tarno::test
