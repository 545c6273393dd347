#pragma once

// A pop-up (a popover, a menu) belongs to the window it opened from. While
// one is open Qt sends it every key typed in the application, whichever
// window the desktop activated since: the words typed in another window
// would go into this window's note or link. So once another window of the
// application is activated, or takes a key, the pop-ups of every other
// window close as Escape closes them (a note keeps what was typed), and the
// keys go to the window they were typed in.
//
// A pop-up also holds the pointer: the click that closes it reaches no other
// window, and the desktop, which activates a window on a click into it,
// never sees it. A click that closes a pop-up over another window of the
// application activates that window and is played again there, as the
// click would have acted had no pop-up been open. Where the desktop shows
// another program's window on top at the click, that program's window is
// the one made active, and no window of the application takes the click or
// the keys that follow.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <optional>

class QMouseEvent;
class QWidget;
class QWindow;

namespace tarno {

class PopupOwnership : public QObject
{
    Q_OBJECT
public:
    explicit PopupOwnership(QObject* parent = nullptr);
    ~PopupOwnership() override;

    // The ordinary window `popup` opened from: its parent's window, past
    // any pop-up it opened from in turn; null for a pop-up of no window.
    static QWidget* ownerOf(const QWidget* popup);

    // Closes every open pop-up of a window other than `window`; whether
    // there was one.
    static bool closeAllBut(const QWidget* window);

signals:
    // A click that closed a pop-up chose `window`: the keys typed before the
    // desktop has activated it are its.
    void windowChosen(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press outside every open pop-up, over `window`, another window than
    // the pop-up's own.
    struct ClickOutside
    {
        QPointer<QWidget> window;
        // Another program's window on top there instead (its X window).
        std::uint32_t otherWindow = 0;
        QPoint globalPosition;
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t timestamp = 0;
        QElapsedTimer pressed;
    };

    void windowActivated(QWindow* window);
    // `press` was reported to `pressedAt`, a window of ours that may lie
    // anywhere on the screen.
    void pressedWhilePopupOpen(QWindow& pressedAt, const QMouseEvent& press);
    void popupClosedByClick(const ClickOutside& click);

    std::optional<ClickOutside> m_clickOutside;
};

} // namespace tarno
