// From the moment a command makes a new window, the keys typed are its
// own: Ctrl+N, a file chosen in the open dialog or a template chosen in the
// welcome window, the user typing on at once. The desktop hands the new
// window the keyboard a few hundred milliseconds later; until then it sends
// the keys to the window it had, as these tests do.

#include "ShellTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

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

// Keys the desktop still sends to `window` before it has moved the
// keyboard: a quick typist's first letters, delivered one after the other
// while the application has not yet heard that the new window is active.
void typeBeforeTheDesktopMoves(QWindow* window, const QString& text)
{
    for (const QChar c : text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, QKeySequence(c)[0].key(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &key);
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
