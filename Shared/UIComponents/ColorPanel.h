#pragma once

#include <QColor>

class QColorDialog;

namespace tarno {

class ColorWell;

// The one colour dialog the application shares between its colour wells.
// At most one well is active at a time; the dialog reports every colour the
// user moves through (not only a final choice) to that well. Activating
// another well retargets the open dialog. The dialog is made on demand as a
// child of the active well's window and deletes itself when closed.
class ColorPanel
{
public:
    ColorPanel() = delete;

    static void activate(ColorWell* well);
    static void deactivate(ColorWell* well);
    static ColorWell* activeWell();
    // The open dialog, or nullptr when none is shown.
    static QColorDialog* dialog();
    // Closes the dialog if it is open, deactivating its well.
    static void close();
};

} // namespace tarno
