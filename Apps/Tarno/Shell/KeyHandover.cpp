#include "Shell/KeyHandover.h"

#include "Commands/WindowOrder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tarno {

KeyHandover::KeyHandover(QObject* parent) : QObject(parent)
{
    m_followLimit.setSingleShot(true);
    m_followLimit.setInterval(limitMs);
    connect(&m_followLimit, &QTimer::timeout, this, &KeyHandover::endFollowing);
    m_waitLimit.setSingleShot(true);
    m_waitLimit.setInterval(limitMs);
    QCoreApplication::instance()->installEventFilter(this);
}

KeyHandover::~KeyHandover()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void KeyHandover::expect()
{
    ++m_expected;
    m_waitLimit.start();
}

void KeyHandover::expectationEnded(bool windowCame)
{
    m_expected = std::max(0, m_expected - 1);
    if (windowCame || m_expected > 0)
        return;
    // Nothing came of it: the keys are the user's as typed.
    std::vector<Held> held = std::exchange(m_held, {});
    for (Held& key : held) {
        if (key.receiver)
            QCoreApplication::sendEvent(key.receiver, key.event.get());
    }
    closeHandedOver();
}

void KeyHandover::handTo(QWidget* window)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    std::vector<Held> held = std::exchange(m_held, {});
    for (Held& key : held)
        QCoreApplication::sendEvent(handle, key.event.get());
    if (window->isActiveWindow()) {
        endFollowing();
        return;
    }
    m_target = window;
    m_followLimit.start();
}

void KeyHandover::closeOnceHandedOver(QWidget* window)
{
    if (!window)
        return;
    m_closing.push_back(window);
    closeHandedOver();
}

void KeyHandover::closeHandedOver()
{
    if (handingOver())
        return;
    for (const QPointer<QWidget>& window : std::exchange(m_closing, {})) {
        if (window)
            window->close();
    }
}

bool KeyHandover::following() const
{
    return m_target && m_target->isVisible();
}

bool KeyHandover::waiting() const
{
    return m_expected > 0 && m_waitLimit.isActive();
}

void KeyHandover::endFollowing()
{
    m_target = nullptr;
    m_followLimit.stop();
    closeHandedOver();
}

QWindow* KeyHandover::windowTakingKeys() const
{
    if (following())
        return m_target->windowHandle();
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->isVisible())
        return focus;
    for (QWidget* window : WindowOrder::shared().windows()) {
        const Qt::WindowType type = window->windowType();
        if ((type == Qt::Window || type == Qt::Dialog) && window->windowHandle())
            return window->windowHandle();
    }
    return nullptr;
}

bool KeyHandover::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_target && watched == m_target && (type == QEvent::WindowActivate || type == QEvent::Hide)) {
        // Active, the window gets its keys from the desktop itself.
        endFollowing();
        return false;
    }
    // Keys reach a window first, then its focused widget: the window is
    // where the desktop sent them.
    if (!watched->isWindowType())
        return false;
    if (type == QEvent::MouseButtonPress && following() && watched != m_target->windowHandle()) {
        // The user picked another window with the pointer: its keys are its own.
        endFollowing();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (following()) {
        QWindow* handle = m_target->windowHandle();
        if (!handle || watched == handle)
            return false;
        const std::unique_ptr<QEvent> copy(event->clone());
        QCoreApplication::sendEvent(handle, copy.get());
        return true;
    }
    if (waiting()) {
        m_held.push_back(Held{watched, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }
    return false;
}

} // namespace tarno
