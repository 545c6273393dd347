#include "Shell/SessionEnd.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarno {
namespace {

constexpr std::array endingSignals{SIGTERM, SIGHUP};

// The handler may do almost nothing: it writes the signal's number into a
// socket that the main thread watches. Made once, kept for the process.
std::array<int, 2>& signalSockets()
{
    static std::array<int, 2> sockets = [] {
        std::array<int, 2> pair{-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()) == 0) {
            for (const int socket : pair)
                fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
        }
        return pair;
    }();
    return sockets;
}

extern "C" void noteEndingSignal(int number)
{
    const int saved = errno;
    const char byte = char(number);
    // A full socket already holds a request nobody has read yet.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets()[0], &byte, 1);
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

} // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    if (signalSockets()[1] >= 0) {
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

} // namespace tarno
