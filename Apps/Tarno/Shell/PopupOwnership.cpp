#include "Shell/PopupOwnership.h"

#include "Commands/WindowOrder.h"
#include "Shell/DesktopStacking.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace tarno {

namespace {

bool isPopup(const QWidget* widget)
{
    return widget && widget->windowType() == Qt::Popup;
}

// The ordinary widget window behind a platform window; null for a pop-up
// or a window that is no widget's.
QWidget* ordinaryWindowOf(QWindow* window)
{
    if (!window) {
        return nullptr;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) {
            return isPopup(widget) ? nullptr : widget;
        }
    }
    return nullptr;
}

// A pop-up closes on a press outside it while that press is delivered, or
// a moment later where it first shows the chosen entry; a pop-up that goes
// later than this was closed by something else.
constexpr int closingClickMs = 1000;

bool isOrdinaryWindow(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// The front-most ordinary window whose frame holds `at`, as far as the
// application knows its windows' order; null for none.
QWidget* windowAt(const QPoint& at)
{
    for (QWidget* window : WindowOrder::shared().windows()) {
        if (isOrdinaryWindow(window) && !window->isMinimized() && window->frameGeometry().contains(at))
            return window;
    }
    return nullptr;
}

} // namespace

PopupOwnership::PopupOwnership(QObject* parent) : QObject(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PopupOwnership::windowActivated);
    QCoreApplication::instance()->installEventFilter(this);
}

PopupOwnership::~PopupOwnership()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

QWidget* PopupOwnership::ownerOf(const QWidget* popup)
{
    QWidget* owner = popup ? popup->parentWidget() : nullptr;
    while (owner) {
        owner = owner->window();
        if (!isPopup(owner)) {
            return owner;
        }
        owner = owner->parentWidget();
    }
    return nullptr;
}

bool PopupOwnership::closeAllBut(const QWidget* window)
{
    // Closing one pop-up may close or delete others (a menu's submenu). A
    // pop-up of no window is nobody's to close.
    std::vector<QPointer<QWidget>> strangers;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!isPopup(widget) || !widget->isVisible()) {
            continue;
        }
        if (const QWidget* owner = ownerOf(widget); owner && owner != window) {
            strangers.emplace_back(widget);
        }
    }
    for (const QPointer<QWidget>& popup : strangers) {
        if (popup && popup->isVisible()) {
            popup->close();
        }
    }
    return !strangers.empty();
}

void PopupOwnership::windowActivated(QWindow* window)
{
    // Focus leaving for no window of ours, or for a pop-up, says nothing
    // about which window the user turned to.
    QWidget* activated = ordinaryWindowOf(window);
    if (!activated || !QApplication::activePopupWidget()) {
        return;
    }
    if (!closeAllBut(activated)) {
        return;
    }
    // Qt keeps the pop-up's window active while a pop-up is open, and hands
    // the keyboard back to it as the pop-up closes: the window the user
    // turned to is made active again.
    if (QApplication::activeWindow() != activated || QGuiApplication::focusWindow() != window) {
        activated->activateWindow();
    }
}

void PopupOwnership::pressedWhilePopupOpen(QWindow& pressedAt, const QMouseEvent& press)
{
    m_clickOutside.reset();
    QWidget* popup = QApplication::activePopupWidget();
    const QPoint at = press.globalPosition().toPoint();
    // A press inside a pop-up, the one in front or one it opened from, is
    // that pop-up's own.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isPopup(widget) && widget->isVisible() && widget->frameGeometry().contains(at))
            return;
    }
    ClickOutside click{nullptr, 0, at, press.button(), press.modifiers(), std::uint32_t(press.timestamp()),
                       {}};
    // The click goes where the desktop shows it landing: a window of ours
    // that another program's window covers there is out of the user's
    // reach. Without a desktop to ask, the application's own order decides.
    if (const std::optional<DesktopStacking::Top> top = DesktopStacking::topAt(pressedAt, press.position())) {
        click.window = ordinaryWindowOf(top->window);
        click.otherWindow = top->otherWindow;
    } else {
        click.window = windowAt(at);
    }
    if (!click.otherWindow &&
        (!click.window || click.window == ownerOf(popup) || QApplication::activeModalWidget()))
        return;
    click.pressed.start();
    m_clickOutside = std::move(click);
}

void PopupOwnership::popupClosedByClick(const ClickOutside& click)
{
    // Another program's window: its own, keys and all, as the click would
    // have made it had no pop-up of ours held the pointer.
    if (click.otherWindow) {
        DesktopStacking::activate(click.otherWindow, click.timestamp);
        return;
    }
    QWidget* window = click.window;
    if (!window || !window->isVisible())
        return;
    window->raise();
    window->activateWindow();
    emit windowChosen(window);
    // Played again on the window's content only: a click on its frame has
    // done its work once the window is active.
    QWindow* handle = window->windowHandle();
    if (!handle || !window->geometry().contains(click.globalPosition))
        return;
    const QPointF local = handle->mapFromGlobal(click.globalPosition);
    const QPointF global(click.globalPosition);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? click.button : Qt::NoButton;
        QCoreApplication::postEvent(
            handle, new QMouseEvent(type, local, local, global, click.button, held, click.modifiers));
    }
}

bool PopupOwnership::eventFilter(QObject* watched, QEvent* event)
{
    // Presses reach a window first, then the pop-up that holds the pointer.
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType() &&
        QApplication::activePopupWidget()) {
        pressedWhilePopupOpen(*static_cast<QWindow*>(watched), *static_cast<QMouseEvent*>(event));
        return false;
    }
    // The click is played again here alone: where Qt would replay it
    // itself, the pop-ups it closes are told not to.
    if (event->type() == QEvent::MouseButtonPress && m_clickOutside && watched->isWidgetType()) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (isPopup(widget) && widget->isVisible())
                widget->setAttribute(Qt::WA_NoMouseReplay);
        }
    }
    // The last pop-up to close (a menu goes after its submenu) ends the
    // pop-ups' hold on the pointer.
    if (event->type() == QEvent::Hide && m_clickOutside && watched->isWidgetType() &&
        isPopup(static_cast<QWidget*>(watched)) && !QApplication::activePopupWidget()) {
        const ClickOutside click = *std::exchange(m_clickOutside, std::nullopt);
        if (click.pressed.elapsed() < closingClickMs)
            popupClosedByClick(click);
        return false;
    }
    // Keys reach the window the desktop sent them to before Qt hands them
    // to an open pop-up: a key typed in another window is the user's word
    // that the pop-up's window is left, even where no activation was told.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && QApplication::activePopupWidget()) {
        if (QWidget* typedIn = ordinaryWindowOf(static_cast<QWindow*>(watched))) {
            closeAllBut(typedIn);
        }
    }
    return false;
}

} // namespace tarno
