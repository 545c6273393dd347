// From the moment a command makes a new window, the keys typed are its
// own: Ctrl+N, a file chosen in the open dialog or a template or recent
// document chosen in the welcome window, the user typing on at once. The
// desktop hands the new window the keyboard a few hundred milliseconds
// later; until then it sends the keys to the window it had, as these tests
// do.

#include "ShellTestSupport.h"

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "OtherProgram.h"
#include "QtTestEnvironment.h"
#include "Shell/RecentDocuments.h"
#include "SlowConverter.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>

#include <xcb/xcb.h>

#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

class NewWindowKeys : public ShellFixture
{
protected:
    // A first document, active, with words in it.
    DocumentWindow* firstDocument()
    {
        DocumentWindow* first = app->documents().newDocument();
        EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == first->windowHandle(); }));
        EXPECT_TRUE(typeIntoFocus(QStringLiteral("Hello World")));
        return first;
    }

    // The document window other than `other` once one is active.
    DocumentWindow* activeOtherThan(const QWidget* other)
    {
        DocumentWindow* found = nullptr;
        waitFor([&] {
            for (DocumentWindow* window : visibleWindows<DocumentWindow>()) {
                if (window != other && QGuiApplication::focusWindow() == window->windowHandle())
                    found = window;
            }
            return found != nullptr;
        });
        return found;
    }
};

// Keys the desktop had sent to the window `id` before it heard that the
// window was gone, read by the application only afterwards. They arrive as
// X reports them: past the application's native filters, then to the
// window that has the keyboard, or the one they name when none has it. A
// key naming a window the application no longer has is dropped.
void keysTheDesktopSentTo(WId id, const QString& text)
{
    for (const QChar c : text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            xcb_key_press_event_t native{};
            native.response_type = type == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            native.event = xcb_window_t(id);
            qintptr result = 0;
            if (QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &native,
                                                                        &result))
                continue;
            QWindow* named = nullptr;
            for (QWindow* window : QGuiApplication::allWindows()) {
                if (window->handle() && window->winId() == native.event)
                    named = window;
            }
            if (!named)
                continue;
            QWindow* focus = QGuiApplication::focusWindow();
            QKeyEvent key(type, QKeySequence(c)[0].key(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(focus ? focus : named, &key);
        }
    }
}

// The window's menu item, as a click or its key runs it.
void runMenuItem(QWidget* window, const QString& text)
{
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
}

} // namespace

TEST_F(NewWindowKeys, KeysRightAfterCtrlNGoToTheNewDocument)
{
    start();
    DocumentWindow* first = firstDocument();
    QWindow* had = first->windowHandle();
    runMenuItem(first, QStringLiteral("New"));
    typeBeforeTheDesktopMoves(had, QStringLiteral("ne"));
    DocumentWindow* second = activeOtherThan(first);
    ASSERT_TRUE(second);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("w note")));

    EXPECT_EQ(bodyText(second), QStringLiteral("new note"));
    EXPECT_EQ(bodyText(first), QStringLiteral("Hello World"));
}

// The file chosen, the dialog gone: the desktop gives the keyboard back to
// the document behind while the file is read, and the keys wait for the
// window that shows it. A file that cannot be read leaves them where they
// were typed.
TEST_F(NewWindowKeys, KeysAfterAFileIsChosenGoToItsWindow)
{
    start();
    DocumentWindow* first = firstDocument();
    QWindow* had = first->windowHandle();
    const auto choose = [this](const QString& path) {
        app->documents().showOpenDialog();
        ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
        QFileDialog* dialog = visibleWindows<QFileDialog>().front();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };

    // Not a package, and not text either.
    choose(file(QStringLiteral("broken.docx"), QByteArray("PK\x03\x04\xff\xfe\x80\x81", 8)));
    typeBeforeTheDesktopMoves(had, QStringLiteral("!"));
    ASSERT_TRUE(waitFor([] { return !visibleWindows<QMessageBox>().isEmpty(); }));
    EXPECT_EQ(bodyText(first), QStringLiteral("Hello World!"));
    visibleWindows<QMessageBox>().front()->accept();
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));

    choose(file(QStringLiteral("letter.txt"), QByteArray()));
    typeBeforeTheDesktopMoves(had, QStringLiteral("Dear"));
    DocumentWindow* opened = activeOtherThan(first);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral(" Sam")));
    EXPECT_EQ(bodyText(opened), QStringLiteral("Dear Sam"));
    EXPECT_EQ(bodyText(first), QStringLiteral("Hello World!"));
}

TEST_F(NewWindowKeys, KeysRightAfterATemplateIsChosenGoToItsDocument)
{
    start();
    app->showWelcomeWindow();
    WelcomeWindow* welcome = app->welcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome));
    const QPointer<QWindow> had = welcome->windowHandle();
    QAbstractButton* blank = nullptr;
    for (QAbstractButton* row : welcome->findChildren<QAbstractButton*>(QStringLiteral("templateRow"))) {
        if (row->property("templateName").toString() == QStringLiteral("Blank"))
            blank = row;
    }
    ASSERT_TRUE(blank);
    blank->click();
    ASSERT_TRUE(had);
    typeBeforeTheDesktopMoves(had, QStringLiteral("To"));
    DocumentWindow* document = activeOtherThan(nullptr);
    ASSERT_TRUE(document);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("day")));
    EXPECT_EQ(bodyText(document), QStringLiteral("Today"));
    EXPECT_FALSE(welcome && welcome->isVisible());
}

// A recent document chosen in the welcome window with the mouse: the desktop
// sends the keys typed next to the welcome window for as long as it shows,
// and to no window of Tarno's once it has closed.
TEST_F(NewWindowKeys, KeysRightAfterARecentDocumentIsChosenGoToItsWindow)
{
    const QString path = file(QStringLiteral("letter.txt"), QByteArray());
    RecentDocuments(dir.filePath(QStringLiteral("recent.json"))).add(path);
    start();
    app->showWelcomeWindow();
    const QPointer<WelcomeWindow> welcome = app->welcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome));
    const QPointer<QWindow> had = welcome->windowHandle();
    auto* recent = welcome->findChild<QAbstractButton*>(QStringLiteral("recentRow"));
    ASSERT_TRUE(recent);
    recent->click();
    ASSERT_TRUE(had);
    if (had->isVisible())
        typeBeforeTheDesktopMoves(had, QStringLiteral("Dear"));
    DocumentWindow* opened = activeOtherThan(nullptr);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral(" Sam")));
    EXPECT_EQ(bodyText(opened), QStringLiteral("Dear Sam"));
    EXPECT_FALSE(welcome && welcome->isVisible());
}

// A file chosen in the open dialog, the user typing on at once: the dialog,
// and the list of names it offered as the name was typed, are gone before
// the application reads the keys the desktop sent them meanwhile. The keys
// go to the window that shows the file, a new one or the one that had it
// open.
TEST_F(NewWindowKeys, KeysTheDesktopSentToTheClosingOpenDialogGoToTheChosenFile)
{
    start();
    const QString notesPath = file(QStringLiteral("notes.txt"), QByteArray());
    DocumentWindow* notes = openToType(*app, notesPath);
    ASSERT_TRUE(notes);
    DocumentWindow* first = firstDocument();
    const auto chooseAndType = [this](const QString& path, const QString& typed) -> DocumentWindow* {
        QWidget* asker = QApplication::activeWindow();
        app->documents().showOpenDialog();
        if (!waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }))
            return nullptr;
        const QPointer<QFileDialog> dialog = visibleWindows<QFileDialog>().front();
        const WId dialogId = dialog->windowHandle()->winId();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        if (!waitFor([&] { return dialog.isNull(); }))
            return nullptr;
        keysTheDesktopSentTo(dialogId, typed);
        return activeOtherThan(asker);
    };

    DocumentWindow* letter =
        chooseAndType(file(QStringLiteral("letter.txt"), QByteArray()), QStringLiteral("Dear"));
    ASSERT_TRUE(letter);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral(" Sam")));
    EXPECT_EQ(bodyText(letter), QStringLiteral("Dear Sam"));

    EXPECT_EQ(chooseAndType(notesPath, QStringLiteral("Milk")), notes);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral(" and eggs")));
    EXPECT_EQ(bodyText(notes), QStringLiteral("Milk and eggs"));
    EXPECT_EQ(bodyText(first), QStringLiteral("Hello World"));
}

// The welcome window's Open panel, or the one shown at launch, confirmed
// with Return and the user typing on at once, with another program's window
// behind: no window of Tarno is left on screen as the panel closes (the
// welcome window went as the panel came up), and the desktop would give the
// keys to that program while the file is read. The file's window shows at
// once and takes them, a Word 97-2004 file's through all of its conversion.
TEST_F(NewWindowKeys, KeysTypedAsTheOpenPanelClosesWithNoOtherWindowReachTheDocument)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    const Bytes docx = docxtest::packageWithBody("<w:p><w:r><w:t>As the file says.</w:t></w:r></w:p>");
    const QByteArray docxBytes(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size()));
    struct Case
    {
        const char* name;
        const char* behavior;
        QString file;
    };
    const std::vector<Case> cases = {
        {"welcome window, Word 97-2004", "welcome",
         file(QStringLiteral("letter.doc"), SlowConverter::wordDocument())},
        {"welcome window, DOCX", "welcome", file(QStringLiteral("letter.docx"), docxBytes)},
        {"at launch, Word 97-2004", "open", file(QStringLiteral("note.doc"), SlowConverter::wordDocument())},
    };
    OtherProgram other(QRect(0, 0, 1600, 1200));
    ASSERT_TRUE(waitFor([&] { return other.hasKeyboard(); }));
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SlowConverter converter(docxBytes);
        start({{QStringLiteral("newWindowBehavior"), QString::fromLatin1(each.behavior)}});
        app->launch({});
        if (QString::fromLatin1(each.behavior) == QLatin1String("welcome")) {
            ASSERT_TRUE(
                waitFor([&] { return app->welcomeWindow() && app->welcomeWindow()->isActiveWindow(); }));
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")}));
        }
        ASSERT_TRUE(waitFor([] {
            const auto dialogs = visibleWindows<QFileDialog>();
            return !dialogs.isEmpty() && dialogs.front()->isActiveWindow();
        }));
        // The name as the user typed it, then Return and the first words.
        auto* name =
            visibleWindows<QFileDialog>().front()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(each.file);
        ASSERT_TRUE(
            xdotool({QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("type"),
                     QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Dear reader ")}));
        converter.release();
        DocumentWindow* window = nullptr;
        EXPECT_TRUE(waitFor([&] {
            const auto windows = visibleWindows<DocumentWindow>();
            window = windows.isEmpty() ? nullptr : windows.front();
            return window && app->documents().documentOf(window) &&
                   bodyText(window).startsWith(QStringLiteral("Dear reader "));
        }));
        EXPECT_EQ(window ? bodyText(window) : QString(), QStringLiteral("Dear reader As the file says."));
        EXPECT_EQ(other.keysReceived(), 0);
        TearDown();
        ASSERT_TRUE(other.activate());
        ASSERT_TRUE(waitFor([&] { return other.hasKeyboard(); }));
    }
}
