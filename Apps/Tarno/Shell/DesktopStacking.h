#pragma once

// The desktop's windows as the X server stacks them. Qt knows the
// application's own windows only, and not even their order; the server
// knows every program's, and which one is on top at a point of the screen.
// Where there is no X server to ask (another platform, or none at all)
// every question here answers "unknown".

#include <QPointF>

#include <cstdint>
#include <optional>

class QWindow;

namespace tarno {

class DesktopStacking
{
public:
    // The window the desktop shows on top at a point.
    struct Top
    {
        // The application's own window there; null when the window on top
        // is another program's, or the bare desktop.
        QWindow* window = nullptr;
        // The X window of the other program's window there, the one its
        // window manager knows it by; 0 for none.
        std::uint32_t otherWindow = 0;
    };

    // Whether there is an X server to ask.
    static bool available();

    // The window on top at `position`, a point in `reference`'s own
    // coordinates (the window a press was reported to, which may lie
    // anywhere: a pop-up that holds the pointer hears of presses all over
    // the screen). None where the server cannot be asked.
    static std::optional<Top> topAt(const QWindow& reference, const QPointF& position);

    // Gives `window`, which must be on screen (exposed), the keyboard at
    // once, as its window manager would a moment later: the keys typed from
    // now on reach it, and none goes astray while the window manager
    // catches up. False where the server cannot be asked.
    static bool takeKeyboard(const QWindow& window);

    // Asks the window manager to make another program's window the active
    // one, as the click on it at X time `timestamp` would have done had no
    // pop-up of ours held the pointer.
    static void activate(std::uint32_t otherWindow, std::uint32_t timestamp);
};

} // namespace tarno
