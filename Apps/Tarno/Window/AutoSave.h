#pragma once

#include "Window/DocumentSaving.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tarno {

class Preferences;
struct TarnoDocument;

enum class SaveStatus
{
    notSaved,
    saved,
    unsavedChanges,
    saving,
    // The edits are kept aside, the file left as it is: a save in place
    // would drop something the file holds.
    keptAside
};

// The age of a save as the status bar shows it: "just now" under 10 seconds
// (a time ahead included), then "Ns ago", "N min ago", "Nh ago".
QString timeAgoText(const QDateTime& date, const QDateTime& now);

// One window's periodic save and its save status. A tick saves the document
// when its change count moved since the last successful save; the status
// turns to "edited" as the count moves, and a check every 2 seconds keeps
// the age of the last save current. The status says
// "saved" only once a save really succeeded; a failed or cancelled save goes
// back to "edited" and the next tick tries again. A file that holds what a
// save would drop (embedded objects, say) is never written by a tick: the
// tick keeps the edits aside instead, until the user saves and so agrees to
// the loss. A document without a file,
// or one that must get a new name (an import), is never saved by a tick:
// the first tick that finds it edited offers a save once (saveOffered()),
// never again while the window lives, and only the user's answer to that
// offer opens the save dialog. A dialog that opened by itself would take the
// words of whoever goes on typing as the file's name, so autosave never
// writes over an imported file and never names a file the user did not.
//
// The timers and the clock can be replaced, so the ticks can be driven
// without waiting.
class AutoSave : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr double minimumInterval = 5;
    static constexpr double defaultInterval = 30;
    static constexpr int statusCheckMs = 2000;

    AutoSave(TarnoDocument& document, Preferences& preferences, QObject* parent = nullptr);
    ~AutoSave() override;

    // The seconds between ticks for a stored "autoSaveInterval": at least 5,
    // 30 when it is not a number.
    static double intervalFor(const QVariant& stored);

    // How the document is saved; not owned, must outlive this object or be
    // replaced first. Null restores the default.
    void setSaving(DocumentSaving* saving);
    DocumentSaving& saving() const;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }

    // The window was first shown: an opened file reads "saved", and both
    // timers start.
    void start();
    // The window closed: both timers stop; a pending save's completion then
    // changes nothing.
    void stop();

    // The timer bodies: each queues its work on the next event-loop turn.
    void tick();
    void checkStatus();
    // One autosave attempt and one status check, done now.
    void triggerAutoSave();
    void statusCheck();

    // A save made elsewhere (a menu) succeeded with the document as it was at
    // `changeCount`.
    void recordSave(qint64 changeCount);
    // The body text, whose undo history can take it back to the state last
    // saved (or opened): it then reads as saved again. The text is not
    // owned. Edits outside it (a zone, the page) are told by
    // noteOtherEdit(); after one, only a save makes the document read as
    // saved.
    void watchBody(QTextDocument* body);
    void noteOtherEdit();
    // An edit was made: the status reads "edited" at once, unless a save is
    // under way or the edit is kept aside.
    void followEdit();
    // The user took up the offer: saves as a menu's Save does, asking for a
    // name where one is needed, and records the outcome like a tick's.
    void saveNow();
    // The user asked for Save As from the window (after a failed autosave):
    // records the outcome like a tick's.
    void saveAsNow();
    // Whether the document can be saved where it is without asking.
    bool savesInPlace() const;

    SaveStatus status() const { return m_status; }
    std::optional<QDateTime> lastSavedTime() const { return m_lastSavedTime; }
    qint64 lastSavedChangeCount() const { return m_lastSavedChangeCount; }
    // The status bar's text for the current status, and what it means in
    // more words where it needs them (empty otherwise).
    QString statusText() const;
    QString statusDetail() const;

    QTimer& autoSaveTimer() const { return *m_autoSaveTimer; }
    QTimer& statusTimer() const { return *m_statusTimer; }

signals:
    // The status or the age of the last save may read differently.
    void statusChanged();
    // An autosave failed; said once for each cause in a row, until a save
    // succeeds again.
    void saveFailed(const QString& reason);
    // A document that a tick cannot save (no file, or it needs a new name)
    // was edited: the window offers to save it. Once per window.
    void saveOffered();
    // An edit waits because another program changed the file: the window
    // says so, once until a save succeeds.
    void heldBack();
    // Undo took the body back to the state last saved, and nothing else
    // changed since: the document at `changeCount` is the one saved.
    void returnedToSaved(qint64 changeCount);

private:
    void restartAutoSaveTimer();
    void setStatus(SaveStatus status);
    // The status says the edits are kept aside, and no edit came since.
    bool editsKept() const;
    // Saves the document as it is now (in place, or as a new file);
    // finish() records the outcome.
    void save(bool asNewFile = false);
    void finish(const SaveOutcome& outcome, qint64 changeCount);
    // Keeps the edits aside; finishKeeping() records the outcome.
    void keepAside();
    void finishKeeping(const SaveOutcome& outcome, qint64 changeCount);
    void reportFailure(const SaveOutcome& outcome);
    // The body's state now is the one saved when `matches`; otherwise no
    // state the undo history reaches is.
    void moveCleanPoint(bool matches);
    void bodyModificationChanged(bool modified);

    TarnoDocument& m_document;
    Preferences& m_preferences;
    std::unique_ptr<DocumentSaving> m_defaultSaving;
    DocumentSaving* m_saving = nullptr;
    Clock m_clock;
    QTimer* m_autoSaveTimer;
    QTimer* m_statusTimer;
    SaveStatus m_status = SaveStatus::notSaved;
    std::optional<QDateTime> m_lastSavedTime;
    qint64 m_lastSavedChangeCount = 0;
    // The change count of the edits last kept aside.
    qint64 m_lastKeptChangeCount = 0;
    bool m_newNameOffered = false;
    bool m_heldBackSaid = false;
    // The cause of the last failure reported; empty after a success.
    QString m_reportedFailure;
    bool m_stopped = false;
    QPointer<QTextDocument> m_body;
    // Something outside the body changed since the last save.
    bool m_otherEdits = false;
    // Set while the clean point moves: the body's notices are then ours.
    bool m_movingCleanPoint = false;
    // Bumped by stop(): completions of an earlier run are dropped.
    int m_generation = 0;
};

} // namespace tarno
