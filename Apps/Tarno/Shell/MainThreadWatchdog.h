#pragma once

// Notices when the main thread stops answering and lets the user wait, mail
// a report and quit, or force-quit. A thread of its own pings the main thread
// and, when a ping stays unanswered, shows an alert from a separate program,
// so that the alert works while every window of this process is frozen.
//
// The watchdog thread never touches widgets, the clipboard or QProcess, and
// ends the process only with _exit(): exit() would run destructors while the
// stuck main thread may hold their locks.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tarno {

class MainThreadWatchdog
{
public:
    // The answers of the alert program, by its exit code; NotShown when it
    // could not be started or did not exit normally.
    enum class AlertAnswer
    {
        Wait = 0,
        SendReport = 1,
        ForceQuit = 2,
        Dismissed = 3,
        NotShown
    };

    struct Hooks
    {
        // Runs the given work on the main thread, later.
        std::function<void(std::function<void()>)> post;
        // Shows the alert and waits for the answer.
        std::function<AlertAnswer()> alert;
        // Hands a mailto URL to the desktop; not awaited.
        std::function<void(const QString& url)> openMail;
        // Ends the process; never returns in the application.
        std::function<void(int status)> exitProcess;
    };

    struct Intervals
    {
        std::chrono::milliseconds ping{2000};
        std::chrono::milliseconds hangThreshold{5000};
        std::chrono::milliseconds quitDelay{1500};
    };

    // The application's watchdog, with the real hooks; never destroyed.
    static MainThreadWatchdog& shared();

    // Empty hooks are filled with the real ones.
    MainThreadWatchdog();
    MainThreadWatchdog(Hooks hooks, Intervals intervals);
    // Stops and joins the thread; only for instances other than shared().
    ~MainThreadWatchdog();
    MainThreadWatchdog(const MainThreadWatchdog&) = delete;
    MainThreadWatchdog& operator=(const MainThreadWatchdog&) = delete;

    // Starts the watch once; later calls do nothing. Main thread.
    void start();
    bool isRunning() const { return m_running.load(); }

    // The alert program beside the application's own executable.
    static QString alertProgramPath();
    // Runs `program` with "--parent" and this process's id, so that the
    // alert ends with this process, and maps its exit code to an answer.
    // The calling thread must live until the answer. When `recovered`
    // turns true meanwhile (the main thread answered after all), the alert
    // is taken down and the answer is Dismissed: its quit buttons must never
    // end a process that works again.
    static AlertAnswer runAlertProgram(const QString& program, const std::function<bool()>& recovered = {});
    // The ping the watchdog waits on was answered (true when none waits).
    bool pingAnswered() const;
    // Starts xdg-open with `url` in a session of its own; not awaited.
    static void handToMailHandler(const QString& url);

private:
    void watchLoop();
    void showHangRecovery();
    // Sleeps for `duration` unless the destructor asks to stop; false then.
    bool pause(std::chrono::milliseconds duration);

    Hooks m_hooks;
    Intervals m_intervals;
    std::atomic<bool> m_running{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
    std::thread m_thread;
    struct Ping;
    mutable std::mutex m_pingMutex;
    std::shared_ptr<Ping> m_ping;
};

// The eleven-line plain-text report of the moment of a hang. Safe on the
// watchdog thread: it reads only the process, the system and the caches
// that the main thread fills.
QString buildDiagnostic();

// Percent-encodes text for a mailto URL's query: every UTF-8 byte but
// A-Z a-z 0-9 - . _ ~ is escaped, and line breaks become %0D%0A, so that no
// character of the text can add a header or a recipient.
QString encodeMailComponent(const QString& text);
QString diagnosticMailUrl(const QString& report);

} // namespace tarno
