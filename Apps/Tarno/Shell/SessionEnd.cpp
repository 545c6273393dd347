#include "Shell/SessionEnd.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace tarno {
namespace {

constexpr std::array endingSignals{SIGTERM, SIGHUP};
// The deadline thread's priority, where it may be raised, and how far the
// end's own work stays behind it.
constexpr int deadlineNice = -15;
constexpr int endsWorkBehindDeadline = 5;
using Clock = SessionEnd::Clock;

// When the first ending signal came, in nanoseconds of the monotonic clock
// (steady_clock's own); 0 before. Written by the handler, which may only
// use what is safe in a signal handler.
std::atomic<std::int64_t> signalTime{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// The last resort: a timer of the system's that kills the process when the
// orderly end and the deadline's own are both done, should neither thread
// get to end it (a machine that gives the process no time). The handler
// starts it, so it runs whatever the process's threads are doing. None
// while `hardStopTimer` is null.
std::atomic<timer_t> hardStopTimer{nullptr};
std::atomic<std::int64_t> hardStopAfter{0}; // nanoseconds after the signal
static_assert(std::atomic<timer_t>::is_always_lock_free);

Clock::time_point timeOfSignal()
{
    return Clock::time_point(std::chrono::nanoseconds(signalTime.load()));
}

std::array<int, 2> nonBlockingPair()
{
    std::array<int, 2> pair{-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()) == 0) {
        for (const int socket : pair)
            fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    }
    return pair;
}

// The handler may do almost nothing: it writes the signal's number into a
// socket that the main thread watches, and into one the deadline's thread
// waits on. Made once, kept for the process.
std::array<int, 2>& signalSockets()
{
    static std::array<int, 2> sockets = nonBlockingPair();
    return sockets;
}

std::array<int, 2>& deadlineSockets()
{
    static std::array<int, 2> sockets = nonBlockingPair();
    return sockets;
}

extern "C" void noteEndingSignal(int number)
{
    const int saved = errno;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t none = 0;
    if (signalTime.compare_exchange_strong(none, std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec)) {
        if (const timer_t timer = hardStopTimer.load()) {
            const std::int64_t after = hardStopAfter.load();
            itimerspec due{};
            due.it_value.tv_sec = time_t(after / 1'000'000'000);
            due.it_value.tv_nsec = long(after % 1'000'000'000);
            ::timer_settime(timer, 0, &due, nullptr);
        }
    }
    const char byte = char(number);
    // A full socket already holds a request nobody has read yet.
    [[maybe_unused]] ssize_t written = ::write(signalSockets()[0], &byte, 1);
    written = ::write(deadlineSockets()[0], &byte, 1);
    errno = saved;
}

void setHandlers(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : endingSignals)
        sigaction(number, &action, nullptr);
}

void endBySignal(int number)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    // Raised on this thread, the default action ends the whole process
    // before raise() returns; the deadline's thread blocks the signal, so it
    // is let through first.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

// Once the end has come, its own work (the snapshots on the main thread,
// the copies' and saves' writers) competes with whatever else the machine
// runs, and loses to a few busy programs on a starved one. Every thread is
// raised above them, behind this one, where the system lets a program ask
// for that; threads started later inherit it from those that start them.
void raiseTheEndsWork()
{
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    const int raised = own + endsWorkBehindDeadline;
    if (errno != 0 || raised >= 0)
        return;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return;
    while (const dirent* task = ::readdir(tasks)) {
        char* end = nullptr;
        const long id = std::strtol(task->d_name, &end, 10);
        if (end == task->d_name || *end != '\0' || id == ::gettid())
            continue;
        errno = 0;
        const int was = ::getpriority(PRIO_PROCESS, id_t(id));
        if (errno == 0 && was > raised)
            ::setpriority(PRIO_PROCESS, id_t(id), raised);
    }
    ::closedir(tasks);
}

void drain(int socket)
{
    char bytes[16];
    while (::read(socket, bytes, sizeof bytes) > 0) {
    }
}

std::int64_t nanoseconds(std::chrono::milliseconds time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
}

} // namespace

SessionEnd::SessionEnd(Deadline deadline, QObject* parent)
    : QObject(parent), m_deadline(std::move(deadline)), m_orderlyMs(m_deadline.orderly.count()),
      m_writesMs(m_deadline.writes.count())
{
    if (!m_deadline.endProcess) {
        m_deadline.endProcess = endBySignal;
        // Only a process that is to end by the signal ends by the timer.
        sigevent kill{};
        kill.sigev_notify = SIGEV_SIGNAL;
        kill.sigev_signo = SIGKILL;
        if (::timer_create(CLOCK_MONOTONIC, &kill, &m_hardStop) == 0) {
            hardStopAfter = nanoseconds(m_deadline.orderly + m_deadline.writes);
            hardStopTimer = m_hardStop;
        } else {
            m_hardStop = nullptr;
        }
    }
    // The deadline's own stop, since the next instance may come before this
    // one goes.
    m_stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (signalSockets()[1] >= 0 && deadlineSockets()[1] >= 0 && m_stop >= 0) {
        // A signal an earlier instance left unread is not this one's.
        drain(signalSockets()[1]);
        drain(deadlineSockets()[1]);
        signalTime = 0;
        m_deadlineThread = std::thread([this] { watchDeadline(); });
        pthread_setname_np(m_deadlineThread.native_handle(), "tarno-session");
        m_notifier = new QSocketNotifier(signalSockets()[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::readSignals);
        setHandlers(noteEndingSignal);
    }
#ifndef QT_NO_SESSIONMANAGER
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { emit keepRequested(); });
#endif
}

SessionEnd::~SessionEnd()
{
    if (m_notifier)
        setHandlers(SIG_DFL);
    if (m_hardStop) {
        timer_t mine = m_hardStop;
        hardStopTimer.compare_exchange_strong(mine, nullptr);
        ::timer_delete(m_hardStop);
    }
    if (m_deadlineThread.joinable()) {
        const std::uint64_t stop = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &stop, sizeof stop);
        m_deadlineThread.join();
    }
    if (m_stop >= 0)
        ::close(m_stop);
}

void SessionEnd::setTimes(std::chrono::milliseconds orderly, std::chrono::milliseconds writes)
{
    m_orderlyMs = orderly.count();
    m_writesMs = writes.count();
    if (m_hardStop)
        hardStopAfter = nanoseconds(orderly + writes);
}

void SessionEnd::watchOnly(std::function<void(int signal)> ended)
{
    m_deadline.endProcess = std::move(ended);
    m_deadline.endChildren = {};
    m_deadline.removeTemporaryFiles = {};
    if (m_hardStop) {
        timer_t mine = m_hardStop;
        hardStopTimer.compare_exchange_strong(mine, nullptr);
        ::timer_delete(m_hardStop);
        m_hardStop = nullptr;
    }
}

Clock::time_point SessionEnd::orderlyEnd() const
{
    return timeOfSignal() + std::chrono::milliseconds(m_orderlyMs.load());
}

void SessionEnd::finish()
{
    leaveNothingBehind(orderlyEnd() + std::chrono::milliseconds(m_writesMs.load()));
}

void SessionEnd::leaveNothingBehind(Clock::time_point writesDue)
{
    if (m_deadline.endChildren)
        m_deadline.endChildren();
    while (m_deadline.writesUnderWay && m_deadline.writesUnderWay() && Clock::now() < writesDue)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_deadline.removeTemporaryFiles)
        m_deadline.removeTemporaryFiles();
}

void SessionEnd::readSignals()
{
    bool received = false;
    char bytes[16];
    while (::read(signalSockets()[1], bytes, sizeof bytes) > 0)
        received = true;
    if (received)
        emit endRequested();
}

void SessionEnd::watchDeadline()
{
    // When the deadline comes the machine may be short of processor time,
    // and this thread's few steps must not wait behind the rest: it runs
    // ahead of the process's other threads where the system lets a program
    // ask for that (a process with the right to raise its priority). It
    // sleeps until then, and its steps are short.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), deadlineNice);
    // The handler runs on the other threads, so that this one's waits are
    // never cut short by it.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int number : endingSignals)
        sigaddset(&ending, number);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    const int socket = deadlineSockets()[1];
    int signal = 0;
    std::optional<Clock::time_point> due;
    for (;;) {
        int timeout = -1;
        if (due)
            timeout = int(std::max<Clock::rep>(
                0, std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count()));
        std::array<pollfd, 2> waiting{pollfd{socket, POLLIN, 0}, pollfd{m_stop, POLLIN, 0}};
        const int ready = ::poll(waiting.data(), waiting.size(), timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (waiting[1].revents & POLLIN)
            return;
        if (waiting[0].revents & POLLIN) {
            char bytes[16];
            const ssize_t count = ::read(socket, bytes, sizeof bytes);
            if (count > 0 && !due) {
                signal = bytes[0];
                due = orderlyEnd();
                raiseTheEndsWork();
            }
            continue;
        }
        if (due && Clock::now() >= *due)
            break;
    }
    // The orderly end is late. A file half written would be lost with the
    // process, or left beside the document as a stray temporary one.
    leaveNothingBehind(*due + std::chrono::milliseconds(m_writesMs.load()));
    m_deadline.endProcess(signal);
}

} // namespace tarno
