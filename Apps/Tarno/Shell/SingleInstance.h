#pragma once

// One running Tarno per user. The first process listens on a local socket in
// the user's runtime folder; a later launch connects, hands over its files
// (or, with none, asks the running one to reopen) and exits. A socket that
// refuses the connection belongs to a process that died: it is removed and
// the new process takes over.
//
// Plain Unix sockets rather than Qt's network module: that module and the
// libraries it brings cost every launch more memory and loading time than
// the whole of this handshake.

#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

namespace tarno {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "$XDG_RUNTIME_DIR/tarno.socket", or the same name in Qt's runtime
    // folder when the variable is unset.
    static QString defaultSocketPath();

    // Hands `files` (absolute paths; empty asks for a reopen) to a running
    // instance. True once that instance confirmed it took them.
    bool handOver(const QStringList& files);
    // Makes this process the running instance. False when the socket cannot
    // be made (the folder is missing or not writable, the path too long).
    bool listen();
    bool isListening() const;
    const QString& socketPath() const { return m_socketPath; }

signals:
    void filesReceived(const QStringList& files);
    void reopenRequested();

private:
    class Connection;

    void accept();
    void answer(const QByteArray& line);

    QString m_socketPath;
    int m_listener = -1;
    QSocketNotifier* m_listening = nullptr;
};

} // namespace tarno
