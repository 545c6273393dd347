/*
 * Turns a stream of edits into calls of m_due, through three single-shot timers that all lead to
 * fallDue(). Each edit restarts the pause, while m_longest runs on from the first one. Between
 * started() and finished() a call is held back and made afterwards.
 */
#include "Shell/CopyAhead.h"

#include <utility>

namespace tarno {

CopyAhead::CopyAhead(std::function<void()> due, Delays delays, QObject* parent)
    : QObject(parent), m_due(std::move(due)), m_delays(delays)
{
    for (QTimer* timer : {&m_pause, &m_longest, &m_breath})
        timer->setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &CopyAhead::fallDue);
    connect(&m_breath, &QTimer::timeout, this, &CopyAhead::fallDue);
    connect(&m_longest, &QTimer::timeout, this, &CopyAhead::overdue);
}

void CopyAhead::setDelays(Delays delays)
{
    m_delays = delays;
    if (m_pause.isActive())
        m_pause.start(m_delays.pause);
    if (m_longest.isActive())
        m_longest.start(m_delays.longest);
}

void CopyAhead::edited()
{
    m_lastEdit.start();
    m_pause.start(m_delays.pause);
    if (m_overdueSince.isValid()) {
        // Once the copy has waited long enough for a breath, it is taken
        // right after this key has been shown.
        m_breath.start(m_overdueSince.hasExpired(m_delays.breathless.count()) ? std::chrono::milliseconds(0)
                                                                              : m_delays.breath);
    } else if (!m_longest.isActive()) {
        m_longest.start(m_delays.longest);
    }
}

void CopyAhead::later()
{
    m_pause.start(m_delays.pause);
}

// With the default delays and a key every 200 ms, the 30 s mark finds the last edit under 250 ms
// old and waits; edits then restart m_breath until one over 5 s later sets it to zero.
void CopyAhead::overdue()
{
    if (!m_lastEdit.isValid() || m_lastEdit.hasExpired(m_delays.breath.count())) {
        fallDue();
        return;
    }
    m_overdueSince.start();
    m_breath.start(m_delays.breath);
}

bool CopyAhead::isPending() const
{
    return m_pause.isActive() || m_longest.isActive() || m_breath.isActive() || m_dueWhileWriting;
}

void CopyAhead::fallDue()
{
    m_pause.stop();
    m_longest.stop();
    m_breath.stop();
    m_overdueSince.invalidate();
    // However many times a copy falls due during a write, the flag leaves one call for finished().
    if (m_writing) {
        m_dueWhileWriting = true;
        return;
    }
    m_due();
}

void CopyAhead::finished()
{
    m_writing = false;
    if (std::exchange(m_dueWhileWriting, false))
        m_due();
}

} // namespace tarno
