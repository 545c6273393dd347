#include "Shell/PopupOwnership.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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

bool PopupOwnership::eventFilter(QObject* watched, QEvent* event)
{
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
