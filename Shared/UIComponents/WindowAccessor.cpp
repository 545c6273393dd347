#include "UIComponents/WindowAccessor.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace tarno {
namespace {

// Moves its window when a press reaches the window itself, i.e. lands on
// background that no child took. The window manager does the move where it
// can; otherwise the window follows the pointer.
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
            QWindow* handle = m_window->windowHandle();
            if (handle && handle->startSystemMove())
                return true;
            m_dragOffset = mouse->globalPosition().toPoint() - m_window->pos();
            m_dragging = true;
            return true;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                m_window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QWidget* m_window;
    QPoint m_dragOffset;
    bool m_dragging = false;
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
