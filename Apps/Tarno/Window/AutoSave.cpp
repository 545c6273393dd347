/*
 * Saves a document on a timer and keeps a status text in step with its edits. Whether there is
 * anything to save is decided by comparing the document's change count with the count of the last
 * save. A timer tick queues a trigger that holds back, offers a new name, keeps a recovery copy or
 * saves through the current DocumentSaving, whose completion callback records the result. Edits,
 * undo steps and a second timer move the status between those saves. Call start() to run the
 * timers; after stop(), save requests are ignored and late completions are dropped.
 */
#include "Window/AutoSave.h"

#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Window/FileDocumentSaving.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarno {

// Units are cut off, not rounded: 59 s gives "59s ago", 119 s gives "1 min ago", 7199 s gives "1h
// ago". Hours are the largest unit, so 25 hours reads "25h ago". A date later than now gives a
// negative count and reads "just now".
QString timeAgoText(const QDateTime& date, const QDateTime& now)
{
    const qint64 seconds = date.msecsTo(now) / 1000; // truncated toward zero
    if (seconds < 10)
        return QStringLiteral("just now");
    if (seconds < 60)
        return QStringLiteral("%1s ago").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min ago").arg(seconds / 60);
    return QStringLiteral("%1h ago").arg(seconds / 3600);
}

AutoSave::AutoSave(TarnoDocument& document, Preferences& preferences, QObject* parent)
    : QObject(parent), m_document(document), m_preferences(preferences),
      m_defaultSaving(std::make_unique<FileDocumentSaving>(document)), m_saving(m_defaultSaving.get()),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }), m_autoSaveTimer(new QTimer(this)),
      m_statusTimer(new QTimer(this))
{
    m_statusTimer->setInterval(statusCheckMs);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &AutoSave::tick);
    connect(m_statusTimer, &QTimer::timeout, this, &AutoSave::checkStatus);
    // Only a running timer is restarted, so changing the preference neither starts autosave before
    // start() nor revives it after stop().
    connect(&m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(PreferenceKeys::autoSaveInterval) && m_autoSaveTimer->isActive())
            restartAutoSaveTimer();
    });
}

AutoSave::~AutoSave() = default;

// A value that is missing, not a number or not finite gives the default. Any other is raised to at
// least the minimum, so 0 or a negative number means the minimum.
double AutoSave::intervalFor(const QVariant& stored)
{
    bool ok = false;
    const double seconds = stored.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return defaultInterval;
    return std::max(seconds, minimumInterval);
}

// Null returns to the built-in file saving, so m_saving always points at something. The object
// passed in is not owned and must outlive its use here.
void AutoSave::setSaving(DocumentSaving* saving)
{
    m_saving = saving ? saving : m_defaultSaving.get();
}

DocumentSaving& AutoSave::saving() const
{
    return *m_saving;
}

void AutoSave::start()
{
    m_stopped = false;
    if (m_status == SaveStatus::notSaved && m_saving->hasFile())
        setStatus(SaveStatus::saved);
    restartAutoSaveTimer();
    m_statusTimer->start();
}

void AutoSave::stop()
{
    m_stopped = true;
    // Completions carry the generation they began with, so a save still under way is ignored when
    // it ends, even if start() has been called again by then.
    ++m_generation;
    m_autoSaveTimer->stop();
    m_statusTimer->stop();
}

void AutoSave::restartAutoSaveTimer()
{
    // The bound preference keeps a stored 0, which means the shortest period.
    const QVariant stored = m_preferences.boundValue(QLatin1String(PreferenceKeys::autoSaveInterval));
    m_autoSaveTimer->start(int(std::lround(intervalFor(stored) * 1000)));
}

// Queued, so the save begins from the event loop and not inside the timer's own signal. stop() may
// come in between, which is why triggerAutoSave() checks m_stopped again.
void AutoSave::tick()
{
    QMetaObject::invokeMethod(this, &AutoSave::triggerAutoSave, Qt::QueuedConnection);
}

void AutoSave::checkStatus()
{
    QMetaObject::invokeMethod(this, &AutoSave::statusCheck, Qt::QueuedConnection);
}

// The order of the checks matters: permission to write first, then whether there is a file to
// write to, then whether writing would lose content. Only when all three pass is the file itself
// saved.
void AutoSave::triggerAutoSave()
{
    if (m_stopped || m_status == SaveStatus::saving || m_document.changeCount == m_lastSavedChangeCount)
        return;
    if (!m_saving->mayAutoSave()) {
        if (!editsKept())
            setStatus(SaveStatus::unsavedChanges);
        // The flag is set only when the file did change elsewhere, so another reason for holding
        // back does not use up the one announcement. recordSave() clears it.
        if (m_saving->fileChangedElsewhere() && !std::exchange(m_heldBackSaid, true))
            emit heldBack();
        return;
    }
    if (!savesInPlace()) {
        // Offered once; the flag is kept with the window, never stored.
        setStatus(SaveStatus::unsavedChanges);
        if (!std::exchange(m_newNameOffered, true))
            emit saveOffered();
        return;
    }
    // Writing the file would drop what it holds: only the user may decide
    // that, by saving.
    if (!m_saving->fileContentASaveDrops().isEmpty()) {
        // This state is already in the recovery copy; without the check each tick would write it
        // again.
        if (m_document.changeCount == m_lastKeptChangeCount)
            return;
        setStatus(SaveStatus::saving);
        keepAside();
        return;
    }
    setStatus(SaveStatus::saving);
    save();
}

bool AutoSave::savesInPlace() const
{
    return m_saving->hasFile() && !m_saving->needsNewName();
}

void AutoSave::saveNow()
{
    if (m_stopped)
        return;
    save();
}

void AutoSave::saveAsNow()
{
    if (m_stopped)
        return;
    save(true);
}

void AutoSave::save(bool asNewFile)
{
    // Taken before the save starts, because the user may type before the completion runs and only
    // this state is known to be written.
    const qint64 changeCount = m_document.changeCount;
    QPointer<AutoSave> self(this);
    const int generation = m_generation;
    auto completion = [self, generation, changeCount](const SaveOutcome& outcome) {
        if (self && self->m_generation == generation)
            self->finish(outcome, changeCount);
    };
    if (asNewFile)
        m_saving->saveAs(std::move(completion));
    else
        m_saving->save(std::move(completion));
}

void AutoSave::finish(const SaveOutcome& outcome, qint64 changeCount)
{
    if (outcome.kind == SaveOutcome::Kind::success) {
        recordSave(changeCount);
        return;
    }
    reportFailure(outcome);
    // The status is worked out afresh, as nothing was written: with the last save at count 12 and
    // the document at 15 it reads as edited, with both at 12 as saved.
    setStatus(m_document.changeCount == m_lastSavedChangeCount ? SaveStatus::saved
                                                               : SaveStatus::unsavedChanges);
}

void AutoSave::keepAside()
{
    const qint64 changeCount = m_document.changeCount;
    QPointer<AutoSave> self(this);
    const int generation = m_generation;
    m_saving->keepAside([self, generation, changeCount](const SaveOutcome& outcome) {
        if (self && self->m_generation == generation)
            self->finishKeeping(outcome, changeCount);
    });
}

void AutoSave::finishKeeping(const SaveOutcome& outcome, qint64 changeCount)
{
    if (outcome.kind == SaveOutcome::Kind::success) {
        // Only the kept count moves, not the last saved one: the file still lacks these edits.
        m_lastKeptChangeCount = changeCount;
        m_reportedFailure.clear();
        // A save made meanwhile (from a menu) already says "saved".
        if (m_status == SaveStatus::saving)
            setStatus(SaveStatus::keptAside);
        return;
    }
    reportFailure(outcome);
    if (m_status == SaveStatus::saving)
        setStatus(SaveStatus::unsavedChanges);
}

void AutoSave::reportFailure(const SaveOutcome& outcome)
{
    // Outcomes that are neither success nor failure pass silently. A repeated reason is told once,
    // so a failing autosave does not report on each tick; a success clears the memory.
    if (outcome.kind != SaveOutcome::Kind::failure || outcome.reason == m_reportedFailure)
        return;
    m_reportedFailure = outcome.reason;
    emit saveFailed(outcome.reason);
}

// Takes the count from when the save began. If it began at 20 and the document is now at 22, 20
// becomes the last saved count and the status reads as edited.
void AutoSave::recordSave(qint64 changeCount)
{
    m_lastSavedChangeCount = changeCount;
    m_lastSavedTime = now();
    m_reportedFailure.clear();
    m_heldBackSaid = false;
    // Typed on while it was written: the document is edited again.
    m_status = changeCount == m_document.changeCount ? SaveStatus::saved : SaveStatus::unsavedChanges;
    // A save written while the user typed on holds a state the history
    // cannot name: then no undo leads back to a saved document.
    moveCleanPoint(changeCount == m_document.changeCount);
    emit statusChanged();
}

void AutoSave::watchBody(QTextDocument* body)
{
    if (m_body)
        disconnect(m_body, nullptr, this, nullptr);
    m_body = body;
    if (!body)
        return;
    moveCleanPoint(m_document.changeCount == m_lastSavedChangeCount);
    // Queued: the undo step that brings the body back raises the change
    // count after Qt tells of the flag.
    connect(body, &QTextDocument::modificationChanged, this, &AutoSave::bodyModificationChanged,
            Qt::QueuedConnection);
    // Queued for the same reason: the edit's count is raised after Qt tells
    // of the change.
    connect(body, &QTextDocument::contentsChanged, this, &AutoSave::followEdit, Qt::QueuedConnection);
}

void AutoSave::noteOtherEdit()
{
    // Marks a change that undoing in the body cannot take back, so reaching the body's clean point
    // no longer counts as being saved.
    m_otherEdits = true;
    followEdit();
}

void AutoSave::followEdit()
{
    // At once, as the window's title marks the edit: a status that still
    // read "Saved" until the next check would contradict it.
    if (m_status != SaveStatus::saving && !editsKept() && m_document.changeCount != m_lastSavedChangeCount)
        setStatus(SaveStatus::unsavedChanges);
}

void AutoSave::moveCleanPoint(bool matches)
{
    m_otherEdits = !matches;
    if (!m_body)
        return;
    const QScopedValueRollback moving(m_movingCleanPoint, true);
    // Clearing the flag first makes the present undo state the clean one. Setting it afterwards
    // discards that point; setting it alone would do nothing on a body already modified and leave
    // the old clean point in place.
    m_body->setModified(false);
    if (!matches)
        m_body->setModified(true);
}

// Undoing to the saved text still raises the change count: saved at 7, typed to 8, undone to 9, so
// 9 becomes the last saved count. The signal arrives queued, so isModified() is asked again in
// case the body has changed since.
void AutoSave::bodyModificationChanged(bool modified)
{
    if (modified || !m_body || m_body->isModified() || m_movingCleanPoint || m_otherEdits ||
        m_document.changeCount == m_lastSavedChangeCount)
        return;
    m_lastSavedChangeCount = m_document.changeCount;
    // What the status read at that save; an autosave under way records its
    // own outcome.
    if (m_status != SaveStatus::saving)
        setStatus(m_lastSavedTime || m_saving->hasFile() ? SaveStatus::saved : SaveStatus::notSaved);
    emit returnedToSaved(m_lastSavedChangeCount);
}

void AutoSave::statusCheck()
{
    if (m_status != SaveStatus::saving && !editsKept() && m_document.changeCount != m_lastSavedChangeCount)
        m_status = SaveStatus::unsavedChanges;
    // Also when nothing changed: the age of the last save moves on.
    emit statusChanged();
}

// True only until the next edit, which raises the count past the kept one and lets the status fall
// back to edited.
bool AutoSave::editsKept() const
{
    return m_status == SaveStatus::keptAside && m_document.changeCount == m_lastKeptChangeCount;
}

void AutoSave::setStatus(SaveStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

QString AutoSave::statusText() const
{
    switch (m_status) {
    case SaveStatus::notSaved:
        return QStringLiteral("Not saved");
    case SaveStatus::saved:
        // There is no time to show when the document was opened from a file and not yet saved
        // here.
        return m_lastSavedTime ? QStringLiteral("Saved ") + timeAgoText(*m_lastSavedTime, now())
                               : QStringLiteral("Saved");
    case SaveStatus::unsavedChanges:
        return QStringLiteral("Edited");
    case SaveStatus::keptAside:
        return QStringLiteral("Changes kept; file not overwritten");
    case SaveStatus::saving:
        break;
    }
    return QStringLiteral("Saving...");
}

QString AutoSave::statusDetail() const
{
    if (m_status != SaveStatus::keptAside)
        return {};
    return m_saving->fileContentASaveDrops() +
           QStringLiteral(". Autosave keeps your changes in a recovery copy and leaves the file as it was "
                          "until you save it.");
}

} // namespace tarno
