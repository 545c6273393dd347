#pragma once

// The application: the launch sequence, what opens at launch and on reopen,
// the welcome window, and the first-activation look of ordinary windows.
// One instance, made by main() once this process is the running Tarno.

#include "Shell/TarnoCommands.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace tarno {

class DefaultAppQuestion;
class DefaultApplication;
class DocumentController;
class Preferences;
class SettingsWindow;
class RecentDocuments;
class SessionEnd;
class WelcomeWindow;

class TarnoApp : public QObject
{
    Q_OBJECT

public:
    // `recentsPath` names the state file of recent documents.
    TarnoApp(Preferences& preferences, const QString& recentsPath, QObject* parent = nullptr);
    ~TarnoApp() override;

    // Hooks of the launch sequence, filled by the hang watchdog and the
    // default-application check; they do nothing until then.
    std::function<void()> startWatchdog = [] {};
    std::function<void()> checkDefaultAppStatus = [] {};
    // Removes stale temporary package copies; the real sweep by default.
    std::function<void()> removeStaleTemporaryFiles;
    // Opens the Help menu's pages; the desktop's browser when empty.
    std::function<void(const QUrl&)> openUrl;
    // Ends the process once the session's end has kept what it could;
    // leaves the event loop by default, at once: quit() would first ask each
    // window to close, and an edited one kept aside would ask to be saved.
    // The status is 0 only when every edit is on disk.
    std::function<void()> leave = [this] { QCoreApplication::exit(m_keptEverything ? 0 : 1); };

    // Runs the launch sequence; on the next turn of the event loop opens
    // `files`, or, with none, what "newWindowBehavior" asks for, and the
    // recovery copies a Tarno that ended before the user decided left.
    void launch(const QStringList& files);
    // Another launch without files: the newest window comes to the front;
    // with none visible, the reopen choice of "newWindowBehavior".
    void reopen();
    // Another launch with files.
    void openFiles(const QStringList& files);

    // At launch: unless the user asked not to be asked, finds out whether
    // Tarno opens Word documents and, when it does not, offers to make it
    // so, no sooner than `defaultAppPromptDelay` after the call. The offer is
    // a strip in the front document window, or the welcome window, that
    // typing cannot answer (DefaultAppQuestion).
    void checkDefaultApplication();
    int defaultAppPromptDelay = 1500; // milliseconds

    void showWelcomeWindow();
    WelcomeWindow* welcomeWindow() const;
    // The one settings window: made on first use, raised afterwards.
    void showSettingsWindow();
    SettingsWindow* settingsWindow() const;
    DefaultApplication& defaultApplication() const { return *m_defaultApplication; }
    DocumentController& documents() const { return *m_documents; }
    // Asks to save each edited document, then quits.
    void quit();
    // The session ends: every edit is kept aside and then written where it
    // may be, unasked, and the process leaves.
    void endSession();
    // Whether the session's end is under way.
    bool isEnding() const { return m_ending; }
    // Whether the session's end found every edit on disk, in its file or in
    // a recovery copy.
    bool keptEverything() const { return m_keptEverything; }
    SessionEnd& sessionEnd() const { return *m_sessionEnd; }
    // Once the session's end has left the event loop: ends the conversions,
    // waits a moment for the writes still under way and removes the
    // temporary files, after which the process may end without its
    // destructors.
    void finishEnding();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menus' hooks for `window`, whose menu bar they fill.
    TarnoCommands::Context menuContext(QWidget* window);
    void launchBehavior();
    void quitWhenNothingIsOpen();
    void decorateOnFirstActivation(QWidget* window);
    void showDefaultAppPrompt();
    // Puts the unanswered question into the front window, moving it there
    // from the welcome window once a document window shows.
    void placeQuestion();

    Preferences& m_preferences;
    std::unique_ptr<RecentDocuments> m_recents;
    DocumentController* m_documents = nullptr;
    QPointer<WelcomeWindow> m_welcome;
    DefaultApplication* m_defaultApplication = nullptr;
    QPointer<SettingsWindow> m_settings;
    QPointer<DefaultAppQuestion> m_question;
    // Tarno was found opening Word documents (by the launch check, or after
    // the settings made it the default): the question is not asked.
    bool m_isDefaultApplication = false;
    SessionEnd* m_sessionEnd = nullptr;
    // The session's end is under way: a second signal changes nothing.
    bool m_ending = false;
    bool m_keptEverything = true;
    // How long the session's end lets input that was already waiting in.
    static constexpr int pendingInputMs = 200;
    // What the orderly end leaves itself after keeping the edits, to leave.
    static constexpr std::chrono::milliseconds leavingTime{500};
    // Work that waits for the first window on the screen.
    bool m_windowPainted = false;
    std::function<void()> m_afterFirstPaint;
};

} // namespace tarno
