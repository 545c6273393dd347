#include "Shell/LateKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <utility>

namespace tarno {

namespace {

bool isWindowOfThisApplication(xcb_window_t id)
{
    // A window without a platform window of its own has no id to compare,
    // and asking for one would make it.
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [id](const QWindow* window) { return window->handle() && window->winId() == id; });
}

} // namespace

LateKeys::LateKeys(std::function<QWindow*()> windowTakingKeys, QObject* parent)
    : QObject(parent), m_windowTakingKeys(std::move(windowTakingKeys))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

LateKeys::~LateKeys()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool LateKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Only X names windows this way; other platforms pass.
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event another client sent.
    const auto kind = event->response_type & ~0x80;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    // Presses and releases share one layout.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (isWindowOfThisApplication(key->event))
        return false;
    QWindow* window = m_windowTakingKeys ? m_windowTakingKeys() : nullptr;
    if (window && window->handle())
        key->event = xcb_window_t(window->winId());
    return false;
}

} // namespace tarno
