#include "Shell/KeyHandover.h"

#include "Commands/WindowOrder.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tarno {

namespace {

// The dialog whose platform window is `window`; null for any other window.
QWidget* dialogOf(const QWindow* window)
{
    // Asked of every key typed: the window's own type spares the search.
    if (window->type() != Qt::Dialog && window->type() != Qt::Sheet)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

// The button of `dialog` shown pressed until its click comes. Push buttons
// only: a dialog may keep a tool button down to show a mode it is in.
QPushButton* buttonBeingClicked(const QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isDown() && button->isVisible())
            return button;
    }
    return nullptr;
}

// The question a window shows over itself (a dialog of its own, on
// screen); null for none.
QDialog* questionOver(const QWidget* window)
{
    QDialog* shown = nullptr;
    for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible())
            shown = dialog;
    }
    return shown;
}

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_Super_L ||
           key == Qt::Key_Super_R;
}

} // namespace

KeyHandover::KeyHandover(QObject* parent) : QObject(parent)
{
    m_followLimit.setSingleShot(true);
    m_followLimit.setInterval(limitMs);
    connect(&m_followLimit, &QTimer::timeout, this, &KeyHandover::endFollowing);
    m_waitLimit.setSingleShot(true);
    m_waitLimit.setInterval(limitMs);
    // A click that never comes (the pointer let go off the button) leaves
    // the keys to the dialog.
    m_answerLimit.setSingleShot(true);
    m_answerLimit.setInterval(limitMs);
    connect(&m_answerLimit, &QTimer::timeout, this, &KeyHandover::settleAnswer);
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

void KeyHandover::holdKeysFor(QWidget* window)
{
    if (window)
        m_waitingWindows.push_back(Waiting{window, {}});
}

void KeyHandover::contentCame(QWidget* window)
{
    const auto waiting = std::find_if(m_waitingWindows.begin(), m_waitingWindows.end(),
                                      [window](const Waiting& each) { return each.window == window; });
    if (waiting == m_waitingWindows.end())
        return;
    const std::vector<std::unique_ptr<QEvent>> keys = std::move(waiting->keys);
    m_waitingWindows.erase(waiting);
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    for (const std::unique_ptr<QEvent>& key : keys)
        QCoreApplication::sendEvent(handle, key.get());
}

QString KeyHandover::typedText(const QWidget* window) const
{
    const auto waiting = std::find_if(m_waitingWindows.begin(), m_waitingWindows.end(),
                                      [window](const Waiting& each) { return each.window == window; });
    if (!window || waiting == m_waitingWindows.end())
        return {};
    QString text;
    for (const std::unique_ptr<QEvent>& event : waiting->keys) {
        if (event->type() != QEvent::KeyPress)
            continue;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Backspace) {
            text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
        } else if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            text += u'\n';
        } else if (!(key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            for (const QChar character : key.text()) {
                if (character.isPrint() || character == u'\t')
                    text += character;
            }
        }
    }
    return text;
}

bool KeyHandover::holdForContent(QObject* watched, const QEvent& event)
{
    // Windows closed meanwhile take their keys with them.
    m_waitingWindows.erase(std::remove_if(m_waitingWindows.begin(), m_waitingWindows.end(),
                                          [](const Waiting& each) { return !each.window; }),
                           m_waitingWindows.end());
    for (Waiting& waiting : m_waitingWindows) {
        if (waiting.window->windowHandle() != watched)
            continue;
        // Escape typed before the desktop has moved the keyboard to the
        // question over the window answers the question, as Cancel; it
        // never waits for the document.
        if (static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape) {
            if (QDialog* question = questionOver(waiting.window)) {
                const std::unique_ptr<QEvent> key(event.clone());
                QCoreApplication::sendEvent(question, key.get());
                return true;
            }
        }
        waiting.keys.emplace_back(event.clone());
        emit keyHeld(waiting.window);
        return true;
    }
    return false;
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

bool KeyHandover::holdForAnswer(QObject* watched, const QKeyEvent& key)
{
    if (key.type() == QEvent::KeyRelease) {
        const auto press = std::find(m_heldPresses.begin(), m_heldPresses.end(), key.key());
        if (press == m_heldPresses.end())
            return false;
        m_heldPresses.erase(press);
    } else {
        // Modifiers go where they were typed, and so do the repeats of a
        // key held down on the button (Space).
        if (key.isAutoRepeat() || isModifier(key.key()))
            return false;
        if (!m_answering) {
            QWidget* dialog = dialogOf(static_cast<const QWindow*>(watched));
            QPushButton* button = dialog ? buttonBeingClicked(dialog) : nullptr;
            if (!button)
                return false;
            m_answering = dialog;
            // Settled once the click's work is done, the dialog closed or not.
            connect(button, &QAbstractButton::released, this, &KeyHandover::settleAnswer,
                    Qt::QueuedConnection);
            connect(dialog, &QObject::destroyed, this, &KeyHandover::settleAnswer, Qt::QueuedConnection);
            m_answerLimit.start();
        }
        m_heldPresses.push_back(key.key());
    }
    m_answerKeys.push_back(Held{watched, std::unique_ptr<QEvent>(key.clone())});
    return true;
}

void KeyHandover::settleAnswer()
{
    QWidget* dialog = m_answering;
    if (m_answerKeys.empty() ||
        (dialog && dialog->isVisible() && buttonBeingClicked(dialog) && m_answerLimit.isActive()))
        return;
    if (dialog) {
        disconnect(dialog, nullptr, this, nullptr);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            disconnect(button, nullptr, this, nullptr);
    }
    m_answering = nullptr;
    m_answerLimit.stop();
    m_heldPresses.clear();
    std::vector<Held> keys = std::exchange(m_answerKeys, {});
    if (dialog && dialog->isVisible()) {
        // The click left the dialog up: the keys are its own, as typed.
        for (Held& key : keys) {
            if (key.receiver)
                QCoreApplication::sendEvent(key.receiver, key.event.get());
        }
        return;
    }
    for (Held& key : keys) {
        // A window that an open brings takes them once it is there.
        if (waiting()) {
            m_held.push_back(std::move(key));
            continue;
        }
        if (QWindow* window = windowTakingKeys())
            QCoreApplication::sendEvent(window, key.event.get());
    }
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
    if (holdForAnswer(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    // Before the keys that follow a window are sent on: they come back here,
    // typed at it.
    if (!m_waitingWindows.empty() && holdForContent(watched, *event))
        return true;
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
