#include "Shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarno {

namespace {

// A live instance answers at once; these only bound a stuck one.
constexpr int connectTimeoutMs = 1000;
constexpr int replyTimeoutMs = 5000;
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

bool writeAll(int fd, const QByteArray& data, const QDeadlineTimer& deadline)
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
                return false;
        } else {
            return false;
        }
    }
    return true;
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
}

QString SingleInstance::defaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(QStringLiteral("tarno.socket"));
}

bool SingleInstance::handOver(const QStringList& files)
{
    const std::optional<sockaddr_un> address = addressOf(m_socketPath);
    if (!address)
        return false;
    const Descriptor socket(newSocket());
    if (socket.get() < 0)
        return false;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN && errno != EINTR)
            return false; // nobody listening, or a dead instance's socket
        if (!waitFor(socket.get(), POLLOUT, QDeadlineTimer(connectTimeoutMs)))
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    QJsonObject request;
    if (files.isEmpty())
        request.insert(QStringLiteral("reopen"), true);
    else
        request.insert(QStringLiteral("files"), QJsonArray::fromStringList(files));
    const QDeadlineTimer deadline(replyTimeoutMs);
    if (!writeAll(socket.get(), QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n', deadline))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() <= acknowledgement.size()) {
        char chunk[64];
        const ssize_t n = ::read(socket.get(), chunk, sizeof chunk);
        if (n > 0)
            reply.append(chunk, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket.get(), POLLIN, deadline))
                return false;
        } else
            return false;
    }
    return reply == acknowledgement;
}

bool SingleInstance::listen()
{
    if (m_listener >= 0)
        return true;
    const std::optional<sockaddr_un> address = addressOf(m_socketPath);
    if (!address)
        return false;
    Descriptor listener(newSocket());
    if (listener.get() < 0)
        return false;
    const auto bind = [&] {
        return ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    };
    if (!bind()) {
        // Nobody answered on it (handOver failed first): a dead instance's.
        if (errno != EADDRINUSE || !QFile::remove(m_socketPath) || !bind())
            return false;
    }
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
