#pragma once

// Keys typed while a new window comes up belong to it. The desktop gives a
// new window the keyboard only once it has mapped and activated it, a few
// hundred milliseconds later on a busy desktop; until then the keys reach
// the window that asked for it, and the first words of the new document
// would land in the old one. An application-wide filter hands them on: to
// the new window until the desktop activates it, or to the window an open
// will bring, once it is there.
//
// A window may show before what it shows is there (a document whose file is
// still being read): the keys typed into it wait, and go to its content once
// that has come. Escape typed into it while it asks a question answers the
// question.
//
// A dialog's button chosen by its key (Alt and a letter) is clicked a moment
// later, once it has been shown pressed; the keys typed meanwhile reach the
// dialog, which does nothing with them. They wait for the click and go to
// the window that has the keyboard once the dialog has closed.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QEvent;
class QKeyEvent;
class QWidget;
class QWindow;

namespace tarno {

class KeyHandover : public QObject
{
    Q_OBJECT

public:
    // How long keys follow a window the desktop has not activated yet, and
    // how long new keys wait for a window that is being opened.
    static constexpr int limitMs = 2000;

    explicit KeyHandover(QObject* parent = nullptr);
    ~KeyHandover() override;

    // A window is being opened: keys typed meanwhile wait for it.
    void expect();
    // The open expected ended; the window it made, if any, is handed the
    // keys next. When none came (the file could not be read) and no other
    // is awaited, the keys that waited go where they were typed.
    void expectationEnded(bool windowCame);
    // `window` was made or brought to the front by a command: the keys that
    // wait go to it, and so do those typed before the desktop activates it.
    void handTo(QWidget* window);
    // Closes `window` once the keys have gone over, to a window that came
    // up or one that an open brings: a window that closed at once would
    // leave the desktop with no window of Tarno to send them to, and they
    // would be lost.
    void closeOnceHandedOver(QWidget* window);
    // `window` shows while its content is still coming: keys typed into it
    // wait for contentCame(). They are dropped with the window.
    void holdKeysFor(QWidget* window);
    // The content of `window` is there and has the keyboard focus: the keys
    // that waited go to it, in the order typed.
    void contentCame(QWidget* window);
    // What the keys held for `window` type into an empty text: the
    // characters typed, Backspace taking back the last one, Return starting
    // a new paragraph ("\n"). Keys that move the caret or give a command
    // type nothing. Empty when no key waits for the window.
    QString typedText(const QWidget* window) const;
    // Keys wait for a window that is being opened.
    bool waiting() const;
    // The window the keys follow until the desktop activates it; null when
    // they follow none.
    QWidget* followedWindow() const { return following() ? m_target.data() : nullptr; }
    // The window a key typed now belongs to: the one the keys follow, else
    // the one with the keyboard, else the application's front window; null
    // when no window of the application is shown.
    QWindow* windowTakingKeys() const;

signals:
    // A key typed into `window` waits for its content (holdKeysFor).
    void keyHeld(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    // Holds `event`, typed at `watched`, for a window whose content is still
    // coming, or hands Escape to the question the window asks; false when
    // `watched` is no such window.
    bool holdForContent(QObject* watched, const QEvent& event);
    bool following() const;
    void endFollowing();
    // Keys go over to a window that comes up, or to one an open brings.
    bool handingOver() const { return following() || m_expected > 0; }
    void closeHandedOver();
    // Holds `key`, typed at `watched`, while a dialog's button is being
    // clicked; false when no click is under way.
    bool holdForAnswer(QObject* watched, const QKeyEvent& key);
    // The click is done: the held keys go to the window that takes the keys
    // now when it closed the dialog, and back to the dialog when it stayed.
    void settleAnswer();

    QPointer<QWidget> m_target;
    QTimer m_followLimit;
    std::vector<QPointer<QWidget>> m_closing;
    int m_expected = 0;
    QTimer m_waitLimit;
    std::vector<Held> m_held;
    // Windows whose content is still coming, and the keys typed into them.
    struct Waiting
    {
        QPointer<QWidget> window;
        std::vector<std::unique_ptr<QEvent>> keys;
    };
    std::vector<Waiting> m_waitingWindows;
    // The dialog whose button is being clicked, and the keys typed since.
    QPointer<QWidget> m_answering;
    std::vector<Held> m_answerKeys;
    // Keys whose press is held: their release goes with it.
    std::vector<int> m_heldPresses;
    QTimer m_answerLimit;
};

} // namespace tarno
