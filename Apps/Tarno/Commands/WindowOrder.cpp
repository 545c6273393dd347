/*
 * Keeps the application's windows in the order of their last activation. An event filter on the
 * application sees each window's events and moves it to the front or drops it, always letting the
 * event go on; windows() then reads that list and fills it up from Qt's own.
 */
#include "Commands/WindowOrder.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace tarno {

WindowOrder::WindowOrder(QObject* parent) : QObject(parent)
{
    // This window's activation came before the filter existed.
    if (QWidget* active = QApplication::activeWindow()) {
        bringToFront(active);
    }
}

WindowOrder& WindowOrder::shared()
{
    static QPointer<WindowOrder> order;
    // The application owns the object; once it is destroyed the pointer reads null, and a later
    // call makes a new one.
    if (!order) {
        order = new WindowOrder(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(order);
    }
    return *order;
}

bool WindowOrder::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && type != QEvent::Hide && type != QEvent::Close) {
        return false;
    }
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) {
        return false;
    }
    if (type == QEvent::WindowActivate) {
        bringToFront(widget);
    } else {
        remove(widget);
    }
    return false;
}

void WindowOrder::bringToFront(QWidget* window)
{
    remove(window);
    m_order.insert(m_order.begin(), QPointer<QWidget>(window));
}

void WindowOrder::remove(QWidget* window)
{
    // Also clears entries whose window was destroyed.
    std::erase_if(m_order, [window](const QPointer<QWidget>& known) { return !known || known == window; });
}

QList<QWidget*> WindowOrder::windows() const
{
    QList<QWidget*> result;
    auto add = [&result](QWidget* window) {
        // The first mention wins, so later sources only add windows not yet listed.
        if (window && window->isVisible() && !result.contains(window)) {
            result.append(window);
        }
    };
    // An activation may still be on its way; the active window is in front
    // whatever the order has heard so far.
    add(QApplication::activeWindow());
    for (const QPointer<QWidget>& window : m_order) {
        add(window);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isWindow()) {
            add(window);
        }
    }
    return result;
}

} // namespace tarno
