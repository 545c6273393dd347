#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

namespace tarno::test {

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
