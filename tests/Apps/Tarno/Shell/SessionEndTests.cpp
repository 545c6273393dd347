// The session ends (logout, shutdown, the terminal closed): the signal
// that says so never costs what was typed since the last autosave. Each
// edited document is written where autosave would write it, every other
// one is kept as a recovery copy that the next launch offers, and then
// Tarno leaves.

#include "ShellTestSupport.h"

#include "Commands/FootnotePopover.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Shell/RecoveryCopies.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <unistd.h>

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
