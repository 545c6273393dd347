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
// ends what the process started that would outlive it, lets the writes
// already under way finish, for a moment more, removes the temporary files
// and ends the process by the signal's own default action. It never touches the documents: their texts belong
// to the main thread. Both paths together end the process within orderly + writes of the signal, whatever the
// main thread is doing; should the machine give neither thread the time to, a timer of the system's, started
// by the signal's handler, kills the process then. The recovery copies
// written ahead, and the owner locks of the temporary files, leave the next
// launch what it needs.
//
// One instance at a time owns the process's handlers for the two signals;
// they go back to the defaults when it is destroyed, which also calls off
// the deadline.

#include <QObject>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

class QSessionManager;
class QSocketNotifier;

namespace tarno {

class SessionEnd : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    struct Deadline
    {
        // From the signal to the end of the orderly path.
        std::chrono::milliseconds orderly{6500};
        // Then, at most, for the writes under way. The process is gone 8.5
        // seconds after the signal: the second left is for the system to
        // take it down, which on a machine that gives it 2 % of a processor
        // takes most of that second.
        std::chrono::milliseconds writes{1000};
        // Whether a file is being written; called on the deadline's thread.
        std::function<bool()> writesUnderWay;
        // Ends the processes this one started that would outlive it; called
        // on whatever thread ends the process, before the writes are waited
        // for.
        std::function<void()> endChildren;
        // Removes the temporary files still there; called last.
        std::function<void()> removeTemporaryFiles;
        // Ends the process for `signal`; the signal's default action when
        // empty.
        std::function<void(int signal)> endProcess;
    };

    explicit SessionEnd(Deadline deadline, QObject* parent = nullptr);
    ~SessionEnd() override;

    // Changes the two times of the deadline; any thread, before the
    // signal. For tests, whose process a loaded machine must not end.
    void setTimes(std::chrono::milliseconds orderly, std::chrono::milliseconds writes);
    // For tests, which see the deadline come and go on: when it comes,
    // `ended` is called in place of the steps that end the process (nothing
    // is stopped or removed, and the system's timer is not used). Before the
    // signal.
    void watchOnly(std::function<void(int signal)> ended);
    // When the orderly end must be done: `orderly` after the signal came.
    // Meaningful once endRequested() was emitted.
    Clock::time_point orderlyEnd() const;
    // The orderly end is done: ends the children, waits for the writes
    // under way until `writes` after orderlyEnd(), and removes the
    // temporary files, as the deadline would; the caller then ends the
    // process.
    void finish();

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
    // The steps before the process ends, on either path.
    void leaveNothingBehind(Clock::time_point writesDue);

    QSocketNotifier* m_notifier = nullptr;
    Deadline m_deadline;
    // The deadline's times in milliseconds, read by both threads.
    std::atomic<std::chrono::milliseconds::rep> m_orderlyMs;
    std::atomic<std::chrono::milliseconds::rep> m_writesMs;
    // Stops the deadline's thread.
    int m_stop = -1;
    std::thread m_deadlineThread;
    // Kills the process once the orderly end and the writes have had their
    // time, should neither path have ended it; none when endProcess is the
    // caller's own.
    timer_t m_hardStop = nullptr;
};

} // namespace tarno
