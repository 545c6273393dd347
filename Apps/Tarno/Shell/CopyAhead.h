#pragma once

// When a document's recovery copy is due, so that it is written while the
// machine has time for it rather than when the session ends: a few seconds
// after each pause in the edits, and while they go on, at the latest half a
// minute after the first edit that no copy holds. Taking the copy of a long
// document holds the window's thread for a moment (a 500-page document some
// tens of milliseconds), so a copy that falls due while keys come in is
// taken at the next breath between two of them; only a typist who never
// breathes has it taken between two keys.
//
// One copy at a time: what falls due while one is written is taken once it
// is done.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tarno {

class CopyAhead : public QObject
{
    Q_OBJECT

public:
    struct Delays
    {
        // Quiet after the last edit.
        std::chrono::milliseconds pause{3000};
        // From the first edit no copy holds, while the edits go on.
        std::chrono::milliseconds longest{30000};
        // A gap between two edits that counts as a breath.
        std::chrono::milliseconds breath{250};
        // How long past `longest` a copy waits for a breath.
        std::chrono::milliseconds breathless{5000};
    };

    // `due` takes the copy, on this object's thread; it says started() when
    // it has begun to write one.
    CopyAhead(std::function<void()> due, Delays delays, QObject* parent = nullptr);

    // Applies to the waits under way too.
    void setDelays(Delays delays);
    // An edit no copy holds yet.
    void edited();
    // Asks again after a pause (the document could not be copied yet).
    void later();
    // A copy is being written; finished() when it is on disk or failed.
    void started() { m_writing = true; }
    void finished();
    // Whether a copy is waiting to fall due.
    bool isPending() const;

private:
    void fallDue();
    void overdue();

    std::function<void()> m_due;
    Delays m_delays;
    QTimer m_pause;
    QTimer m_longest;
    QTimer m_breath;
    QElapsedTimer m_lastEdit;
    QElapsedTimer m_overdueSince;
    bool m_writing = false;
    bool m_dueWhileWriting = false;
};

} // namespace tarno
