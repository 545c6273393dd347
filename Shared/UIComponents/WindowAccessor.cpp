#include "UIComponents/WindowAccessor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace tarno {
namespace {

// Moves its window when the pointer, pressed on background that no child
// took, travels a few pixels with the button held; a plain click moves
// nothing. The window manager does the move where it can; otherwise the
// window follows the pointer until the button is released.
class BackgroundDragFilter : public QObject
{
public:
    explicit BackgroundDragFilter(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("tarnoBackgroundDrag"));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            m_pressedAt = mouse->globalPosition().toPoint();
            m_state = State::pressed;
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & Qt::LeftButton)) {
                // The release went elsewhere (a popup, another window).
                m_state = State::idle;
                return false;
            }
            const QPoint at = mouse->globalPosition().toPoint();
            if (m_state == State::pressed &&
                (at - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                QWindow* handle = m_window->windowHandle();
                if (handle && handle->startSystemMove()) {
                    m_state = State::idle;
                    return true;
                }
                m_dragOffset = m_pressedAt - m_window->pos();
                m_state = State::following;
            }
            if (m_state == State::following) {
                m_window->move(at - m_dragOffset);
                return true;
            }
            return m_state == State::pressed;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_state != State::idle) {
                m_state = State::idle;
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    enum class State
    {
        idle,
        pressed,   // the button is down, the pointer has not gone far yet
        following, // the window follows the pointer
    };

    QWidget* m_window;
    QPoint m_pressedAt;
    QPoint m_dragOffset;
    State m_state = State::idle;
};

BackgroundDragFilter* dragFilterOf(const QWidget* window)
{
    return window->findChild<BackgroundDragFilter*>(QStringLiteral("tarnoBackgroundDrag"),
                                                    Qt::FindDirectChildrenOnly);
}

} // namespace

WindowAccessor::WindowAccessor(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
    // The widget is normally in its window by the next turn of the main loop.
    QTimer::singleShot(0, this, [this] { styleWindow(true); });
}

void WindowAccessor::refresh()
{
    QTimer::singleShot(0, this, [this] { styleWindow(false); });
}

void WindowAccessor::styleWindow(bool makeMovable)
{
    QWidget* window = this->window();
    if (window == this)
        return;
    // The palette's window colour, resolved when drawn, so it follows a
    // switch between light and dark.
    window->setBackgroundRole(QPalette::Window);
    window->setAutoFillBackground(true);
    if (makeMovable)
        setMovableByBackground(window, true);
}

bool WindowAccessor::isMovableByBackground(const QWidget* window)
{
    return dragFilterOf(window) != nullptr;
}

void WindowAccessor::setMovableByBackground(QWidget* window, bool movable)
{
    BackgroundDragFilter* existing = dragFilterOf(window);
    if (movable && !existing)
        new BackgroundDragFilter(window);
    else if (!movable && existing)
        existing->deleteLater();
}

} // namespace tarno
