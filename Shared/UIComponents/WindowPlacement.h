#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace tarno {

// Where a new top-level window first appears: centred on the screen of the
// window that asked for it, whole within that screen's available geometry
// (the desktop's panels left out), whatever the window manager would choose.
class WindowPlacement
{
public:
    WindowPlacement() = delete;

    // The frame (window and decorations) of a window of `size` placed in
    // `available`: centred, made smaller where it does not fit (never below
    // `minimum`), and stepped down and right by the title bar's height from
    // any place in `taken` (the top-left corners of windows already there),
    // so a window opened over another still shows both.
    static QRect frameIn(const QRect& available, QSize size, QSize minimum, const QMargins& decorations,
                         const QList<QPoint>& taken = {});

    // The screen a window asked for by `asker` opens on: the asker's, else
    // the one under the pointer, else the primary screen.
    static QScreen* screenFor(const QWidget* asker);

    // Places `window` (not yet shown, or shown again) by frameIn() on the
    // screen of `asker`, resizing it where it does not fit. `others` are
    // windows whose places a new one should not take. The decorations are
    // measured on the asker or another shown window (none before any is).
    static void place(QWidget* window, const QWidget* asker, const QList<const QWidget*>& others = {});

    // Moves a shown `window` (a message that grew) to the middle of `over`,
    // or of its screen when there is none, whole within the screen.
    static void centreOver(QWidget* window, const QWidget* over);
};

} // namespace tarno
