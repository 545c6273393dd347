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
#include "OtherProgram.h"
#include "QtTestEnvironment.h"
#include "Shell/RecoveryCopies.h"
#include "Shell/SessionEnd.h"
#include "Window/TarnoEditorActions.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

class SessionEnding : public ShellFixture
{
protected:
    DocumentWindow* openToType(const QString& path) { return test::openToType(*app, path); }

    static QString savedText(const QString& path)
    {
        return TarnoDocument(ReadConfiguration::fromFile(path)).text();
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
        EXPECT_TRUE(copies.front().originalPath.isEmpty());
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

namespace {

// The application, built beside this binary unless TARNO_BINARY names
// another, started as a user starts it.
class LaunchedApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_chosen = qEnvironmentVariableIsSet("TARNO_BINARY");
        if (!m_chosen)
            qputenv("TARNO_BINARY", QByteArrayLiteral(TARNO_APP_DIR "/tarno"));
    }
    void TearDown() override
    {
        if (!m_chosen)
            qunsetenv("TARNO_BINARY");
    }

    // Well beyond the application's own bound on its end, and far short of
    // what held it before there was one.
    static constexpr int endMs = 60000;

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
    LaunchedTarno tarno(home.folder(), home.file());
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

    ASSERT_TRUE(tarno.waitForEnd(endMs));
    const std::vector<Paragraph> paragraphs = docxtest::readFile(home.file().toStdString()).paragraphs();
    ASSERT_EQ(paragraphs.size(), 20000u);
    EXPECT_EQ(docxtest::plainText(paragraphs.front()), "Typed Paragraph 0");
    EXPECT_EQ(docxtest::plainText(paragraphs.back()), "Paragraph 19999");
}
