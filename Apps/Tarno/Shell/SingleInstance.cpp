#include "Shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarno {

namespace {

// How often a launch looks again for an instance that is still starting:
// it holds the lock but does not listen yet.
constexpr int retryMs = 50;
// A request is a short list of paths; anything longer is not ours.
constexpr qsizetype maximumRequestBytes = 1 << 20;

const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

// A descriptor closed when its owner goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

std::optional<sockaddr_un> addressOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

int newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Waits until `fd` is ready for `events` or `deadline` has passed.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (result > 0)
            return (entry.revents & (events | POLLHUP)) != 0;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

enum class Written
{
    all,
    // The deadline passed with the peer not reading.
    late,
    // The peer is gone.
    refused
};

Written writeAll(int fd, const QByteArray& data, const QDeadlineTimer& deadline)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + written, size_t(data.size() - written), MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return Written::late;
        } else {
            return Written::refused;
        }
    }
    return Written::all;
}

QString lockPathOf(const QString& socketPath)
{
    return socketPath + QStringLiteral(".lock");
}

} // namespace

// One later launch's request, read as it comes without holding the event
// loop; it closes once answered, refused or gone.
class SingleInstance::Connection : public QObject
{
public:
    Connection(int fd, SingleInstance& owner)
        : QObject(&owner), m_fd(fd), m_owner(owner), m_notifier(fd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Connection::read);
    }

    void read()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd.get(), chunk, sizeof chunk);
            if (n > 0) {
                m_request.append(chunk, n);
                if (const qsizetype end = m_request.indexOf('\n'); end >= 0) {
                    finish(m_request.left(end + 1));
                    return;
                }
                if (m_request.size() > maximumRequestBytes) {
                    close();
                    return;
                }
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                close(); // gone before its request was whole
                return;
            }
        }
    }

private:
    void finish(const QByteArray& line)
    {
        // Three bytes into an empty socket buffer: they go at once.
        ::send(m_fd.get(), acknowledgement.constData(), size_t(acknowledgement.size()), MSG_NOSIGNAL);
        close();
        m_owner.answer(line);
    }

    void close()
    {
        m_notifier.setEnabled(false);
        deleteLater();
    }

    Descriptor m_fd;
    SingleInstance& m_owner;
    QSocketNotifier m_notifier;
    QByteArray m_request;
};

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_listener >= 0) {
        // The notifier goes before the descriptor it watches.
        delete m_listening;
        ::close(m_listener);
        // The next launch finds nobody here rather than a dead socket.
        QFile::remove(m_socketPath);
    }
    // Last: a launch that finds the lock free finds no socket either. The
    // lock file stays; removing it would let two launches lock two files.
    if (m_lock >= 0)
        ::close(m_lock);
}

QString SingleInstance::defaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(QStringLiteral("tarno.socket"));
}

SingleInstance::Role SingleInstance::settle(const QStringList& files, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        switch (handOver(files, deadline)) {
        case HandOver::taken:
            return Role::handedOver;
        case HandOver::noAnswer:
            return Role::unanswered;
        case HandOver::nobodyListening:
            break;
        }
        switch (claim()) {
        case Claim::taken:
            listen();
            return Role::running;
        case Claim::impossible:
            // No lock can be had here, so no instance can be found either:
            // this process runs on its own.
            return Role::running;
        case Claim::held:
            break;
        }
        // A live instance holds the lock but does not listen yet (it is
        // starting) or any more (it is ending): look again.
        if (deadline.hasExpired())
            return Role::unanswered;
        QThread::msleep(retryMs);
    }
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& files, int waitMs)
{
    return handOver(files, QDeadlineTimer(waitMs));
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& files, const QDeadlineTimer& deadline)
{
    const std::optional<sockaddr_un> address = addressOf(m_socketPath);
    if (!address)
        return HandOver::nobodyListening;
    Descriptor socket;
    for (;;) {
        socket.reset(newSocket());
        if (socket.get() < 0)
            return HandOver::nobodyListening;
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
            break;
        // A full backlog: the instance is alive but behind; try again.
        if (errno == EAGAIN && !deadline.hasExpired()) {
            QThread::msleep(retryMs);
            continue;
        }
        if (errno == EAGAIN)
            return HandOver::noAnswer;
        if (errno != EINPROGRESS && errno != EINTR)
            return HandOver::nobodyListening; // nobody there, or a dead instance's socket
        if (!waitFor(socket.get(), POLLOUT, deadline))
            return HandOver::noAnswer;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return HandOver::nobodyListening;
        break;
    }
    QJsonObject request;
    if (files.isEmpty())
        request.insert(QStringLiteral("reopen"), true);
    else
        request.insert(QStringLiteral("files"), QJsonArray::fromStringList(files));
    switch (writeAll(socket.get(), QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n', deadline)) {
    case Written::all:
        break;
    case Written::late:
        return HandOver::noAnswer;
    case Written::refused:
        return HandOver::nobodyListening;
    }
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() <= acknowledgement.size()) {
        char chunk[64];
        const ssize_t n = ::read(socket.get(), chunk, sizeof chunk);
        if (n > 0) {
            reply.append(chunk, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A busy instance answers once its event loop runs again.
            if (!waitFor(socket.get(), POLLIN, deadline))
                return HandOver::noAnswer;
        } else {
            break; // closed without an answer
        }
    }
    return reply == acknowledgement ? HandOver::taken : HandOver::nobodyListening;
}

bool SingleInstance::listen()
{
    if (m_listener >= 0)
        return true;
    if (claim() != Claim::taken)
        return false;
    const std::optional<sockaddr_un> address = addressOf(m_socketPath);
    if (!address)
        return false;
    Descriptor listener(newSocket());
    if (listener.get() < 0)
        return false;
    // Whatever socket is there belongs to an instance that died: the lock
    // is ours.
    QFile::remove(m_socketPath);
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return false;
    // Only this user may hand files over; the runtime folder is the user's
    // own already, this holds wherever the socket was asked to be.
    if (::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(listener.get(), SOMAXCONN) != 0) {
        QFile::remove(m_socketPath);
        return false;
    }
    m_listener = listener.release();
    m_listening = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lock >= 0)
        return Claim::taken;
    Descriptor lock(::open(QFile::encodeName(lockPathOf(m_socketPath)).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (lock.get() < 0)
        return Claim::impossible;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK || errno == EINTR ? Claim::held : Claim::impossible;
    m_lock = lock.release();
    return Claim::taken;
}

bool SingleInstance::isListening() const
{
    return m_listener >= 0;
}

void SingleInstance::accept()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // none waiting (or a connection that went meanwhile)
        }
        auto* connection = new Connection(fd, *this);
        connection->read();
    }
}

void SingleInstance::answer(const QByteArray& line)
{
    const QJsonObject request = QJsonDocument::fromJson(line).object();
    QStringList files;
    for (const QJsonValue& file : request.value(QStringLiteral("files")).toArray()) {
        if (file.isString() && QDir::isAbsolutePath(file.toString()))
            files.push_back(file.toString());
    }
    if (!files.isEmpty())
        emit filesReceived(files);
    else
        emit reopenRequested();
}

} // namespace tarno
