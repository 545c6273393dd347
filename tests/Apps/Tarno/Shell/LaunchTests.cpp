/*
 * Starts a TarnoApp from a map of setting values, calls launch() or reopen() on it, and lets the
 * event loop run with turns() before counting the windows on screen. The order matters, because a
 * launch shows no window until control is back in the event loop. Tables of cases pin down how one
 * setting, newWindowBehavior, leads to a welcome window, a blank document or an open dialog. The
 * remaining tests cover files given at launch, the removal of leftover temporary packages and the
 * colour a window takes when first activated.
 */
#include "ShellTestSupport.h"

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "FormatKit/OOXMLArchive.h"

#include <QFile>
#include <QFileDialog>
#include <QScreen>

#include <filesystem>

using namespace tarno;
using namespace tarno::test;

namespace {

// Counts of what is visible at one moment. It does not follow later changes, so tests call
// whatIsShown() again after each step.
struct Shown
{
    int welcome = 0;
    int documents = 0;
    int openDialogs = 0;
};

Shown whatIsShown()
{
    Shown shown;
    shown.welcome = int(visibleWindows<WelcomeWindow>().size());
    shown.documents = int(visibleWindows<DocumentWindow>().size());
    // Only dialogs in open mode count; each comparison adds 0 or 1, so a visible save dialog
    // leaves the sum as it was.
    for (QFileDialog* dialog : visibleWindows<QFileDialog>())
        shown.openDialogs += dialog->acceptMode() == QFileDialog::AcceptOpen;
    return shown;
}

class Launch : public ShellFixture
{
};

} // namespace

TEST_F(Launch, NewWindowBehaviorDecidesWhatOpens)
{
    struct Case
    {
        const char* name;
        std::optional<QString> behavior;
        int welcome, documents, openDialogs;
    };
    // The match is exact, including case: "blank" gives a document while "Blank", like the unknown
    // "xyz", falls back to the welcome window.
    const Case cases[] = {
        {"absent", std::nullopt, 1, 0, 0},
        {"welcome", QStringLiteral("welcome"), 1, 0, 0},
        {"Blank", QStringLiteral("Blank"), 1, 0, 0},
        {"xyz", QStringLiteral("xyz"), 1, 0, 0},
        {"blank", QStringLiteral("blank"), 0, 1, 0},
        {"welcome_disabled", QStringLiteral("welcome_disabled"), 0, 1, 0},
        {"open", QStringLiteral("open"), 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<QString, QVariant> values;
        // The absent case leaves the key out of the map altogether, which is different from
        // storing an empty string.
        if (c.behavior)
            values[QStringLiteral("newWindowBehavior")] = *c.behavior;
        start(values).launch({});
        // Nothing is shown before the launch returns to the event loop.
        EXPECT_EQ(whatIsShown().welcome + whatIsShown().documents, 0);
        turns();
        const Shown shown = whatIsShown();
        EXPECT_EQ(shown.welcome, c.welcome);
        EXPECT_EQ(shown.documents, c.documents);
        EXPECT_EQ(shown.openDialogs, c.openDialogs);
        // These loops run zero times when no such window is visible, so the counts checked above
        // are what prove that the window exists.
        for (WelcomeWindow* welcome : visibleWindows<WelcomeWindow>()) {
            EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Welcome to Tarno"));
            EXPECT_EQ(welcome->view()->size(), QSize(720, 460));
            EXPECT_TRUE(welcome->findChild<QWidget*>(QStringLiteral("startTypingButton")));
            EXPECT_TRUE(welcome->findChild<QWidget*>(QStringLiteral("openExistingRow")));
        }
        for (DocumentWindow* window : visibleWindows<DocumentWindow>()) {
            // The "[*]" is Qt's place for the modified mark; windowTitle() returns it unreplaced.
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*]"));
            // Its usual size where the screen has room for it.
            EXPECT_EQ(window->size(),
                      QSize(1100, 800).boundedTo(window->screen()->availableGeometry().size()));
            // Asks for less than the window's minimum: 500 by 400 must end up as at least 800 by
            // 600.
            window->resize(500, 400);
            EXPECT_GE(window->width(), 800);
            EXPECT_GE(window->height(), 600);
        }
        // Called by hand so that the next case starts a new application. GoogleTest calls it once
        // more after the body, so TearDown() has to bear being run again.
        TearDown();
    }
}

TEST_F(Launch, OpenDialogStaysUpAndItsCancelShowsTheWelcomeWindow)
{
    start({{"newWindowBehavior", "open"}}).launch({});
    // Several turns give a dialog that would close by itself the chance to do so before it is
    // counted.
    turns(10);
    const QList<QFileDialog*> dialogs = visibleWindows<QFileDialog>();
    // Has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(dialogs.size(), 1);
    dialogs.front()->reject();
    turns();
    EXPECT_EQ(whatIsShown().welcome, 1);
}

TEST_F(Launch, WelcomeWindowIsRaisedNotDoubled)
{
    TarnoApp& tarno = start();
    tarno.launch({});
    turns();
    // Kept to compare identity: a count of 1 alone could not tell the same window from a new one
    // that replaced it.
    WelcomeWindow* first = tarno.welcomeWindow();
    tarno.showWelcomeWindow();
    tarno.reopen();
    EXPECT_EQ(tarno.welcomeWindow(), first);
    EXPECT_EQ(whatIsShown().welcome, 1);

    // Start Typing replaces it with a document.
    QTest::mouseClick(first->findChild<QAbstractButton*>(QStringLiteral("startTypingButton")),
                      Qt::LeftButton);
    turns();
    EXPECT_EQ(whatIsShown().welcome, 0);
    EXPECT_EQ(whatIsShown().documents, 1);
}

TEST_F(Launch, ReopenWithNothingVisible)
{
    struct Case
    {
        const char* name;
        std::optional<QString> behavior;
        int welcome, documents;
    };
    // The fallbacks differ from those of a launch: here "open" gives a blank document instead of a
    // dialog, and the unknown "xyz" gives a document instead of the welcome window.
    const Case cases[] = {
        {"absent", std::nullopt, 1, 0},         {"welcome", QStringLiteral("welcome"), 1, 0},
        {"open", QStringLiteral("open"), 0, 1}, {"blank", QStringLiteral("blank"), 0, 1},
        {"xyz", QStringLiteral("xyz"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<QString, QVariant> values;
        if (c.behavior)
            values[QStringLiteral("newWindowBehavior")] = *c.behavior;
        // reopen() is called without a launch before it, so no window is visible when it decides.
        start(values).reopen();
        turns();
        EXPECT_EQ(whatIsShown().welcome, c.welcome);
        EXPECT_EQ(whatIsShown().documents, c.documents);
        EXPECT_EQ(whatIsShown().openDialogs, 0);
        TearDown();
    }
}

TEST_F(Launch, ReopenRaisesTheNewestWindowAndMakesNothing)
{
    TarnoApp& tarno = start({{"newWindowBehavior", "blank"}});
    DocumentWindow* older = tarno.documents().newDocument();
    turns();
    DocumentWindow* newer = tarno.documents().newDocument();
    turns();
    // The second unsaved document gets a number because the first, "Untitled", is still open.
    EXPECT_EQ(newer->windowTitle(), QStringLiteral("Untitled 2[*]"));
    // Activating the older window and then the newer one settles which was active last before
    // reopen() runs.
    QApplication::setActiveWindow(older);
    QApplication::setActiveWindow(newer);
    tarno.reopen();
    turns();
    // With "blank" set, reopen() makes a document when nothing is visible; the count staying at 2
    // shows that it found a window to raise instead.
    EXPECT_EQ(whatIsShown().documents, 2);
    EXPECT_EQ(tarno.documents().windows().front(), newer);
    EXPECT_EQ(tarno.documents().windows().back(), older);
}

// `tarno` again while the only document window is minimised brings that
// window back; raising it alone left the screen as it was.
TEST_F(Launch, ReopenRestoresAMinimisedWindow)
{
    TarnoApp& tarno = start({{"newWindowBehavior", "blank"}});
    DocumentWindow* window = tarno.documents().newDocument();
    turns();
    window->showMinimized();
    turns();
    // Without a window that is really minimised, the checks after reopen() would pass without
    // proving anything.
    ASSERT_TRUE(window->isMinimized());
    tarno.reopen();
    turns();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // A minimised window must count as present, or the "blank" setting would add a second
    // document.
    EXPECT_EQ(tarno.documents().windows().size(), 1);
}

TEST_F(Launch, FilesOnTheCommandLineOpenInsteadOfTheBehavior)
{
    const QString a = file(QStringLiteral("a.md"), "# A\n");
    const QString b = file(QStringLiteral("b.txt"), "bee\n");
    TarnoApp& tarno = start({{"newWindowBehavior", "blank"}});
    tarno.launch({a, b});
    // Waits for both windows, as the files need not be open by the time launch() returns.
    ASSERT_TRUE(waitFor([] { return visibleWindows<DocumentWindow>().size() == 2; }));
    QStringList titles;
    for (DocumentWindow* window : visibleWindows<DocumentWindow>())
        titles.push_back(window->windowTitle());
    // Sorted so that the comparison does not depend on which file opened first. An extra
    // "Untitled[*]" from the "blank" setting would show up here as a third title.
    titles.sort();
    EXPECT_EQ(titles, QStringList({QStringLiteral("a.md[*]"), QStringLiteral("b.txt[*]")}));
    EXPECT_EQ(whatIsShown().welcome, 0);
}

// Old copies go, and so do young ones whose process is gone (a Tarno that
// was killed); the copies of a running Tarno stay.
TEST_F(Launch, StaleTemporaryPackagesAreSweptFirst)
{
    namespace fs = std::filesystem;
    const fs::path temp = fs::temp_directory_path();
    // Writes a two-byte file into the system's temporary directory and sets its modification time
    // back by the given age.
    const auto make = [&](const char* name, std::chrono::seconds age) {
        const fs::path path = temp / name;
        QFile file(QString::fromStdString(path.string()));
        file.open(QIODevice::WriteOnly);
        file.write("PK");
        file.close();
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    };
    const fs::path old = make("tarno-ooxml-old.zip", std::chrono::minutes(10));
    // Only ten seconds old, so age alone would not condemn it; it goes because no running process
    // owns it.
    const fs::path left = make("tarno-ooxml-left.zip", std::chrono::seconds(10));
    // As old as the first file but without the "tarno-ooxml-" prefix, so the sweep must leave it
    // alone.
    const fs::path other = make("other-old.zip", std::chrono::minutes(10));
    const Bytes package = docxtest::packageWithBody("<w:p/>");
    // Keeps a package of this running process on disk; its file is then dated back a minute, and
    // must still survive.
    const OOXMLArchive open(package);
    fs::last_write_time(open.tempPath(), fs::file_time_type::clock::now() - std::chrono::minutes(1));

    // The checks follow without turns(), so the sweep has to be finished when launch() returns.
    start().launch({});
    EXPECT_FALSE(fs::exists(old));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(open.tempPath()));
    EXPECT_TRUE(fs::exists(other));
    // The sweep spares this file by design, so the test removes it itself.
    fs::remove(other);
}

TEST_F(Launch, DocumentWindowsTakeThePageBackgroundOnFirstActivation)
{
    TarnoApp& tarno = start();
    tarno.launch({});
    turns();
    DocumentWindow* window = tarno.documents().newDocument();
    QApplication::setActiveWindow(window);
    turns();
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xEB, 0xEB, 0xEB));
    // Only the first activation sets it.
    QPalette changed = window->palette();
    // Red serves as a marker: if a later activation set the page background again, the red would
    // be gone.
    changed.setColor(QPalette::Window, Qt::red);
    window->setPalette(changed);
    // Activating a window that is already active changes nothing in Qt, so the focus is first
    // taken away to make the next call a real second activation.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window);
    turns();
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::red));

    tarno.showWelcomeWindow();
    WelcomeWindow* welcome = tarno.welcomeWindow();
    // Read before the activation below, so that any change made by it would show. Only document
    // windows take the page background.
    const QColor before = welcome->palette().color(QPalette::Window);
    QApplication::setActiveWindow(welcome);
    turns();
    EXPECT_EQ(welcome->palette().color(QPalette::Window), before);
}
