#pragma once

// One running Tarno per user. The running process holds a lock file beside
// its socket for as long as it lives and listens on the socket; a later
// launch connects, hands over its files (or, with none, asks the running one
// to reopen) and exits. A launch takes over only when nobody holds the lock:
// the kernel drops the lock of a process that died, so a process that is
// merely slow to answer is waited for, never replaced.
//
// Plain Unix sockets rather than Qt's network module: that module and the
// libraries it brings cost every launch more memory and loading time than
// the whole of this handshake.

#include <QObject>
#include <QString>
#include <QStringList>

class QDeadlineTimer;
class QSocketNotifier;

namespace tarno {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class HandOver
    {
        // The running instance confirmed it took the request.
        taken,
        // Nobody listens on the socket (none there, or a dead instance's).
        nobodyListening,
        // The running instance took the connection but did not answer in time.
        noAnswer
    };

    enum class Role
    {
        // Another instance took the request: this launch is done.
        handedOver,
        // This process is the running instance (listening when it could make
        // its socket; running on its own otherwise).
        running,
        // Another instance is alive but did not answer within the bound.
        unanswered
    };

    // How long a launch waits for a busy instance before it gives up.
    static constexpr int defaultWaitMs = 30'000;

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "$XDG_RUNTIME_DIR/tarno.socket", or the same name in Qt's runtime
    // folder when the variable is unset.
    static QString defaultSocketPath();

    // Settles what this launch is: hands `files` (absolute paths; empty asks
    // for a reopen) to the running instance, waiting up to `waitMs` for one
    // that is busy or still starting, or becomes the running instance when
    // there is none.
    Role settle(const QStringList& files, int waitMs = defaultWaitMs);

    // One attempt to hand `files` over, answered or not by `waitMs`.
    HandOver handOver(const QStringList& files, int waitMs = defaultWaitMs);
    // Makes this process the running instance: takes the lock and listens.
    // False when another live process holds the lock, or the socket cannot
    // be made (the folder is missing or not writable, the path too long).
    bool listen();
    bool isListening() const;
    // Whether this process holds the lock of the running instance.
    bool isRunningInstance() const { return m_lock >= 0; }
    const QString& socketPath() const { return m_socketPath; }

signals:
    void filesReceived(const QStringList& files);
    void reopenRequested();

private:
    class Connection;
    enum class Claim
    {
        taken,
        // Another live process holds it.
        held,
        // The lock file cannot be made or locked here.
        impossible
    };

    HandOver handOver(const QStringList& files, const QDeadlineTimer& deadline);
    // Takes the lock that marks the running instance.
    Claim claim();
    void accept();
    void answer(const QByteArray& line);

    QString m_socketPath;
    int m_lock = -1;
    int m_listener = -1;
    QSocketNotifier* m_listening = nullptr;
};

} // namespace tarno
