#pragma once

// A pop-up (a popover, a menu) belongs to the window it opened from. While
// one is open Qt sends it every key typed in the application, whichever
// window the desktop activated since: the words typed in another window
// would go into this window's note or link. So once another window of the
// application is activated, or takes a key, the pop-ups of every other
// window close as Escape closes them (a note keeps what was typed), and the
// keys go to the window they were typed in.

#include <QObject>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowActivated(QWindow* window);
};

} // namespace tarno
