#pragma once

// The end of the user's session, as the desktop announces it: the session
// manager asking every program to keep its data, then SIGTERM (what a
// logout or shutdown sends) or SIGHUP (the session or terminal gone). Left
// to themselves the signals end the process at once, and everything typed
// since the last autosave with it; here each becomes a Qt signal on the
// main thread, where the documents can still be written.
//
// The main thread may be deep in one long step when the signal comes (a
// huge paste, say) and not return to its event loop for minutes; whoever
// sent the signal will not wait that long. So a thread of its own gives the
// orderly end a few seconds; when the process is still there after them, it
// lets the writes already under way finish, for a moment more, and then ends
// the process by the signal's own default action. It never touches the
// documents: their texts belong to the main thread.
//
// One instance at a time owns the process's handlers for the two signals;
// they go back to the defaults when it is destroyed, which also calls off
// the deadline.

#include <QObject>

#include <chrono>
#include <functional>
#include <thread>

class QSessionManager;
class QSocketNotifier;

namespace tarno {

class SessionEnd : public QObject
{
    Q_OBJECT

public:
    struct Deadline
    {
        // From the signal to the end of the orderly path.
        std::chrono::milliseconds orderly{8000};
        // Then, at most, for the writes under way.
        std::chrono::milliseconds writes{1500};
        // Whether a file is being written; called on the deadline's thread.
        std::function<bool()> writesUnderWay;
        // Ends the process for `signal`; the signal's default action when
        // empty.
        std::function<void(int signal)> endProcess;
    };

    explicit SessionEnd(Deadline deadline, QObject* parent = nullptr);
    ~SessionEnd() override;

signals:
    // The process is asked to end: keep everything now, then leave.
    void endRequested();
    // The session manager asks for the documents to be kept; the session may
    // still go on (the user can cancel a logout), so nothing closes.
    void keepRequested();

private:
    void readSignals();
    // The deadline's thread.
    void watchDeadline();

    QSocketNotifier* m_notifier = nullptr;
    Deadline m_deadline;
    // Stops the deadline's thread.
    int m_stop = -1;
    std::thread m_deadlineThread;
};

} // namespace tarno
