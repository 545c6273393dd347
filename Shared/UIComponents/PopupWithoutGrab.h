#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tarno {

// A pop-up holds the pointer and the keyboard while it is open, and the
// desktop then never sees a click on its window's title bar: the window's
// close button would only close the pop-up. This lets go of both each time
// the pop-up shows; Qt still hands the pop-up the keys and the clicks that
// reach the application's windows, and a click on one of them outside the
// pop-up closes it. What the desktop now does with the pop-up's window, or
// with another program, ends the pop-up through `leave`.
class PopupWithoutGrab : public QObject
{
public:
    enum class Leaving
    {
        // The window the pop-up opened from is closing: what the pop-up
        // holds goes in now, so that closing asks about it.
        windowClosing,
        // Moved, resized, hidden or minimised, the window leaves the pop-up
        // beside nothing.
        windowChanged,
        // Another program was turned to; the pop-up, above every window,
        // must not stay above that program's.
        applicationLeft,
    };
    using Leave = std::function<void(Leaving)>;

    // Watches `popup`, whose parent is in the window it opened from, and is
    // owned by it.
    PopupWithoutGrab(QWidget& popup, Leave leave);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shown();
    void hidden();

    QWidget& m_popup;
    Leave m_leave;
    QPointer<QWidget> m_window;
};

} // namespace tarno
