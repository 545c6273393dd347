#include "Shell/TarnoApp.h"

#include "Commands/WindowOrder.h"
#include "Document/Preferences.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "FormatKit/OOXMLArchive.h"
#include "FormatKit/TempFile.h"
#include "Platform/ConversionFolder.h"
#include "Platform/WordDocumentConverter.h"
#include "Shell/AppIconView.h"
#include "Shell/DefaultAppQuestion.h"
#include "Shell/DefaultApplication.h"
#include "Shell/DialogOwnership.h"
#include "Shell/DocumentController.h"
#include "Shell/DocumentWindow.h"
#include "Shell/KeyHandover.h"
#include "Shell/LateKeys.h"
#include "Shell/OpenDocument.h"
#include "Shell/PopupOwnership.h"
#include "Shell/RecentDocuments.h"
#include "Shell/SessionEnd.h"
#include "Shell/SettingsWindow.h"
#include "Shell/TarnoCommands.h"
#include "Shell/WelcomeWindow.h"
#include "Themes/AppearanceColor.h"
#include "UIComponents/WindowPlacement.h"
#include "Window/AutoSave.h"
#include "Window/TarnoEditorView.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsTextItem>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <utility>

// Resources of a static library are registered by name, outside any namespace.
static void registerShellResources()
{
    Q_INIT_RESOURCE(ShellResources);
}

namespace tarno {

namespace {

// Set on a window once it got its first-activation look.
const char decoratedProperty[] = "tarnoDecorated";

// The colour behind the pages, light and dark.
const AppearanceColor pageBackground(QColor(0xEB, 0xEB, 0xEB), QColor(0x1E, 0x1E, 0x1E));

// With TARNO_REPORT_FIRST_PAGE set, the first time a document window's page
// has been painted the application says so on the standard error, so that a
// launch can be timed from outside as a user sees it.
void reportFirstPagePaint(QWidget* viewport)
{
    if (!viewport || !qEnvironmentVariableIsSet("TARNO_REPORT_FIRST_PAGE"))
        return;
    class FirstPaint : public QObject
    {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                // Said on the next turn, once this paint has reached the
                // screen, and ahead of the work the paint let wait.
                QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
            }
            return false;
        }

        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            std::fputs("tarno: first page painted\n", stderr);
            std::fflush(stderr);
            deleteLater();
            return true;
        }
    };
    viewport->installEventFilter(new FirstPaint(viewport));
}

// The document's editor. The view counts edits in the document itself; the
// window's modified mark is refreshed after each change of the text.
QWidget* editorContent(Preferences& preferences, OpenDocument& open, DocumentWindow& window)
{
    auto* view = new TarnoEditorView(open.sharedDocument(), preferences, &window);
    // Autosave saves through the document's own controller, and a save
    // from a menu or on closing counts as saved for autosave's status too.
    view->setDocumentSaving(&open);
    QObject::connect(&open, &OpenDocument::saved, view,
                     [view](qint64 changeCount) { view->autoSave().recordSave(changeCount); });
    QPointer<OpenDocument> target(&open);
    QObject::connect(&view->autoSave(), &AutoSave::returnedToSaved, view, [target](qint64 changeCount) {
        if (target)
            target->returnToSaved(changeCount);
    });
    QObject::connect(view, &TarnoEditorView::changeCountRaised, view, [target] {
        if (target)
            target->changeCountChanged();
    });
    const auto watchEdits = [view, target] {
        PagedDocumentView* page = view->pageView();
        RichTextEditorCoordinator* coordinator = page ? RichTextEditor::coordinator(page) : nullptr;
        if (!coordinator || !coordinator->textStorage())
            return;
        QObject::connect(
            coordinator->textStorage().get(), &QTextDocument::contentsChanged, view,
            [target] {
                if (target)
                    target->changeCountChanged();
            },
            Qt::QueuedConnection);
    };
    if (view->pageView()) {
        reportFirstPagePaint(view->pageView()->viewport());
        watchEdits();
    } else {
        QObject::connect(view, &TarnoEditorView::appeared, view, watchEdits, Qt::SingleShotConnection);
    }
    return view;
}

} // namespace

TarnoApp::TarnoApp(Preferences& preferences, const QString& recentsPath, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_recents(std::make_unique<RecentDocuments>(recentsPath)),
      m_documents(new DocumentController(preferences, *m_recents, this)),
      m_defaultApplication(new DefaultApplication(this))
{
    registerShellResources();
    // Formatting commands and the window list go by activation order, so
    // every activation must be seen from the start.
    WindowOrder::shared();
    auto* popups = new PopupOwnership(this);
    removeStaleTemporaryFiles = [] {
        OOXMLArchive::cleanUpStaleTempFiles();
        // A Tarno killed while the office suite converted left its folder,
        // with a copy of the document in it, and the suite perhaps still
        // at work.
        ConversionFolder::removeAbandoned();
    };
    // The application ends with its last document window, or when the
    // welcome window is closed, but never while a window hands over to the
    // next (a file dialog or an open in progress may show nothing at all).
    qApp->setQuitOnLastWindowClosed(false);
    m_documents->setContentFactory([&preferences](OpenDocument& document, DocumentWindow& window) {
        return editorContent(preferences, document, window);
    });
    m_documents->setWindowSetUp(
        [this](DocumentWindow& window) { TarnoCommands::build(*window.menuBar(), menuContext(&window)); });
    connect(m_documents, &DocumentController::documentShown, this, [this] {
        // An unanswered question moves from the welcome window to the
        // document before the welcome window goes.
        placeQuestion();
        m_documents->keyHandover().closeOnceHandedOver(m_welcome);
    });
    connect(m_documents, &DocumentController::documentClosed, this, &TarnoApp::quitWhenNothingIsOpen,
            Qt::QueuedConnection);
    connect(m_documents, &DocumentController::openFailed, this, [this] {
        if (m_documents->windows().isEmpty() && !m_documents->isOpening())
            showWelcomeWindow();
    });
    m_documents->setAlertOwner(
        [this]() -> QWidget* { return m_welcome && m_welcome->isVisible() ? m_welcome.data() : nullptr; });
    connect(popups, &PopupOwnership::windowChosen, &m_documents->keyHandover(), &KeyHandover::handTo);
    auto* dialogs = new DialogOwnership(this);
    dialogs->setWindowComing(
        [&keys = m_documents->keyHandover()](const QWidget* dialog, const QWidget* opener) {
            const QWidget* followed = keys.followedWindow();
            return keys.waiting() || (followed && followed != dialog && followed != opener);
        });
    connect(dialogs, &DialogOwnership::returnedTo, &m_documents->keyHandover(), &KeyHandover::handTo);
    new LateKeys([&keys = m_documents->keyHandover()] { return keys.windowTakingKeys(); }, this);
    connect(m_defaultApplication, &DefaultApplication::foundDefault, this, [this] {
        m_isDefaultApplication = true;
        // Made the default some other way (the settings' Set as Default)
        // while the question waited: it would only ask again.
        if (m_question) {
            m_question->hide();
            m_question->deleteLater();
        }
    });
    SessionEnd::Deadline deadline;
    deadline.writesUnderWay = m_documents->writesUnderWay();
    // The office suite runs in a session of its own, and would go on
    // converting with nobody to read the result; the temporary copies hold
    // the user's documents.
    deadline.endChildren = [] { WordDocumentConverter::endAll(); };
    deadline.removeTemporaryFiles = [] { TempFile::removeAllNow(); };
    m_sessionEnd = new SessionEnd(std::move(deadline), this);
    connect(m_sessionEnd, &SessionEnd::endRequested, this, &TarnoApp::endSession);
    connect(m_sessionEnd, &SessionEnd::keepRequested, m_documents, &DocumentController::keepEveryEditNow);
}

TarnoCommands::Context TarnoApp::menuContext(QWidget* window)
{
    TarnoCommands::Context context;
    context.window = window;
    context.documents = m_documents;
    context.quit = [this] { quit(); };
    context.openUrl = openUrl;
    context.showSettings = [this] { showSettingsWindow(); };
    return context;
}

TarnoApp::~TarnoApp()
{
    qApp->removeEventFilter(this);
    // A question still waiting for a window has no parent to delete it.
    if (m_question && !m_question->parentWidget())
        delete m_question;
    delete m_welcome;
    delete m_settings;
}

void TarnoApp::launch(const QStringList& files)
{
    if (removeStaleTemporaryFiles)
        removeStaleTemporaryFiles();
    startWatchdog();
    if (QFile::exists(QLatin1String(appIconPath)))
        QApplication::setWindowIcon(QIcon(QLatin1String(appIconPath)));
    qApp->installEventFilter(this);
    checkDefaultAppStatus();
    QTimer::singleShot(0, this, [this, files] {
        if (!files.isEmpty())
            m_documents->openFiles(files);
        else
            launchBehavior();
        // Edits a Tarno that ended unasked kept aside come back.
        m_documents->reopenRecoveryCopies();
    });
}

void TarnoApp::launchBehavior()
{
    const QString behavior = m_preferences.newWindowBehavior();
    if (behavior == QLatin1String("blank") || behavior == QLatin1String("welcome_disabled")) {
        m_documents->newDocument();
    } else if (behavior == QLatin1String("open")) {
        m_documents->showOpenDialog([this] {
            // Nothing chosen at launch: the welcome window, not an empty screen.
            if (m_documents->windows().isEmpty() && !m_documents->isOpening())
                showWelcomeWindow();
        });
    } else {
        showWelcomeWindow();
    }
}

void TarnoApp::reopen()
{
    // A minimised window is still open, and so is one whose file is still
    // coming in: it comes back rather than a new one.
    if (DocumentWindow* window = m_documents->frontWindow()) {
        window->bringToFront();
        return;
    }
    if (m_welcome && m_welcome->isVisible()) {
        showWelcomeWindow();
        return;
    }
    if (m_preferences.newWindowBehavior() == QLatin1String("welcome"))
        showWelcomeWindow();
    else
        m_documents->newDocument();
}

void TarnoApp::openFiles(const QStringList& files)
{
    m_documents->openFiles(files);
}

void TarnoApp::showWelcomeWindow()
{
    if (m_welcome && m_welcome->isVisible()) {
        m_welcome->raise();
        m_welcome->activateWindow();
        return;
    }
    delete m_welcome;
    WelcomeView::Actions actions;
    const QPointer<DocumentController> documents(m_documents);
    actions.newDocument = [documents]() -> QWidget* {
        return documents ? documents->newDocument() : nullptr;
    };
    actions.showOpenDialog = [this, documents] {
        if (!documents)
            return;
        documents->showOpenDialog([this] {
            // Nothing chosen: back to the welcome window, not an empty screen.
            if (m_documents->windows().isEmpty() && !m_documents->isOpening())
                showWelcomeWindow();
        });
    };
    actions.openFile = [documents](const QString& path) {
        if (documents)
            documents->openFiles({path});
    };
    actions.dismiss = [this] { m_documents->keyHandover().closeOnceHandedOver(m_welcome); };
    m_welcome = new WelcomeWindow(m_preferences, *m_recents, std::move(actions));
    TarnoCommands::Context menus = menuContext(m_welcome);
    // Ctrl+O here is the window's own "Open existing".
    menus.openDocument = [view = QPointer<WelcomeView>(m_welcome->view())] {
        if (view)
            view->openExisting();
    };
    TarnoCommands::build(*m_welcome->menuBar(), menus);
    m_welcome->installEventFilter(this);
    m_welcome->show();
    m_welcome->raise();
    m_welcome->activateWindow();
    placeQuestion();
}

void TarnoApp::checkDefaultApplication()
{
    if (m_preferences.suppressDefaultAppPrompt())
        return;
    // The prompt waits for the answer and for the delay, whichever is later,
    // so a slow desktop registry never holds up the first window.
    struct Pending
    {
        bool asked = false;
        bool answered = false;
        bool isDefault = false;
        bool due = false;
    };
    auto pending = std::make_shared<Pending>();
    const auto promptWhenReady = [this, pending] {
        if (pending->answered && pending->due && !pending->isDefault)
            showDefaultAppPrompt();
    };
    // Asking runs a shell script and a dozen programs, which would compete
    // with the first window for the processor: the registry is asked once
    // a window has been painted, or when the prompt is due if none has.
    const auto ask = [this, pending, promptWhenReady] {
        if (std::exchange(pending->asked, true))
            return;
        m_defaultApplication->checkIsDefault([pending, promptWhenReady](bool isDefault) {
            pending->answered = true;
            pending->isDefault = isDefault;
            promptWhenReady();
        });
    };
    if (m_windowPainted)
        ask();
    else
        m_afterFirstPaint = ask;
    QTimer::singleShot(defaultAppPromptDelay, this, [pending, promptWhenReady, ask] {
        pending->due = true;
        ask();
        promptWhenReady();
    });
}

void TarnoApp::showDefaultAppPrompt()
{
    if (m_question || m_isDefaultApplication)
        return;
    m_question = new DefaultAppQuestion;
    connect(m_question, &DefaultAppQuestion::answered, this, [this](DefaultAppQuestion::Answer answer) {
        if (answer == DefaultAppQuestion::Answer::setAsDefault) {
            m_defaultApplication->makeDefault(DefaultApplication::launchTypes(), [](bool succeeded) {
                if (succeeded)
                    return;
                auto* failed = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarno"),
                                               DefaultApplication::failureMessage(), QMessageBox::Ok);
                failed->setObjectName(QStringLiteral("defaultAppFailure"));
                failed->setAttribute(Qt::WA_DeleteOnClose);
                failed->open();
            });
        } else if (answer == DefaultAppQuestion::Answer::dontAskAgain) {
            m_preferences.setValue(QLatin1String(PreferenceKeys::suppressDefaultAppPrompt), true);
        }
        // "Not Now" stores nothing: the next launch asks again.
    });
    placeQuestion();
}

void TarnoApp::placeQuestion()
{
    if (!m_question)
        return;
    // A document window that shows it keeps it; the welcome window hands it
    // to the first document window.
    const QWidget* host = m_question->parentWidget() ? m_question->window() : nullptr;
    if (host && host->isVisible() && qobject_cast<const DocumentWindow*>(host))
        return;
    // The window in front is the one the user is most likely typing in.
    for (DocumentWindow* window : m_documents->windows()) {
        auto* editor = qobject_cast<TarnoEditorView*>(window->centralWidget());
        if (window->isVisible() && editor) {
            editor->addNotice(m_question);
            return;
        }
    }
    if (m_welcome && m_welcome->isVisible()) {
        if (host != m_welcome)
            m_welcome->addNotice(m_question);
        return;
    }
    // No window yet (the launch's open dialog is up): it waits, without a
    // parent, for the first document or welcome window.
    m_question->hide();
    m_question->setParent(nullptr);
}

WelcomeWindow* TarnoApp::welcomeWindow() const
{
    return m_welcome;
}

void TarnoApp::showSettingsWindow()
{
    if (!m_settings) {
        m_settings = new SettingsWindow(m_preferences, *m_defaultApplication, QLatin1String(appIconPath));
        m_settings->setOpenUrl(openUrl);
        TarnoCommands::build(*m_settings->menuBar(), menuContext(m_settings));
        m_settings->installEventFilter(this);
    }
    // On the screen the user works on, whole: a scaled or small screen has
    // less room than the window's usual size.
    const QWidget* active = QApplication::activeWindow();
    if (QScreen* screen = WindowPlacement::screenFor(active))
        m_settings->fitInto(screen->availableGeometry());
    // First opened, it comes up in the middle of that screen; later it
    // returns where the user left it.
    if (!m_settings->isVisible() && !m_settings->testAttribute(Qt::WA_Moved))
        WindowPlacement::place(m_settings, active);
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

SettingsWindow* TarnoApp::settingsWindow() const
{
    return m_settings;
}

void TarnoApp::quit()
{
    if (m_welcome)
        m_welcome->hide();
    if (m_settings)
        m_settings->hide();
    m_documents->closeAll([] { QCoreApplication::quit(); });
}

void TarnoApp::endSession()
{
    if (std::exchange(m_ending, true))
        return;
    // Keys typed while this thread was busy (a long file coming in, say)
    // may still wait behind the signal, some still with the display server
    // on a loaded machine: they are the user's words too. A round trip to
    // the server brings in what it has.
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::AllEvents, pendingInputMs);
    m_keptEverything = m_documents->keepEveryEditBefore(m_sessionEnd->orderlyEnd() - leavingTime);
    leave();
}

void TarnoApp::finishEnding()
{
    m_sessionEnd->finish();
}

void TarnoApp::quitWhenNothingIsOpen()
{
    if (!m_documents->windows().isEmpty() || m_documents->isOpening())
        return;
    if ((m_welcome && m_welcome->isVisible()) || (m_settings && m_settings->isVisible()))
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->inherits("QDialog"))
            return; // an open or save dialog hands over to a document next
    }
    QCoreApplication::quit();
}

bool TarnoApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_windowPainted) {
        m_windowPainted = true;
        if (m_afterFirstPaint)
            QTimer::singleShot(0, this, std::exchange(m_afterFirstPaint, {}));
    } else if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            decorateOnFirstActivation(widget);
    } else if (event->type() == QEvent::Close && (watched == m_welcome || watched == m_settings)) {
        QTimer::singleShot(0, this, &TarnoApp::quitWhenNothingIsOpen);
    }
    return QObject::eventFilter(watched, event);
}

void TarnoApp::decorateOnFirstActivation(QWidget* window)
{
    // Document windows and the settings window only: dialogs and the welcome
    // window keep the platform's look.
    const bool wanted =
        qobject_cast<DocumentWindow*>(window) || window->property("tarnoPageBackground").toBool();
    if (!wanted || window->windowTitle() == WelcomeWindow::title ||
        window->property(decoratedProperty).toBool())
        return;
    window->setProperty(decoratedProperty, true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, pageBackground.resolved(palette));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

} // namespace tarno
