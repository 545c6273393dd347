/*
 * Watches a pop-up and the window it belongs to through one event filter. Showing the pop-up
 * schedules the release of its grabs and starts watching the window, and hiding it stops that.
 * While the pop-up is visible, a window event or a change of application state is turned into a
 * call of the leave callback; the events themselves are not consumed.
 */
#include "UIComponents/PopupWithoutGrab.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace tarno {

PopupWithoutGrab::PopupWithoutGrab(QWidget& popup, Leave leave)
    : QObject(&popup), m_popup(popup), m_leave(std::move(leave))
{
    popup.installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_popup.isVisible())
            m_leave(Leaving::applicationLeft);
    });
}

void PopupWithoutGrab::shown()
{
    // Qt takes the grabs as the pop-up opens, after it is shown.
    QTimer::singleShot(0, this, [this] {
        // The pop-up may have closed again before this queued call runs.
        if (!m_popup.isVisible())
            return;
        if (QWindow* handle = m_popup.windowHandle()) {
            handle->setMouseGrabEnabled(false);
            handle->setKeyboardGrabEnabled(false);
        }
    });
    QWidget* window = m_popup.parentWidget() ? m_popup.parentWidget()->window() : nullptr;
    if (window != m_window) {
        // The old window's filter has to come off before m_window is overwritten, as hidden()
        // finds that window through m_window.
        hidden();
        m_window = window;
        if (window)
            window->installEventFilter(this);
    }
}

void PopupWithoutGrab::hidden()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
}

bool PopupWithoutGrab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_popup) {
        if (event->type() == QEvent::Show)
            shown();
        else if (event->type() == QEvent::Hide)
            hidden();
        return false;
    }
    if (watched != m_window || !m_popup.isVisible())
        return false;
    switch (event->type()) {
    case QEvent::Close:
        m_leave(Leaving::windowClosing);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        m_leave(Leaving::windowChanged);
        break;
    default:
        break;
    }
    return false;
}

} // namespace tarno
