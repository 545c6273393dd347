#pragma once

// Another program's window on the X display the test runs on, for tests that
// start with rerunOnX11(): a plain top-level window made on a connection of
// its own, as a terminal or xev would be, which the window manager frames
// and focuses like any other. It counts the keys the X server gives it. And
// xdotool, which moves the real pointer and types on the real keyboard, so
// that clicks and keys go where the X server and the window manager send
// them.

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tarno::test {

// Runs xdotool with `arguments` while the application's events go on (the
// pointer and the keys reach the application while it runs), and puts what
// it printed into `output` when given; false when it failed.
inline bool xdotool(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted())
        return false;
    if (!QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000))
        return false;
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    if (output)
        *output = tool.readAllStandardOutput();
    return true;
}

class OtherProgram
{
public:
    explicit OtherProgram(const QRect& geometry) : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root,
                          std::int16_t(geometry.x()), std::int16_t(geometry.y()),
                          std::uint16_t(geometry.width()), std::uint16_t(geometry.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char name[] = "Another program";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, sizeof name - 1, name);
        // Placed where the user put it (USPosition, USSize), and taking
        // the keyboard when the window manager gives it (input hint).
        std::uint32_t sizeHints[18] = {1 | 2, std::uint32_t(geometry.x()), std::uint32_t(geometry.y()),
                                       std::uint32_t(geometry.width()), std::uint32_t(geometry.height())};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        const std::uint32_t wmHints[9] = {1, 1};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_HINTS,
                            XCB_ATOM_WM_HINTS, 32, 9, wmHints);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherProgram()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Brings the window to the front and gives it the keyboard, as the
    // user would through the window manager.
    bool activate() const { return xdotool({QStringLiteral("windowactivate"), QString::number(m_window)}); }

    // Whether the X server sends the keyboard's keys to this window now.
    bool hasKeyboard() const
    {
        auto* reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const bool focused = reply && reply->focus == m_window;
        std::free(reply);
        return focused;
    }

    // The key presses received so far.
    int keysReceived()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & ~0x80) == XCB_KEY_PRESS)
                ++m_keys;
            std::free(event);
        }
        return m_keys;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    int m_keys = 0;
};

// Clicks the real pointer at `at`, in screen coordinates.
inline bool clickAt(const QPoint& at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// Types `text` on the real keyboard, into whichever window the X server
// sends the keys to.
inline bool typeOnKeyboard(const QString& text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

} // namespace tarno::test
