// A pop-up of one document window is open (a popover, a pop-up list, a
// menu) and the user clicks another program's window that lies over another
// document window: that program's window becomes the active one and takes
// the keys typed next, and the document beneath it takes nothing. A click
// where a document window is on top still reaches that window.

#include "ShellTestSupport.h"

#include "OtherProgram.h"
#include "QtTestEnvironment.h"
#include "UIComponents/ParagraphStylePicker.h"
#include "UIComponents/PopUpButton.h"
#include "Window/FormatBar.h"
#include "Window/LinkPopover.h"
#include "Window/TarnoEditorActions.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

class ClickOnAnotherProgram : public ShellFixture
{
};

} // namespace

TEST_F(ClickOnAnotherProgram, WhileAPopUpIsOpenTheOtherProgramTakesTheClickAndTheKeys)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    TarnoApp& tarno = start();

    // Side by side, the second one partly under another program's window.
    DocumentWindow* first = tarno.documents().newDocument();
    first->setGeometry(0, 30, 800, 700);
    ASSERT_TRUE(activate(first));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Alpha words here")));
    DocumentWindow* hidden = tarno.documents().newDocument();
    hidden->setGeometry(800, 30, 800, 700);
    ASSERT_TRUE(activate(hidden));
    OtherProgram other(QRect(1000, 150, 500, 400));
    ASSERT_TRUE(waitFor([&] { return other.hasKeyboard(); }));
    const QPoint onTheOtherProgram(1250, 350);
    const QPoint onTheHiddenWindowInSight(900, 650);
    ASSERT_TRUE(hidden->frameGeometry().contains(onTheOtherProgram));
    ASSERT_TRUE(hidden->geometry().contains(onTheHiddenWindowInSight));
    TarnoEditorView& firstEditor = *editorOf(first);

    struct Case
    {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> popup;
    };
    QMenu* fileMenu = nullptr;
    for (QAction* menu : first->menuBar()->actions()) {
        if (shownTitle(menu) == QLatin1String("File"))
            fileMenu = menu->menu();
    }
    ASSERT_TRUE(fileMenu);
    PopUpButton* styles = firstEditor.findChild<FormatBar*>()->stylePicker().popUpButton();
    const std::vector<Case> cases = {
        {"link popover", [&] { firstEditor.editorActions().showLinkPopover(); },
         [&] { return shown(first->findChild<LinkPopover*>()); }},
        {"style list", [&] { styles->showPopup(); }, [&] { return shown(styles->view()->window()); }},
        {"File menu", [&] { first->menuBar()->setActiveAction(fileMenu->menuAction()); },
         [&] { return shown(fileMenu); }},
    };
    int keysForTheOtherProgram = 0;
    QString typedInTheHiddenWindow;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(activate(first));
        each.open();
        ASSERT_TRUE(waitFor([&] { return each.popup() != nullptr; }));
        turns();

        ASSERT_TRUE(clickAt(onTheOtherProgram));
        EXPECT_TRUE(waitFor([&] { return other.hasKeyboard(); }));
        ASSERT_TRUE(typeOnKeyboard(QStringLiteral("stray")));
        keysForTheOtherProgram += 5;
        EXPECT_TRUE(waitFor([&] { return other.keysReceived() == keysForTheOtherProgram; }));
        turns();
        EXPECT_EQ(each.popup(), nullptr);
        EXPECT_FALSE(hidden->isActiveWindow());
        EXPECT_EQ(bodyText(hidden), typedInTheHiddenWindow);
        EXPECT_EQ(bodyText(first), QStringLiteral("Alpha words here"));

        // Where the document window is on top, the click is its own.
        ASSERT_TRUE(activate(first));
        each.open();
        ASSERT_TRUE(waitFor([&] { return each.popup() != nullptr; }));
        turns();
        ASSERT_TRUE(clickAt(onTheHiddenWindowInSight));
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == hidden->windowHandle(); }));
        ASSERT_TRUE(typeOnKeyboard(QStringLiteral("eee")));
        typedInTheHiddenWindow += QStringLiteral("eee");
        EXPECT_TRUE(waitFor([&] { return bodyText(hidden) == typedInTheHiddenWindow; }));
        EXPECT_EQ(bodyText(first), QStringLiteral("Alpha words here"));
        // The other program comes back to the front over the document, as
        // it was.
        ASSERT_TRUE(other.activate());
        ASSERT_TRUE(waitFor([&] { return other.hasKeyboard(); }));
    }
}
