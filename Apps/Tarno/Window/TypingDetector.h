#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QWindow>

#include <functional>

class QKeyEvent;

namespace tarno {

class EditorState;

// Tells when the user is typing in one editor window: a filter on that
// window's own QWindow, so each key is seen once and only by the window it
// was typed in. A key that counts sets isTyping for the pause that follows
// it; Escape in focus mode asks, on the next main-loop turn, to leave focus
// mode. No key is ever consumed.
class TypingDetector : public QObject
{
    Q_OBJECT
public:
    // How long typing lasts after the last key that counts.
    static constexpr int typingPauseMs = 1500;

    explicit TypingDetector(EditorState& state, QObject* parent = nullptr);
    ~TypingDetector() override;

    // Called on the turn after an Escape in focus mode.
    void setLeaveFocusMode(std::function<void()> leave) { m_leaveFocusMode = std::move(leave); }

    // Watches `window` (replacing the one watched before); null stops.
    void attach(QWindow* window);
    void detach() { attach(nullptr); }
    QWindow* window() const { return m_window; }

    // Return, Enter, Tab, Backtab and Backspace with any modifiers; other
    // keys that carry text without Ctrl, Alt, Meta or the keypad; never the
    // editing, cursor, page or function keys, whatever text they carry.
    static bool countsAsTyping(const QKeyEvent& event);

    // The pointer came over the chrome: typing ends now.
    void hoverReset();
    // What the pause timer does when it runs out: typing ends on the next
    // main-loop turn, unless a new key restarted the pause meanwhile.
    void pauseElapsed();
    QTimer& pauseTimer() { return m_pause; }
    // Milliseconds since the last key pressed in the window, any key;
    // a very large number before the first.
    qint64 sinceLastKey() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyPressed(const QKeyEvent& event);

    EditorState& m_state;
    QPointer<QWindow> m_window;
    QTimer m_pause;
    QElapsedTimer m_lastKey;
    std::function<void()> m_leaveFocusMode;
};

} // namespace tarno
