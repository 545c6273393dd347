// Real key presses through an X server: each test runs this binary again
// under xvfb-run, once per keyboard layout, and the child drives its own
// window with xdotool.

#include "ShellTestSupport.h"

#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Shell/HelpSite.h"
#include "Shell/SettingsWindow.h"
#include "Window/EditorState.h"
#include "Window/TarnoEditorView.h"

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>

using namespace tarno;
using namespace tarno::test;

namespace {

// runUnderX sets this variable for the child, so its presence tells the two runs apart; its value
// is the keyboard layout to use.
bool isChild()
{
    return qEnvironmentVariableIsSet("TARNO_KEYPRESS_CHILD");
}

// Waits for xdotool to exit, then takes some turns, because the key comes back to this process as
// an event from the X server. --clearmodifiers keeps modifiers that are held down out of the
// chord. A failure ends only this function, not the test that called it.
void press(const QString& keys)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}),
              0);
    turns(20);
}

// The fixture's name is part of the filter strings the tests pass to runUnderX, so renaming it or
// a test means changing those strings too.
class KeyPresses : public ShellFixture
{
};

// Runs one test of this binary again under a virtual X display of its own,
// once per keyboard layout; the child does the presses. Returns the tool
// that is missing for it, if one is.
QString runUnderX(const QString& test, const QStringList& layouts)
{
    for (const char* tool : {"xvfb-run", "xdotool", "setxkbmap"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    }
    for (const QString& layout : layouts) {
        SCOPED_TRACE(layout.toStdString());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARNO_KEYPRESS_CHILD"), layout);
        // The child has to be an X client for xdotool to reach it, whatever platform this run
        // uses.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(environment);
        // Errors and test output arrive in one stream, so a failure message below shows both.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Tests run side by side: each looks for a free display from a
        // number of its own, so two never race for the same one.
        child.start(QStringLiteral("xvfb-run"),
                    {QStringLiteral("-a"), QStringLiteral("-n"),
                     QString::number(100 + QCoreApplication::applicationPid() % 800),
                     QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + test});
        // Up to two minutes per layout. These are EXPECTs because the function returns a value,
        // which gtest's ASSERT macros do not allow; a failure counts against the calling test and
        // the next layout still runs.
        EXPECT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough: a child whose filter matched no test, or whose test
        // was skipped, can also end with 0.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
    }
    // An empty result says that no tool was missing, not that the children passed; their failures
    // are already recorded.
    return {};
}

} // namespace

TEST_F(KeyPresses, ShortcutsReachTheirItems)
{
    // The outer run ends in this block; what follows it runs in the child only.
    if (!isChild()) {
        const QString missing = runUnderX(QStringLiteral("KeyPresses.ShortcutsReachTheirItems"),
                                          {QStringLiteral("us"), QStringLiteral("de")});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        return;
    }
    // The layout is set before the application starts, so the keys are looked up in it from the
    // beginning.
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {qEnvironmentVariable("TARNO_KEYPRESS_CHILD")}),
              0);
    start();
    DocumentWindow* window = app->documents().newDocument();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    turns(10);
    auto& view = *window->findChild<TarnoEditorView*>();
    PageTextItem* item = view.pageView()->textItem();
    QTextCursor cursor(item->document());
    cursor.insertText(QStringLiteral("x2"));
    // Selects the "2" of "x2", between positions 1 and 2, for the superscript shortcut further
    // down.
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    item->setTextCursor(cursor);
    // The view needs the keyboard among the widgets and the text item needs it within the scene;
    // with one of them missing the keys would not reach the text.
    view.pageView()->setFocus();
    item->setFocus();
    turns(5);

    const double zoom = view.state().zoom();
    // Plus is a shifted key on the US layout and a key of its own on the German one, while equal
    // is the reverse. Both must zoom in by 0.1, and both are measured from the same start, so the
    // second expects 0.2.
    press(QStringLiteral("ctrl+plus"));
    EXPECT_NEAR(view.state().zoom(), zoom + 0.1, 1e-9);
    press(QStringLiteral("ctrl+equal"));
    EXPECT_NEAR(view.state().zoom(), zoom + 0.2, 1e-9);

    press(QStringLiteral("ctrl+shift+p"));
    QTextCursor at(item->document());
    // A cursor's charFormat() describes the character before it, so position 2 reads the format of
    // the "2".
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);

    EXPECT_FALSE(view.state().showFindBar());
    press(QStringLiteral("ctrl+shift+g"));
    EXPECT_TRUE(view.state().showFindBar());
    // The chord must bring up the find bar and not open a file dialog as well.
    EXPECT_TRUE(visibleWindows<QFileDialog>().isEmpty());
}

TEST_F(KeyPresses, TheWelcomeAndSettingsWindowsAnswerTheMenuKeys)
{
    if (!isChild()) {
        const QString missing =
            runUnderX(QStringLiteral("KeyPresses.TheWelcomeAndSettingsWindowsAnswerTheMenuKeys"),
                      {QStringLiteral("us")});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        return;
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {qEnvironmentVariable("TARNO_KEYPRESS_CHILD")}),
              0);
    start();
    app->showWelcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->welcomeWindow()));
    press(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app->settingsWindow() && app->settingsWindow()->isVisible());
    // With the welcome window gone, the settings window is the one that has to answer Ctrl+N, and
    // exactly one document must come of it.
    app->welcomeWindow()->close();
    app->settingsWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->settingsWindow()));
    press(QStringLiteral("ctrl+n"));
    EXPECT_EQ(visibleWindows<DocumentWindow>().size(), 1);
}

// Sends no keys, so it sets no layout. The child run keeps the changed search path within a
// process of its own.
TEST_F(KeyPresses, HelpHandsTheAddressToTheDesktop)
{
    if (!isChild()) {
        const QString missing =
            runUnderX(QStringLiteral("KeyPresses.HelpHandsTheAddressToTheDesktop"), {QStringLiteral("us")});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        return;
    }
    // A stand-in for the desktop's opener, first on the search path.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened.txt"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first argument, with no newline after it, so the log can be compared
    // as it is. Only %1 is filled in by arg(); the %s is left for the shell's printf.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(log).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Kept so that it can be put back; the rest of the old path stays behind the new directory, so
    // other programs are still found.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);

    start();
    DocumentWindow* window = app->documents().newDocument();
    for (QAction* menu : window->menuBar()->actions()) {
        if (shownTitle(menu) == QLatin1String("Help"))
            menu->menu()->actions().front()->trigger();
    }
    // The shell creates the log empty before printf fills it, so existence alone would be too
    // early to read.
    const bool handed = waitFor([&] { return QFile::exists(log) && QFileInfo(log).size() > 0; });
    // Put back before the assertion, which would otherwise leave the test with the changed path.
    qputenv("PATH", path);
    ASSERT_TRUE(handed);
    QFile opened(log);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), QStringLiteral("https://%1/tarno").arg(HelpSite::host()));
}

// Alt and a menu's letter open that menu, as in every program on the
// desktop, and type nothing into the text; Alt with a letter no menu has
// types nothing either.
TEST_F(KeyPresses, AltAndAMenusLetterOpensTheMenuAndTypesNothing)
{
    if (!isChild()) {
        const QString missing =
            runUnderX(QStringLiteral("KeyPresses.AltAndAMenusLetterOpensTheMenuAndTypesNothing"),
                      {QStringLiteral("us")});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        return;
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {qEnvironmentVariable("TARNO_KEYPRESS_CHILD")}),
              0);
    start();
    DocumentWindow* window = app->documents().newDocument();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    turns(10);
    auto& view = *window->findChild<TarnoEditorView*>();
    PageTextItem* item = view.pageView()->textItem();
    QTextCursor(item->document()).insertText(QStringLiteral("Words"));
    view.pageView()->setFocus();
    item->setFocus();
    turns(5);

    press(QStringLiteral("alt+f"));
    // The cast gives null both when nothing popped up and when the popup is not a menu, so the
    // assertion covers either case.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(shownTitle(menu->menuAction()), QStringLiteral("File"));
    EXPECT_EQ(item->document()->toPlainText(), QStringLiteral("Words"));
    press(QStringLiteral("Escape"));
    press(QStringLiteral("Escape"));
    // No popup may be left open here, or the Alt+Q check below would see the old one.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    press(QStringLiteral("alt+q"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(item->document()->toPlainText(), QStringLiteral("Words"));
}
