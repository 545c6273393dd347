#include "Shell/DesktopStacking.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

namespace tarno {

namespace {

// A window manager nests a program's window a level or two inside its
// frame; a deeper tree is no frame, and is not searched further.
constexpr int deepestFrame = 4;
// Windows looked at inside a frame before the search gives up.
constexpr int frameWindowsSearched = 64;

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

ReplyPtr<xcb_query_tree_reply_t> tree(xcb_connection_t* c, xcb_window_t window)
{
    return ReplyPtr<xcb_query_tree_reply_t>(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
}

// The child of the root that holds `window`: its window manager's frame,
// or the window itself where nothing reparented it. 0 when the window is
// gone.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window)
{
    for (int depth = 0; depth <= deepestFrame; ++depth) {
        const ReplyPtr<xcb_query_tree_reply_t> reply = tree(c, window);
        if (!reply)
            return 0;
        if (reply->parent == reply->root || reply->parent == XCB_WINDOW_NONE)
            return window;
        window = reply->parent;
    }
    return 0;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool hasProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

// The program's own window inside `frame`: the one its window manager
// marked with WM_STATE; `frame` itself where none is (no window manager).
xcb_window_t clientIn(xcb_connection_t* c, xcb_window_t frame)
{
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    if (wmState == XCB_ATOM_NONE)
        return frame;
    std::deque<std::pair<xcb_window_t, int>> waiting{{frame, 0}};
    for (int searched = 0; !waiting.empty() && searched < frameWindowsSearched; ++searched) {
        const auto [window, depth] = waiting.front();
        waiting.pop_front();
        if (hasProperty(c, window, wmState))
            return window;
        if (depth == deepestFrame)
            continue;
        if (const ReplyPtr<xcb_query_tree_reply_t> reply = tree(c, window)) {
            const xcb_window_t* children = xcb_query_tree_children(reply.get());
            for (int i = 0; i < xcb_query_tree_children_length(reply.get()); ++i)
                waiting.emplace_back(children[i], depth + 1);
        }
    }
    return frame;
}

} // namespace

bool DesktopStacking::available()
{
    return connection() != nullptr;
}

std::optional<DesktopStacking::Top> DesktopStacking::topAt(const QWindow& reference, const QPointF& position)
{
    xcb_connection_t* c = connection();
    if (!c || !reference.handle())
        return std::nullopt;
    const auto source = xcb_window_t(reference.winId());
    const ReplyPtr<xcb_query_tree_reply_t> sourceTree = tree(c, source);
    if (!sourceTree)
        return std::nullopt;
    const xcb_window_t root = sourceTree->root;
    // The server counts device pixels.
    const QPointF device = position * reference.devicePixelRatio();
    const ReplyPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, source, root, std::int16_t(qRound(device.x())),
                                  std::int16_t(qRound(device.y()))),
        nullptr));
    if (!at)
        return std::nullopt;
    // The root's child on top at the point: a frame, or a window nothing
    // reparented. None is the bare desktop.
    const xcb_window_t top = at->child;
    Top found;
    if (top == XCB_WINDOW_NONE)
        return found;
    for (QWindow* window : QGuiApplication::allWindows()) {
        // A window without a platform window of its own is on no screen,
        // and asking for its id would make one.
        if (window->handle() && window->isVisible() && topLevelOf(c, xcb_window_t(window->winId())) == top) {
            found.window = window;
            return found;
        }
    }
    found.otherWindow = clientIn(c, top);
    return found;
}

bool DesktopStacking::takeKeyboard(const QWindow& window)
{
    xcb_connection_t* c = connection();
    if (!c || !window.handle() || !window.isExposed())
        return false;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window.winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
    return true;
}

void DesktopStacking::activate(std::uint32_t otherWindow, std::uint32_t timestamp)
{
    xcb_connection_t* c = connection();
    if (!c || otherWindow == 0)
        return;
    const ReplyPtr<xcb_query_tree_reply_t> otherTree = tree(c, otherWindow);
    const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    if (!otherTree || activeWindow == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = otherWindow;
    message.type = activeWindow;
    // Said as the user's own doing, as a pager says it: the click was the
    // user's, and a window manager may refuse a program that asks for
    // another's window on its own account.
    message.data.data32[0] = 2;
    message.data.data32[1] = timestamp;
    xcb_send_event(c, 0, otherTree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

} // namespace tarno
