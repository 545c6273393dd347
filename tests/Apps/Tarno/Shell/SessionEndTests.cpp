// The session ends (logout, shutdown, the terminal closed): the signal
// that says so never costs what was typed since the last autosave. Each
// edited document is written where autosave would write it, every other
// one is kept as a recovery copy that the next launch offers, and then
// Tarno leaves.

#include "ShellTestSupport.h"

#include "../../../../bench/LaunchedTarno.h"
#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Commands/FootnotePopover.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "LongDocuments.h"
#include "OtherProgram.h"
#include "QtTestEnvironment.h"
#include "Shell/CopyAhead.h"
#include "Shell/RecoveryCopies.h"
#include "Shell/SessionEnd.h"
#include "SlowConverter.h"
#include "Window/NoticeStrip.h"
#include "Window/TarnoEditorActions.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

using namespace std::chrono_literals;

class SessionEnding : public ShellFixture
{
protected:
    // Recovery copies fall due soon after a pause, so that a test need not
    // wait seconds for them.
    static constexpr CopyAhead::Delays quickCopies{150ms, 2000ms, 50ms, 500ms};

    DocumentWindow* openToType(const QString& path) { return test::openToType(*app, path); }

    // The session's end is given `orderly` and `writes`, as a real one is
    // given seconds; its deadline, should it come, is only watched: the
    // process it would end is the tests'.
    void endWithin(std::chrono::milliseconds orderly, std::chrono::milliseconds writes)
    {
        app->sessionEnd().setTimes(orderly, writes);
        app->sessionEnd().watchOnly([](int) {});
    }

    // The user stops typing for a while: the copies due meanwhile are
    // written.
    void pause()
    {
        QTest::qWait(int(3 * quickCopies.pause.count()));
        app->documents().recoveryCopies().waitForDone();
        turns();
    }

    // Whether `words` are in a recovery copy; read without turning the
    // event loop.
    bool inACopy(const QString& words) const
    {
        const QList<RecoveryCopies::Copy> copies = app->documents().recoveryCopies().found();
        return std::any_of(copies.begin(), copies.end(), [&words](const RecoveryCopies::Copy& copy) {
            return savedText(copy.copyPath).contains(words);
        });
    }

    static QString savedText(const QString& path)
    {
        return TarnoDocument(ReadConfiguration::fromFile(path)).text();
    }

    // Opens `path` beside the windows already open and returns its window
    // once the document is in it and it has the keys.
    DocumentWindow* openBeside(const QString& path)
    {
        app->documents().openFiles({path});
        DocumentWindow* window = nullptr;
        const bool shown = waitFor([&] {
            const OpenDocument* document = app->documents().documentAt(path);
            window = document ? document->window() : nullptr;
            return window && QGuiApplication::focusWindow() == window->windowHandle();
        });
        return shown ? window : nullptr;
    }

    // Opens a Word 97-2004 file, which the office suite (a stand-in that
    // reads it as `text`) converts first, and returns its window once the
    // document is in it and it has the keys.
    DocumentWindow* openWordDocument(const QString& path, const std::string& text)
    {
        SlowConverter reading(
            bytesOf(docxtest::packageWithBody("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>")));
        reading.release();
        DocumentWindow* window = openToType(path);
        const bool came = window && waitFor([&] { return app->documents().documentOf(window) != nullptr; });
        return came && activate(window) ? window : nullptr;
    }

    // The office suite's private folders of the conversions under way.
    static QStringList conversionFolders()
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("tarno-doc-*")}, QDir::Dirs);
    }

    // A Word 97-2004 letter and two long documents, a word typed into each:
    // "Alpha", then "Bravo" and "Charlie" into the long ones, in front.
    struct ThreeEdited
    {
        QString letter;
        std::vector<std::pair<QString, QString>> typed;
    };
    // Opens and edits them; false when a window never took the keys.
    bool editThree(ThreeEdited& edited)
    {
        edited.letter = file(QStringLiteral("letter.doc"), SlowConverter::wordDocument());
        if (!openWordDocument(edited.letter, "As the suite read it.") ||
            !typeIntoFocus(QStringLiteral("Alpha ")))
            return false;
        edited.typed = {{file(QStringLiteral("book.docx"), longDocx()), QStringLiteral("Bravo")},
                        {file(QStringLiteral("essay.odt"), longOdt()), QStringLiteral("Charlie")}};
        for (const auto& [path, word] : edited.typed) {
            if (!openBeside(path) || !typeIntoFocus(word + QLatin1Char(' ')))
                return false;
        }
        return true;
    }
    // Every word typed is in its document's file or recovery copy.
    void expectEveryWordKept(const ThreeEdited& edited) const
    {
        EXPECT_TRUE(copyKeptFor(edited.letter).startsWith(QStringLiteral("Alpha As the suite read it.")));
        for (const auto& [path, word] : edited.typed) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(savedText(path).startsWith(word + QStringLiteral(" Chapter 1")) ||
                        copyKeptFor(path).startsWith(word + QStringLiteral(" Chapter 1")));
        }
    }

    // The text of the recovery copy kept for `path`; empty when there is none.
    QString copyKeptFor(const QString& path) const
    {
        const QString wanted = QFileInfo(path).canonicalFilePath();
        for (const RecoveryCopies::Copy& copy : app->documents().recoveryCopies().found()) {
            if (QFileInfo(copy.note.originalPath).canonicalFilePath() == wanted)
                return savedText(copy.copyPath);
        }
        return {};
    }
};

} // namespace

TEST_F(SessionEnding, WordsTypedJustBeforeTheSignalAreKept)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        bool left = false;
        start().leave = [&] { left = true; };
        const QString notes = file(QStringLiteral("notes.md"), "First line\n");
        DocumentWindow* window = openToType(notes);
        ASSERT_TRUE(window);
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("Typed in the file. ")));
        DocumentWindow* untitled = app->documents().newDocument();
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == untitled->windowHandle(); }));
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("Typed in a new document")));

        ::kill(::getpid(), signal);
        ASSERT_TRUE(waitFor([&] { return left; }));

        // Written in place, as autosave would have done 30 seconds later.
        EXPECT_EQ(savedText(notes), QStringLiteral("Typed in the file. First line"));
        // A new document has no file: its words wait in a recovery copy.
        const QList<RecoveryCopies::Copy> copies = app->documents().recoveryCopies().found();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(copies.front().note.originalPath.isEmpty());
        EXPECT_EQ(savedText(copies.front().copyPath), QStringLiteral("Typed in a new document"));

        // Nothing was closed, nothing asked: the next launch offers the copy.
        app.reset();
        start().launch({});
        ASSERT_TRUE(waitFor([] {
            const auto windows = visibleWindows<DocumentWindow>();
            return windows.size() == 1 &&
                   bodyText(windows.front()) == QStringLiteral("Typed in a new document");
        }));
        TearDown();
        QDir(dir.filePath(QStringLiteral("Recovery"))).removeRecursively();
    }
}

TEST_F(SessionEnding, TheSessionManagersRequestKeepsEverythingAndLeavesTheWindowsOpen)
{
    bool left = false;
    start().leave = [&] { left = true; };
    const QString notes = file(QStringLiteral("notes.md"), "First line\n");
    DocumentWindow* window = openToType(notes);
    ASSERT_TRUE(window);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Kept. ")));

    app->documents().keepEveryEditNow();

    EXPECT_EQ(savedText(notes), QStringLiteral("Kept. First line"));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(left);
}

// A note still being typed into its popover is part of the document too:
// the end of the session keeps it as closing the popover would.
TEST_F(SessionEnding, ANoteBeingTypedWhenTheSessionEndsIsKept)
{
    bool left = false;
    start().leave = [&] { left = true; };
    const QString notes = file(QStringLiteral("notes.md"), "First line\n");
    DocumentWindow* window = openToType(notes);
    ASSERT_TRUE(window);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Noted")));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return FootnotePopoverController::shared().popup() != nullptr; }));
    turns(); // the popover's field takes the keys
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("typed in the note")));

    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return left; }));

    QFile saved(notes);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("typed in the note"));
}

// A comment or a link address being typed into its form when the session
// ends is kept as Add or Apply would keep it.
TEST_F(SessionEnding, ACommentOrLinkBeingTypedWhenTheSessionEndsIsKept)
{
    const Bytes docx = docxtest::packageWithBody(R"(<w:p><w:r><w:t>Saved words</w:t></w:r></w:p>)");
    struct Case
    {
        const char* name;
        std::function<void(DocumentWindow*)> open;
        const char* typed;
        std::function<bool(const RichDocument&)> kept;
    };
    const std::vector<Case> cases = {
        {"comment", [](DocumentWindow* window) { editorOf(window)->editorActions().addComment(); },
         "typed in the comment",
         [](const RichDocument& saved) {
             return saved.comments.size() == 1 && saved.comments.front().text == "typed in the comment";
         }},
        {"link",
         [](DocumentWindow*) {
             QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_K, Qt::ControlModifier);
         },
         "example.org/typed",
         [](const RichDocument& saved) { return docxtest::linksTo(saved, "https://example.org/typed"); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        bool left = false;
        start().leave = [&] { left = true; };
        const QString path =
            file(QStringLiteral("saved.docx"),
                 QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
        DocumentWindow* window = openToType(path);
        ASSERT_TRUE(window);
        // "Saved" chosen, then the form opened for it.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Right,
                        Qt::ControlModifier | Qt::ShiftModifier);
        turns();
        each.open(window);
        ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        turns(); // the form's field takes the keys
        ASSERT_TRUE(typeIntoFocus(QLatin1String(each.typed)));

        ::kill(::getpid(), SIGTERM);
        ASSERT_TRUE(waitFor([&] { return left; }));

        const RichDocument reread = docxtest::readFile(path.toStdString());
        EXPECT_TRUE(each.kept(reread));
        EXPECT_EQ(docxtest::plainText(reread.paragraphs().front()), "Saved words");
        TearDown();
    }
}

// The session ends with a Word 97-2004 document and two long ones edited.
// Every word is kept, recovery copies first: the office suite's save of the
// first (a stand-in that fails, and only once the copies are there) does not
// hold the others up, and what does not reach its file is in a copy that the
// next launch offers.
TEST_F(SessionEnding, EveryEditedDocumentIsKeptRecoveryCopiesFirst)
{
    bool left = false;
    start().leave = [&] { left = true; };
    // Nothing is copied ahead: every copy is the end's own.
    app->documents().setCopyDelays({1h, 1h, 1h, 1h});
    ThreeEdited edited;
    ASSERT_TRUE(editThree(edited));
    SlowConverter saving(QByteArray(), true);
    // The suite answers once a copy of each document is there.
    const QDir recovery(dir.filePath(QStringLiteral("Recovery")));
    std::thread suite([&] {
        QDeadlineTimer bound(60000);
        while (recovery.entryList({QStringLiteral("*.json")}, QDir::Files).size() < 3 && !bound.hasExpired())
            QThread::msleep(10);
        saving.release();
    });

    ::kill(::getpid(), SIGTERM);
    const bool ended = waitFor([&] { return left; });
    suite.join();
    ASSERT_TRUE(ended);

    EXPECT_TRUE(saving.ended());
    EXPECT_EQ(conversionFolders(), QStringList());
    expectEveryWordKept(edited);
    // Each copy left, and only those, comes back at the next launch.
    const QList<RecoveryCopies::Copy> copies = app->documents().recoveryCopies().found();
    app.reset();
    start().launch({});
    ASSERT_TRUE(waitFor([&] { return visibleWindows<DocumentWindow>().size() == copies.size(); }));
    turns();
    EXPECT_EQ(visibleWindows<DocumentWindow>().size(), copies.size());
    QStringList titles;
    for (DocumentWindow* window : visibleWindows<DocumentWindow>())
        titles.push_back(window->windowTitle());
    EXPECT_TRUE(titles.contains(QStringLiteral("letter (Recovered)[*]")));
}

// Three documents are edited, a Word 97-2004 document and two long ones, and
// left for a moment; then the session ends on a machine that gives Tarno no
// time to write anything (a switch holds the writers back). Every word is
// still in its file or in the recovery copy written during the pause, which
// the next launch offers, and the exit says so.
TEST_F(SessionEnding, EveryWordLeftForAPauseIsKeptWhenTheEndGetsNoTime)
{
    bool left = false;
    start().leave = [&] { left = true; };
    app->documents().setCopyDelays(quickCopies);
    endWithin(3s, 1s);
    ThreeEdited edited;
    ASSERT_TRUE(editThree(edited));
    pause();

    app->documents().holdWritersAtSessionEnd(true);
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return left; }));
    app->documents().holdWritersAtSessionEnd(false);

    expectEveryWordKept(edited);
    EXPECT_TRUE(app->keptEverything());
}

// Words typed just before a session's end that gets no time to write them
// are lost, and the exit does not claim otherwise.
TEST_F(SessionEnding, TheExitSaysSoWhenAnEditCouldNotBeKept)
{
    bool left = false;
    start().leave = [&] { left = true; };
    endWithin(2s, 1s);
    DocumentWindow* untitled = app->documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == untitled->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Typed at the last moment")));

    app->documents().holdWritersAtSessionEnd(true);
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return left; }));
    app->documents().holdWritersAtSessionEnd(false);

    EXPECT_FALSE(inACopy(QStringLiteral("Typed at the last moment")));
    EXPECT_FALSE(app->keptEverything());
}

// The main thread is held past the deadline (another window's long layout,
// say) when the session ends: the deadline ends the process without it.
// What was typed into a new document, and into the window of a file still
// being opened, was copied during the pause before, and is kept.
TEST_F(SessionEnding, WordsTypedBeforeAPauseAreKeptWhileTheMainThreadIsHeldPastTheDeadline)
{
    bool left = false;
    start().leave = [&] { left = true; };
    app->documents().setCopyDelays(quickCopies);
    std::atomic<int> endedBy{0};
    app->sessionEnd().setTimes(1000ms, 500ms);
    app->sessionEnd().watchOnly([&endedBy](int signal) { endedBy = signal; });
    DocumentWindow* untitled = app->documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == untitled->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Typed in a new document")));
    // The suite converts the letter for as long as the test runs.
    SlowConverter converting(bytesOf(docxtest::packageWithBody("<w:p/>")));
    app->documents().openFiles({file(QStringLiteral("letter.doc"), SlowConverter::wordDocument())});
    ASSERT_TRUE(waitFor([&] {
        const QWindow* focus = QGuiApplication::focusWindow();
        return converting.started() && focus && focus != untitled->windowHandle();
    }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Typed while it opens")));
    pause();

    ::kill(::getpid(), SIGTERM);
    // Held: this thread does not come back to its event loop until the
    // deadline has ended the process.
    for (int k = 0; k < 3000 && !endedBy; ++k)
        std::this_thread::sleep_for(10ms);

    EXPECT_EQ(endedBy, SIGTERM);
    EXPECT_TRUE(inACopy(QStringLiteral("Typed in a new document")));
    EXPECT_TRUE(inACopy(QStringLiteral("Typed while it opens")));
    converting.release();
    ASSERT_TRUE(waitFor([&] { return left; }));
}

// A save was under way when the session ended, and finished only as the
// process went, with nothing left to run on the main thread: the recovery
// copy of the same edits goes with it, and is not offered again.
TEST_F(SessionEnding, NoCopyOutlivesASaveThatFinishedFirst)
{
    bool left = false;
    start().leave = [&] { left = true; };
    app->documents().setCopyDelays(quickCopies);
    endWithin(2s, 1s);
    const Bytes docx = docxtest::packageWithBody(R"(<w:p><w:r><w:t>First line</w:t></w:r></w:p>)");
    const QString notes = file(QStringLiteral("notes.docx"), bytesOf(docx));
    DocumentWindow* window = openToType(notes);
    ASSERT_TRUE(window);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Saved words ")));
    pause();
    app->documents().holdSaves(true);
    app->documents().saveFromMenu(window);

    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return left; }));
    app->documents().holdSaves(false);
    const std::function<bool()> writing = app->documents().writesUnderWay();
    for (int k = 0; k < 3000 && writing(); ++k)
        std::this_thread::sleep_for(10ms);

    EXPECT_EQ(savedText(notes), QStringLiteral("Saved words First line"));
    EXPECT_EQ(app->documents().recoveryCopies().found().size(), 0);
}

// Tarno wrote a file, and the edits made after that save could only be
// kept in a recovery copy (a plain text file made bold, which a save in
// place would lose). The next launch offers them, and does not say the file
// was not changed.
TEST_F(SessionEnding, ACopyOfEditsAfterASaveSaysTheFileHoldsTheSave)
{
    start().leave = [] {};
    const QString notes = file(QStringLiteral("notes.txt"), "First line\n");
    DocumentWindow* window = openToType(notes);
    ASSERT_TRUE(window);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Saved ")));
    app->documents().saveFromMenu(window);
    ASSERT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(window->isWindowModified());

    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return app->isEnding(); }));
    turns();

    app.reset();
    start().launch({});
    DocumentWindow* recovered = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto windows = visibleWindows<DocumentWindow>();
        recovered = windows.isEmpty() ? nullptr : windows.front();
        return recovered && recovered->findChild<NoticeStrip*>(QStringLiteral("recoveredNotice"));
    }));
    const QString said =
        recovered->findChild<NoticeStrip*>(QStringLiteral("recoveredNotice"))->detailLabel().text();
    EXPECT_FALSE(said.contains(QStringLiteral("The file itself was not changed"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\u201cnotes.txt\u201d")));
    EXPECT_EQ(savedText(notes), QStringLiteral("Saved First line\n"));
}

// The suite is writing a Word 97-2004 document when the session ends: the
// words are kept in a recovery copy, the conversion ends, and its temporary
// folder, which holds a copy of the words, goes with it. The file is left as
// it was.
TEST_F(SessionEnding, AWordDocumentBeingWrittenIsKeptAndItsConversionEnds)
{
    bool left = false;
    start().leave = [&] { left = true; };
    // The suite is given the time a session's end leaves it, and never
    // finishes.
    endWithin(4s, 1500ms);
    const QString letter = file(QStringLiteral("letter.doc"), SlowConverter::wordDocument());
    DocumentWindow* window = openWordDocument(letter, "As the suite read it.");
    ASSERT_TRUE(window);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Dear reader, ")));
    SlowConverter saving(bytesOf(docxtest::packageWithBody("<w:p/>")));
    app->documents().saveFromMenu(window);
    ASSERT_TRUE(waitFor([&] { return saving.started(); }));
    ASSERT_FALSE(conversionFolders().isEmpty());

    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return left; }));

    EXPECT_TRUE(saving.ended());
    EXPECT_EQ(conversionFolders(), QStringList());
    EXPECT_EQ(copyKeptFor(letter), QStringLiteral("Dear reader, As the suite read it."));
    QFile kept(letter);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), SlowConverter::wordDocument());
}

// The orderly end may never come: the main thread can be held by one long
// step. The deadline then lets the writes under way finish and ends the
// process itself.
TEST(SessionEndDeadline, WaitsForTheWritesUnderWayThenEndsTheProcess)
{
    using namespace std::chrono_literals;
    std::atomic<int> asked{0};
    std::atomic<int> askedAtEnd{-1};
    std::atomic<int> endedBy{0};
    SessionEnd::Deadline deadline;
    deadline.orderly = 50ms;
    deadline.writes = 60s;
    deadline.writesUnderWay = [&] { return ++asked < 5; };
    deadline.endProcess = [&](int signal) {
        askedAtEnd = asked.load();
        endedBy = signal;
    };
    SessionEnd end(std::move(deadline));

    ::kill(::getpid(), SIGTERM);
    // This thread does not turn its event loop: it stands for one that is
    // held.
    for (int k = 0; k < 3000 && !endedBy; ++k)
        std::this_thread::sleep_for(10ms);

    EXPECT_EQ(endedBy, SIGTERM);
    EXPECT_EQ(askedAtEnd, 5);
    turns(); // the main thread's own notice of the signal goes unanswered
}

TEST(SessionEndDeadline, AnEndThatCameInTimeCallsItOff)
{
    using namespace std::chrono_literals;
    std::atomic<bool> ended{false};
    {
        SessionEnd::Deadline deadline;
        deadline.orderly = 60s;
        deadline.endProcess = [&](int) { ended = true; };
        SessionEnd end(std::move(deadline));
        ::kill(::getpid(), SIGHUP);
        std::this_thread::sleep_for(20ms);
        turns();
    }
    EXPECT_FALSE(ended);
}

// On a machine whose processor a few busy programs hold, the end's own work
// runs ahead of them, where the system lets a program ask for that: the
// main thread, the threads already there, and those started from then on.
TEST(SessionEndDeadline, TheEndsWorkRunsAheadOfTheMachinesOtherWork)
{
    using namespace std::chrono_literals;
    const auto niceOf = [](pid_t thread) { return ::getpriority(PRIO_PROCESS, id_t(thread)); };
    std::atomic<bool> permitted{false};
    std::thread([&] { permitted = ::setpriority(PRIO_PROCESS, id_t(::gettid()), -15) == 0; }).join();
    if (!permitted)
        GTEST_SKIP() << "this process may not raise its threads' priority";
    std::atomic<pid_t> worker{0};
    std::atomic<bool> done{false};
    std::thread working([&] {
        worker = ::gettid();
        while (!done)
            std::this_thread::sleep_for(5ms);
    });
    while (!worker)
        std::this_thread::sleep_for(1ms);
    {
        SessionEnd::Deadline deadline;
        deadline.orderly = 60s;
        deadline.endProcess = [](int) {};
        SessionEnd end(std::move(deadline));
        ASSERT_EQ(niceOf(::gettid()), 0);

        ::kill(::getpid(), SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return niceOf(worker) < 0 && niceOf(::gettid()) < 0; }, 5000));
        std::atomic<int> started{1};
        std::thread([&] { started = niceOf(::gettid()); }).join();
        EXPECT_LT(started, 0);
        turns();
    }
    done = true;
    working.join();
    // The rest of this process's tests run as before.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 0);
}

namespace {

// The application, built beside this binary unless TARNO_BINARY names
// another, started as a user starts it.
class LaunchedApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application's temporary folder is this binary's, whose sweeps
        // at launch touch nothing of anyone else's.
        (void)userFolders();
        m_chosen = qEnvironmentVariableIsSet("TARNO_BINARY");
        if (!m_chosen)
            qputenv("TARNO_BINARY", QByteArrayLiteral(TARNO_APP_DIR "/tarno"));
    }
    void TearDown() override
    {
        if (!m_chosen)
            qunsetenv("TARNO_BINARY");
    }

    // A temporary folder of the application's own, in its home, named to it
    // by `environment` with what else that gives it.
    struct Temporary
    {
        QString folder;
        QProcessEnvironment environment;

        QStringList entries(const QString& pattern = QStringLiteral("*")) const
        {
            return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot);
        }
    };
    static Temporary temporaryIn(const LaunchHome& home, QProcessEnvironment environment = {})
    {
        Temporary temporary{QDir(home.folder()).filePath(QStringLiteral("tmp")), std::move(environment)};
        QDir().mkpath(temporary.folder);
        temporary.environment.insert(QStringLiteral("TMPDIR"), temporary.folder);
        return temporary;
    }

    // Well beyond the application's own bound on its end, and far short of
    // what held it before there was one.
    static constexpr int endMs = 60000;
    // What a test that asserts what is kept gives the session's end.
    static constexpr int patientMs = 180000;

private:
    bool m_chosen = false;
};

} // namespace

TEST_F(LaunchedApplication, EndsSoonAfterTheSignalWhileItsMainThreadIsHeld)
{
    LaunchHome home(QStringLiteral("notes.md"), "First line\n");
    QProcessEnvironment held;
    held.insert(QStringLiteral("TARNO_TEST_BLOCK_MAIN_THREAD"), QStringLiteral("600"));
    LaunchedTarno tarno(home.folder(), home.file(), held);
    ASSERT_GE(tarno.waitForSaying("tarno: main thread blocked", endMs), 0);

    ::kill(pid_t(tarno.processId()), SIGTERM);

    EXPECT_TRUE(tarno.waitForEnd(endMs));
}

// Whatever the main thread is doing, what the application started ends with
// it: the office suite converting a Word 97-2004 file, in a session of its
// own, and the conversion's folder, which holds a copy of the document.
TEST_F(LaunchedApplication, AConversionUnderWayEndsWithTheApplicationWhileItsMainThreadIsHeld)
{
    SlowConverter converter(bytesOf(docxtest::packageWithBody("<w:p/>")));
    LaunchHome home(QStringLiteral("letter.doc"), SlowConverter::wordDocument());
    QProcessEnvironment held;
    held.insert(QStringLiteral("TARNO_TEST_BLOCK_MAIN_THREAD"), QStringLiteral("600"));
    const Temporary temporary = temporaryIn(home, held);
    LaunchedTarno tarno(home.folder(), home.file(), temporary.environment);
    ASSERT_GE(tarno.waitForSaying("tarno: main thread blocked", endMs), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter.started(); }, endMs));

    ::kill(pid_t(tarno.processId()), SIGTERM);

    ASSERT_TRUE(tarno.waitForEnd(endMs));
    EXPECT_TRUE(converter.ended());
    EXPECT_EQ(temporary.entries(), QStringList());
}

// A Tarno killed while the office suite converted a Word 97-2004 file
// leaves the conversion's folder, which holds a copy of the document, and
// the suite at work in a session of its own. The next launch removes both.
TEST_F(LaunchedApplication, AConversionLeftByAKilledTarnoGoesAtTheNextLaunch)
{
    SlowConverter converter(bytesOf(docxtest::packageWithBody("<w:p/>")));
    LaunchHome home(QStringLiteral("letter.doc"), SlowConverter::wordDocument());
    const Temporary temporary = temporaryIn(home);
    const auto folders = [&temporary] { return temporary.entries(QStringLiteral("tarno-doc-*")); };
    {
        LaunchedTarno killed(home.folder(), home.file(), temporary.environment);
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter.started(); }, endMs));
    } // killed as `kill -9` kills
    ASSERT_EQ(folders().size(), 1);
    ASSERT_TRUE(converter.running());
    // A folder is taken for one left behind only once it is a moment old.
    QTest::qWait(2500);

    const QString notes = QDir(home.folder()).filePath(QStringLiteral("home/notes.md"));
    QFile(notes).open(QIODevice::WriteOnly);
    LaunchedTarno next(home.folder(), notes, temporary.environment);

    EXPECT_TRUE(QTest::qWaitFor([&] { return folders().isEmpty(); }, endMs));
    EXPECT_TRUE(converter.ended());
}

// The temporary copy of a long file being opened goes with the application
// when the session ends before the file is in.
TEST_F(LaunchedApplication, TheTemporaryCopyOfAFileBeingOpenedGoesWithTheApplication)
{
    LaunchHome home(QStringLiteral("essay.odt"), longOdt());
    const Temporary temporary = temporaryIn(home);
    const auto copies = [&temporary] { return temporary.entries(QStringLiteral("tarno-ooxml-*")); };
    LaunchedTarno tarno(home.folder(), home.file(), temporary.environment);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !copies().isEmpty(); }, endMs));

    ::kill(pid_t(tarno.processId()), SIGTERM);

    ASSERT_TRUE(tarno.waitForEnd(endMs));
    EXPECT_EQ(copies(), QStringList());
}

// A key that edits waits for the rest of a long file; it and the signal that
// follows it are both answered, and the words go into the file.
TEST_F(LaunchedApplication, WordsTypedWhileALongFileComesInAreWrittenWhenTheSessionEnds)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    // Every paragraph with a property of its own that the editor only keeps.
    std::string body;
    for (int n = 0; n < 20000; ++n) {
        const std::string number = std::to_string(n);
        body +=
            "<w:p><w:pPr><w:kept" + number + "/></w:pPr><w:r><w:t>Paragraph " + number + "</w:t></w:r></w:p>";
    }
    const Bytes docx = docxtest::packageWithBody(body);
    LaunchHome home(QStringLiteral("long.docx"),
                    QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
    // What is written, not how soon: on a loaded machine the rest of the
    // file, and then its save, may take minutes.
    QProcessEnvironment patient;
    patient.insert(QStringLiteral("TARNO_TEST_SESSION_END_SECONDS"), QString::number(patientMs / 1000));
    LaunchedTarno tarno(home.folder(), home.file(), patient);
    ASSERT_GE(tarno.waitForFirstPage(endMs), 0);
    // The window manager gives the new window the keys a moment after it shows.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            QByteArray name;
            return xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}, &name) &&
                   name.contains("long.docx");
        },
        endMs));

    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("Typed ")}));
    ::kill(pid_t(tarno.processId()), SIGTERM);

    ASSERT_TRUE(tarno.waitForEnd(patientMs + endMs));
    const std::vector<Paragraph> paragraphs = docxtest::readFile(home.file().toStdString()).paragraphs();
    ASSERT_EQ(paragraphs.size(), 20000u);
    EXPECT_EQ(docxtest::plainText(paragraphs.front()), "Typed Paragraph 0");
    EXPECT_EQ(docxtest::plainText(paragraphs.back()), "Paragraph 19999");
}
