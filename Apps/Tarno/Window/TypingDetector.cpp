/*
 * Turns the key presses of one watched window into the isTyping flag of an EditorState. The event
 * filter hands each press to keyPressed, which stamps the key clock, puts off Escape in focus
 * mode, and for a key that counts raises the flag and restarts a single-shot timer. The flag falls
 * when that timer runs out or when hoverReset is called.
 */
#include "Window/TypingDetector.h"

#include <limits>

#include "Window/EditorState.h"

#include <QKeyEvent>
#include <QWindow>

namespace tarno {

TypingDetector::TypingDetector(EditorState& state, QObject* parent) : QObject(parent), m_state(state)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(typingPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &TypingDetector::pauseElapsed);
}

TypingDetector::~TypingDetector()
{
    detach();
}

void TypingDetector::attach(QWindow* window)
{
    if (m_window == window)
        return;
    // The QPointer is null once the old window is destroyed, so its filter is removed only while
    // it lives.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool TypingDetector::countsAsTyping(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
        return true;
    // These carry text on some keyboards and platforms (Delete as U+007F),
    // but never write.
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    default:
        break;
    }
    if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35)
        return false;
    // Shift is not listed, so Shift+A still counts, while Ctrl+C does not even where it carries a
    // control character.
    constexpr Qt::KeyboardModifiers chords =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;
    return !event.text().isEmpty() && !(event.modifiers() & chords);
}

void TypingDetector::hoverReset()
{
    if (!m_state.isTyping())
        return;
    m_pause.stop();
    m_state.setIsTyping(false);
}

void TypingDetector::pauseElapsed()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The single-shot timer is inactive once it fires, so an active one means a key came
            // in before this turn.
            if (!m_pause.isActive())
                m_state.setIsTyping(false);
        },
        Qt::QueuedConnection);
}

bool TypingDetector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress)
        keyPressed(static_cast<const QKeyEvent&>(*event));
    return false;
}

qint64 TypingDetector::sinceLastKey() const
{
    return m_lastKey.isValid() ? m_lastKey.elapsed() : std::numeric_limits<qint64>::max();
}

void TypingDetector::keyPressed(const QKeyEvent& event)
{
    m_lastKey.start();
    if (event.key() == Qt::Key_Escape && m_state.focusMode()) {
        // Leaving focus mode resizes the window: never inside key dispatch.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because focus mode may have ended since the key, for instance
                // through an earlier queued Escape.
                if (m_leaveFocusMode && m_state.focusMode())
                    m_leaveFocusMode();
            },
            Qt::QueuedConnection);
        return;
    }
    if (!countsAsTyping(event))
        return;
    m_state.setIsTyping(true);
    // Restarts a running pause: keys at 0 and 1000 ms end it at 2500 ms.
    m_pause.start();
}

} // namespace tarno
