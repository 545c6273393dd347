#pragma once

// The application's open documents: new, open, save, save as, close and
// quit, one window per document. Files are read and written on worker
// threads; the windows only ever see finished documents and outcomes.
// Closing an edited document, alone or on Quit, asks "Save changes?".

#include "Shell/CopyAhead.h"
#include "Shell/RecoveryCopies.h"
#include "Window/DocumentSaving.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMessageBox;
class QWidget;

namespace tarno {

class ContentType;
struct FileStamp;
class DocumentWindow;
class KeyHandover;
class OpenDocument;
class Preferences;
class RecentDocuments;
struct TarnoDocument;

class DocumentController : public QObject
{
    Q_OBJECT

public:
    // Fills a new document window with its editor.
    using ContentFactory = std::function<QWidget*(OpenDocument& document, DocumentWindow& window)>;
    // Called with each new document window, after its content is made.
    using WindowSetUp = std::function<void(DocumentWindow& window)>;

    DocumentController(Preferences& preferences, RecentDocuments& recents, QObject* parent = nullptr);
    ~DocumentController() override;

    void setContentFactory(ContentFactory factory) { m_contentFactory = std::move(factory); }
    void setWindowSetUp(WindowSetUp setUp) { m_windowSetUp = std::move(setUp); }
    // The window that the message of a failed open belongs to when the
    // window that asked for the open is gone, asked once the failure was
    // announced; none leaves the message a window of its own.
    void setAlertOwner(std::function<QWidget*()> owner) { m_alertOwner = std::move(owner); }
    Preferences& preferences() const { return m_preferences; }
    KeyHandover& keyHandover() const { return *m_keys; }
    RecentDocuments& recents() const { return m_recents; }

    // A new untitled document in a new window, shown and active.
    DocumentWindow* newDocument();
    // The open dialog; the chosen files open. `cancelled` runs when the
    // dialog is closed without a choice.
    void showOpenDialog(std::function<void()> cancelled = {});
    // Opens each file on a worker thread; a file already open has its
    // window raised instead. A failure shows the reader's message over the
    // window that was active when the open was asked for. A file whose
    // reading takes seconds (a Word 97-2004 file, which the office suite
    // converts first) has its window shown at once, taking the keys, and
    // its document in it once read.
    void openFiles(const QStringList& paths);
    bool isOpening() const { return !m_opening.isEmpty(); }
    // Tarno is ending: the reads under way stop where they can (a
    // conversion's office suite is ended), and this returns once they
    // have, or after a short while for a read that cannot stop.
    void stopOpening();

    // Saves in place, or asks for a name where it must (DocumentSaving).
    void save(OpenDocument& document, DocumentSaving::Completion completion);
    // Asks for a name and type, then saves there.
    void saveAs(OpenDocument& document, DocumentSaving::Completion completion);
    // Keeps the document's edits in its recovery copy, its file untouched.
    void keepAside(OpenDocument& document, DocumentSaving::Completion completion);
    // The document's recovery id, given it on first use.
    static QString recoveryIdOf(OpenDocument& document);
    // Writes the document's recovery copy on a worker, unless it holds no
    // edit that is not on disk yet; its CopyAhead calls it when a copy is
    // due.
    void keepCopy(OpenDocument& document);
    // When recovery copies fall due; shorter in tests, so that they need
    // not wait seconds for them. Applies to the documents open too.
    CopyAhead::Delays copyDelays() const { return m_copyDelays; }
    void setCopyDelays(CopyAhead::Delays delays);
    // Opens, each in a window of its own, the recovery copies a Tarno that
    // ended before their documents were saved or closed left behind.
    void reopenRecoveryCopies();
    RecoveryCopies& recoveryCopies() const { return *m_recovery; }
    // The menus' Save and Save As: a failure is shown at the window.
    void saveFromMenu(DocumentWindow* window);
    void saveAsFromMenu(DocumentWindow* window);
    // Runs a command of the document in `window` (an export, printing): at
    // once, or, chosen in the window of a file still being read, once the
    // document is there, the window showing `note` meanwhile. Chosen again
    // while it waits, it runs once.
    void runWhenOpened(DocumentWindow* window, const QString& note, std::function<void()> command);

    // Closes every document window front to back, asking for each edited
    // one; `allClosed` runs once none is left, never when one was kept.
    void closeAll(std::function<void()> allClosed);
    // The session manager asks for every edit to be kept, and the session
    // may go on: keeps a recovery copy of each edited document, then writes
    // it where autosave may write it (a document written loses its copy).
    // Returns once all of it is on disk, or a write seems stuck. Asks
    // nothing.
    void keepEveryEditNow();
    // The process ends unasked (the session ends) and must be gone soon
    // after `until`. First keeps a fresh recovery copy of every document
    // edited since its last copy, and of the words typed into a window
    // whose document is still opening, with the engine's own writer, all at
    // once; then, in the time left, writes each document where autosave
    // may write it. A document written loses its copy; the next launch
    // offers the others. A copy that is not done by then leaves the one
    // before in place. The conversions under way end. Asks nothing, and
    // returns by `until`: true when every edit is on disk, in its file or
    // in a copy.
    bool keepEveryEditBefore(std::chrono::steady_clock::time_point until);
    // Test switches, as on a machine that gives the writers no processor
    // time: while one is on, the saves (of files, from the menus, autosave
    // and closing), or the writers of the session's end, wait; the latter
    // give up at their deadline.
    void holdSaves(bool held);
    void holdWritersAtSessionEnd(bool held);
    // Returns once the saves and recovery copies under way are on disk (a
    // save stuck for long is left behind).
    void waitForWrites();
    // Whether a save or recovery copy is being written, on whatever thread;
    // the answer may be asked on any thread, also once this object is gone.
    std::function<bool()> writesUnderWay() const;

    // Document windows, the most recently active first.
    QList<DocumentWindow*> windows() const;
    // The most recently active document window on screen, minimised or
    // not, one whose file is still being read included; null for none.
    DocumentWindow* frontWindow() const;
    OpenDocument* documentOf(const QWidget* window) const;
    OpenDocument* documentAt(const QString& path) const;

signals:
    void documentShown(tarno::DocumentWindow* window);
    void openFailed(const QString& path, const QString& message);
    void documentClosed();
    void recentsChanged();

private:
    void waitForSaves();
    struct Opened;

    // The path a file is known by: its canonical path where it exists, so
    // that two names of one file find one document.
    static QString absolute(const QString& path);

    // `asker` is the window that asked for the document: the new window
    // opens on its screen. With `takesKeys` (a window the user asked for)
    // the keys typed while it comes up go to it. `shownAlready` is the
    // document's window, shown while its file was read, which takes the
    // document where it stands.
    DocumentWindow* show(std::unique_ptr<OpenDocument> document, const QWidget* asker, bool takesKeys,
                         DocumentWindow* shownAlready = nullptr);
    // With `windowsAtOnce` every file's window shows before it is read;
    // else only the windows of files that read slowly do.
    void open(const QStringList& paths, const QPointer<QWidget>& asker, bool windowsAtOnce = false);
    // Places a new window beside the others, on the screen of `asker`, and
    // shows it in front, active.
    void showInFront(DocumentWindow& window, const QWidget* asker);
    // Shows the window of `path` before it is read, taking the keys.
    void showWhileReading(const QString& path, const QWidget* asker, const std::shared_ptr<Opened>& opened);
    // Reads `path` on a worker; finishOpen() takes the outcome.
    void read(const QString& path, const QPointer<QWidget>& asker, std::shared_ptr<Opened> opened);
    void finishOpen(const QString& path, std::shared_ptr<Opened> opened);
    struct OpenFailure
    {
        // The file's place among all those asked for, and the open it was
        // asked for in.
        int order;
        int request;
        QString path;
        QString reason;
        // A recovery copy, named by the file it was kept for.
        bool recovered = false;
    };
    // Says that a file could not be opened: in the message still up about
    // others, or in a new one over `owner`.
    void reportOpenFailure(const OpenFailure& failure, QWidget* owner);
    void fillOpenFailureMessage();
    // The newest window an open showed, while it is on screen.
    DocumentWindow* shownFrom(int request) const;
    // Keeps the message about files of `request` that failed in sight over
    // `window`, which that open just showed.
    void standBeside(DocumentWindow* window, int request);
    void write(OpenDocument& document, const QString& path, const ContentType& type,
               DocumentSaving::Completion completion);
    // Save As chose the file of `other`, open in another window: asks, and
    // on Replace closes that window (asking about its own edits) before
    // writing there.
    // A warning before something that cannot be undone, named `name`: a
    // button for it and Cancel, which Return and Escape give; `answered`
    // hears whether the first was clicked. It blocks its window unless
    // `modality` says otherwise.
    void askBeforeLosing(QWidget* parent, const QString& name, const QString& text, Qt::TextFormat format,
                         const QString& informativeText, const QString& loseLabel,
                         std::function<void(bool lose)> answered,
                         Qt::WindowModality modality = Qt::WindowModal);
    void askToReplaceOpen(OpenDocument& document, OpenDocument& other, const QString& path,
                          const ContentType& type, DocumentSaving::Completion completion);
    // What a finished write of `changeCount` into `path` means for the document.
    void recordWrite(OpenDocument& document, const QString& path, const ContentType& type,
                     const std::optional<FileStamp>& stamp, qint64 changeCount);
    struct Keeping;
    // Keeps every edit as keepEveryEditBefore() says; with `ending` also the
    // words typed into windows still opening, and the conversions under way
    // end.
    bool keepEveryEdit(std::chrono::steady_clock::time_point until, bool ending);
    // What the recovery copy of `document` says of it.
    static RecoveryCopies::Note noteOf(const OpenDocument& document);
    // What keeping `document` writes; none when it has no edit to keep.
    std::shared_ptr<Keeping> keepingOf(OpenDocument& document);
    // Words typed into the window of a file still being read, the file,
    // and the copy that keeps them.
    struct TypedWords
    {
        QString path;
        QString text;
        QString recoveryId;
        // Counts the copies of the words: each newer than the one before.
        qint64 version = 0;
    };
    std::vector<TypedWords> wordsTypedWhileOpening() const;
    std::shared_ptr<Keeping> keepingOf(const TypedWords& words);
    // Keeps what was typed into the window of `opened` in a recovery
    // copy, when it changed since the last.
    void keepTypedWords(const std::shared_ptr<Opened>& opened);
    // Keys were held for `window`, whose file is still being read.
    void keysHeld(QWidget* window);
    // Tells the reads under way to stop; what they read is dropped.
    void stopReads();
    // Whether words were typed into the window of `opened` while its file
    // is read.
    bool hasTypedWords(const Opened& opened) const;
    // Asks whether to close the window of `opened`, and lose the words typed
    // into it, before its document has come.
    void askToCloseWhileOpening(const std::shared_ptr<Opened>& opened,
                                std::function<void(bool proceed)> answered);
    // Closes the window of `opened` and stops its read; `then` runs once the
    // window is gone.
    void closeWhileOpening(Opened& opened, std::function<void()> then);
    // Save (or Save As, `asNewFile`) chosen in the window of a file still
    // being read: done once the document is there.
    void saveOnceOpened(DocumentWindow* window, bool asNewFile);
    // The read whose window is `window`, while its file is read; null for none.
    std::shared_ptr<Opened> readFor(const DocumentWindow* window) const;
    // The window of a file still being read says what is done once it has opened.
    static void showWanted(const Opened& opened);
    bool windowWantsToClose(OpenDocument& document);
    void askToSave(OpenDocument& document, std::function<void(bool proceed)> answered);
    void askToOverwrite(OpenDocument& document, const ContentType& type,
                        DocumentSaving::Completion completion);
    // The file holds what a save drops: asks before writing over it.
    void askToDrop(OpenDocument& document, const ContentType& type, DocumentSaving::Completion completion);
    // A Warning box offering to write the file (`writeLabel`), Save As... or
    // Cancel, the default; one at a time per window (`name`).
    void askBeforeWriting(OpenDocument& document, const QString& name, const QString& text,
                          const QString& informativeText, const QString& writeLabel,
                          std::function<void(OpenDocument&, DocumentSaving::Completion)> writeHere,
                          DocumentSaving::Completion completion);
    // Writes the document's own file, asking first when another program
    // changed it.
    void saveInPlace(OpenDocument& document, const ContentType& type, DocumentSaving::Completion completion);
    void showRecovered(OpenDocument& document);
    void closeNext();
    void remember(const QString& path);
    void showSaveError(OpenDocument& document, const QString& reason);
    // A save's completion that shows why the save of `document` failed, if it did.
    DocumentSaving::Completion failureShown(OpenDocument& document);
    int nextUntitledNumber() const;

    Preferences& m_preferences;
    RecentDocuments& m_recents;
    RecoveryCopies* m_recovery;
    // Keys typed while a window the user asked for comes up go to it.
    KeyHandover* m_keys;
    ContentFactory m_contentFactory;
    WindowSetUp m_windowSetUp;
    std::function<QWidget*()> m_alertOwner;
    std::vector<QPointer<OpenDocument>> m_documents; // oldest first
    QStringList m_opening;
    // The reads under way, to stop them when Tarno ends.
    std::vector<std::shared_ptr<Opened>> m_reads;
    // Reads on the worker threads that have not ended yet; shared with them.
    std::shared_ptr<std::atomic<int>> m_readsUnderWay = std::make_shared<std::atomic<int>>(0);
    // How long an ending Tarno waits for reads told to stop.
    static constexpr int stoppingReadMs = 3000;
    int m_openOrder = 0;
    // Counts the opens asked for; each one's newest window, by its count.
    int m_openRequests = 0;
    std::map<int, QPointer<DocumentWindow>> m_shownByRequest;
    // The files the open-failure message names, in the order asked for.
    std::vector<OpenFailure> m_openFailures;
    QPointer<QMessageBox> m_openFailureBox;
    std::function<void()> m_afterCloseAll;
    // Writes in place that have not ended yet, on the worker threads;
    // shared with them.
    std::shared_ptr<std::atomic<int>> m_writesUnderWay = std::make_shared<std::atomic<int>>(0);
    // The recovery copies and writes of keepEveryEdit() that have not ended.
    std::shared_ptr<std::atomic<int>> m_keepingUnderWay = std::make_shared<std::atomic<int>>(0);
    CopyAhead::Delays m_copyDelays;
    std::shared_ptr<std::atomic<bool>> m_savesHeld = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_writersHeld = std::make_shared<std::atomic<bool>>(false);
    static constexpr int stuckWriteMs = 10000;
};

} // namespace tarno
