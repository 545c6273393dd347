#pragma once

// The Qt readers lay text out with fonts and read the user's settings, which
// need an application object, and a paste goes into the page's text item,
// a widget-side object; fuzz targets have no main() of their own, so each
// makes one the first time it is fed.

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace tarno::fuzz {

inline void ensureQtApplication()
{
    if (QGuiApplication::instance())
        return;
    // No display: the offscreen platform needs none.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tarno-fuzz";
    static char* argv[] = {name, nullptr};
    static const auto application = std::make_unique<QApplication>(argc, argv);
}

} // namespace tarno::fuzz
