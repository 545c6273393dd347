#pragma once

// The end of the user's session, as the desktop announces it: the session
// manager asking every program to keep its data, then SIGTERM (what a
// logout or shutdown sends) or SIGHUP (the session or terminal gone). Left
// to themselves the signals end the process at once, and everything typed
// since the last autosave with it; here each becomes a Qt signal on the
// main thread, where the documents can still be written.
//
// One instance at a time owns the process's handlers for the two signals;
// they go back to the defaults when it is destroyed.

#include <QObject>

class QSessionManager;
class QSocketNotifier;

namespace tarno {

class SessionEnd : public QObject
{
    Q_OBJECT

public:
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

signals:
    // The process is asked to end: keep everything now, then leave.
    void endRequested();
    // The session manager asks for the documents to be kept; the session may
    // still go on (the user can cancel a logout), so nothing closes.
    void keepRequested();

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tarno
