// The popovers of a document window: a note's editor and the link form
// belong to the window they opened in, a click into another window reaches
// it while one is open, and a note's editor opens where it can be seen,
// beside its marker.

#include "ShellTestSupport.h"

#include "OtherProgram.h"
#include "QtTestEnvironment.h"

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Commands/FootnotePopover.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "UIComponents/PopUpButton.h"
#include "Window/CommentPopover.h"
#include "Window/EditorState.h"
#include "Window/FormatBar.h"
#include "Window/Inspector.h"
#include "Window/InspectorSections.h"
#include "Window/LinkPopover.h"
#include "Window/TarnoEditorActions.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextCursor>

#include <functional>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

class Popovers : public ShellFixture
{
};

// Openbox's close button on `window`'s frame, clicked as the user clicks
// it: the title bar's right end.
bool clickTheCloseButton(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const int titleBar = window->geometry().top() - frame.top();
    if (titleBar <= 8)
        return false;
    return clickAt(QPoint(frame.right() - 10, frame.top() + titleBar / 2));
}

} // namespace

// Once the user turns to another window, the keys typed there reach that
// window's text, and the popover left behind closes as Escape closes it,
// keeping what was typed into it.
TEST_F(Popovers, KeysTypedAfterTurningToAnotherWindowReachThatWindow)
{
    TarnoApp& tarno = start();
    DocumentWindow* first = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == first->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Words ")));
    DocumentWindow* second = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == second->windowHandle(); }));

    struct Case
    {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> popover;
        // What the popover holds once it is gone.
        std::function<QString()> kept;
    };
    const std::vector<Case> cases = {
        {"footnote", [] { press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier); },
         [] { return FootnotePopoverController::shared().popup(); },
         [&] {
             const std::vector<FootnoteRun> runs = footnoteRuns(*editorOf(first)->pageView()->document());
             return runs.empty() ? QString() : runs.back().text;
         }},
        {"link", [] { press(Qt::Key_K, Qt::ControlModifier); },
         [&] { return shown(first->findChild<LinkPopover*>()); },
         [&] { return first->findChild<LinkPopover*>()->urlField().text(); }},
    };
    QString typedInSecond;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(activate(first));
        each.open();
        ASSERT_TRUE(waitFor([&] { return each.popover() != nullptr; }));
        turns(); // the popover's field takes the keys
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("noteA")));

        ASSERT_TRUE(activate(second));
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("INB")));
        typedInSecond += QStringLiteral("INB");
        turns();

        EXPECT_EQ(bodyText(second), typedInSecond);
        EXPECT_EQ(each.popover(), nullptr);
        EXPECT_EQ(each.kept(), QStringLiteral("noteA"));
        EXPECT_FALSE(bodyText(first).contains(QStringLiteral("INB")));
    }
}

// A pop-up holds the pointer while it is open: the desktop hands it every
// click, wherever it lands. A click into another window's page closes the
// pop-up, activates that window and puts its caret there: the words typed
// next are that window's, and the word chosen for a link or a comment in
// the first window stays as it was.
TEST_F(Popovers, AClickIntoAnotherWindowWhileAPopUpIsOpenReachesThatWindow)
{
    TarnoApp& tarno = start();
    DocumentWindow* first = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == first->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Alpha words here")));
    DocumentWindow* second = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == second->windowHandle(); }));
    // Side by side, as the user set them.
    first->setGeometry(0, 0, 900, 700);
    second->setGeometry(950, 0, 900, 700);
    turns();
    const QString firstText = bodyText(first);
    ASSERT_EQ(firstText, QStringLiteral("Alpha words here"));
    TarnoEditorView& firstEditor = *editorOf(first);

    struct Case
    {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> popup;
    };
    const std::vector<Case> cases = {
        {"footnote",
         [&] {
             PageTextItem* page = firstEditor.pageView()->textItem();
             QTextCursor end = page->textCursor();
             end.movePosition(QTextCursor::End);
             page->setTextCursor(end);
             press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
         },
         [] { return FootnotePopoverController::shared().popup(); }},
        {"link", [] { press(Qt::Key_K, Qt::ControlModifier); },
         [&] { return shown(first->findChild<LinkPopover*>()); }},
        {"comment", [&] { firstEditor.editorActions().addComment(); },
         [&] { return shown(first->findChild<CommentPopover*>()); }},
        {"orientation list",
         [&] {
             firstEditor.state().setShowInspector(true);
             firstEditor.state().setShowPageSetupSection(true);
             turns(5);
             firstEditor.inspector()
                 .body<PageSetupSectionBody>(Inspector::Section::pageSetup)
                 ->orientationMenu()
                 ->showPopup();
         },
         [&]() -> QWidget* {
             auto* body = firstEditor.inspector().body<PageSetupSectionBody>(Inspector::Section::pageSetup);
             return body ? shown(body->orientationMenu()->view()->window()) : nullptr;
         }},
    };
    QString typedInSecond;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(activate(first));
        // "words" chosen, for a link or a comment.
        PageTextItem* firstPage = firstEditor.pageView()->textItem();
        QTextCursor words(firstPage->document());
        words.setPosition(6);
        words.setPosition(11, QTextCursor::KeepAnchor);
        firstPage->setTextCursor(words);
        turns();
        each.open();
        ASSERT_TRUE(waitFor([&] { return each.popup() != nullptr; }));
        turns();

        // The desktop sends the click to the pop-up that holds the pointer.
        PagedDocumentView* secondPages = editorOf(second)->pageView();
        const QPoint onSecondPage =
            secondPages->viewport()->mapToGlobal(secondPages->viewport()->rect().center());
        QWindow* holder = each.popup()->windowHandle();
        QTest::mouseClick(holder, Qt::LeftButton, {}, holder->mapFromGlobal(onSecondPage));
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == second->windowHandle(); }));
        turns();
        EXPECT_EQ(each.popup(), nullptr);
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("Eee")));
        typedInSecond += QStringLiteral("Eee");
        turns();

        EXPECT_EQ(bodyText(second), typedInSecond);
        EXPECT_FALSE(bodyText(first).contains(QStringLiteral("Eee")));
        EXPECT_TRUE(bodyText(first).startsWith(firstText));
    }
}

// A footnote added low in the view on page 3, where the view then scrolls
// to keep the caret in its middle: the note's editor opens whole on the
// screen, right below (or above) its marker where the marker stays.
TEST_F(Popovers, ANotesEditorOnALaterPageOpensOnScreenBesideItsMarker)
{
    TarnoApp& tarno = start();
    DocumentWindow* window = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    const QRect screen = window->screen()->availableGeometry();
    window->setGeometry(screen);
    turns();
    PagedDocumentView* view = editorOf(window)->pageView();
    PageTextItem* item = view->textItem();
    QStringList lines;
    for (int k = 1; k <= 160; ++k)
        lines << QStringLiteral("Line %1 of a long document").arg(k);
    QTextCursor(view->document()).insertText(lines.join(QLatin1Char('\n')));
    turns();
    ASSERT_GE(view->pagedLayout()->pageCount(), 4);

    // Page 3 at the top of the view; the caret put a line near the view's
    // bottom with the pointer.
    const qreal pageTop = item->mapToScene(view->pagedLayout()->pageRect(2).topLeft()).y();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() + view->mapFromScene(QPointF(0, pageTop)).y());
    turns();
    const QPoint low(view->viewport()->width() / 2, view->viewport()->height() * 9 / 10);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, low);
    turns();
    ASSERT_EQ(view->pagedLayout()->pageOfPosition(item->textCursor().position()), 2);

    press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return FootnotePopoverController::shared().popup() != nullptr; }));
    QTest::qWait(400); // any scrolling done
    const QWidget* popup = FootnotePopoverController::shared().popup();
    ASSERT_TRUE(popup);
    const std::vector<FootnoteRun> runs = footnoteRuns(*view->document());
    ASSERT_EQ(runs.size(), 1u);
    const QRectF caret = view->pagedLayout()->caretRect(runs.front().from);
    const QRect marker(view->viewport()->mapToGlobal(view->mapFromScene(item->mapToScene(caret.topLeft()))),
                       QSize(1, int(caret.height())));

    EXPECT_TRUE(screen.contains(popup->frameGeometry())) << "popup at " << popup->y();
    EXPECT_TRUE(QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size())
                    .contains(marker.center()));
    const bool below = std::abs(popup->y() - (marker.top() + marker.height())) <= 2;
    const bool above = std::abs(popup->y() + popup->height() - marker.top()) <= 2;
    EXPECT_TRUE(below || above) << "popup at " << popup->y() << ", marker at " << marker.top();
    EXPECT_LE(popup->x(), marker.left());
    EXPECT_GT(popup->x() + popup->width(), marker.left());
    FootnotePopoverController::shared().close();
}

// While a note is being written the window's title bar stays the desktop's:
// a click on its close button closes the window at once, asking as usual,
// and what was typed into the note is among the edits it asks about.
TEST_F(Popovers, TheCloseButtonClosesTheWindowWhileANoteIsOpen)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    TarnoApp& tarno = start();
    const QString notes = file(QStringLiteral("notes.md"), "Words[^1]\n\n[^1]: Old note\n");
    DocumentWindow* window = openToType(tarno, notes);
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->isWindowModified());
    PagedDocumentView* pages = editorOf(window)->pageView();
    const std::vector<FootnoteRun> runs = footnoteRuns(*pages->document());
    ASSERT_EQ(runs.size(), 1u);
    const QRectF marker = pages->pagedLayout()->caretRect(runs.front().from);
    const QPoint onMarker =
        pages->mapFromScene(pages->textItem()->mapToScene(marker.center() + QPointF(2, 0)));
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, onMarker);
    ASSERT_TRUE(waitFor([] { return FootnotePopoverController::shared().popup() != nullptr; }));
    turns(); // the popover's field takes the keys
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("New note")));
    QTest::qWait(300); // the popup has let go of the pointer

    ASSERT_TRUE(clickTheCloseButton(window));
    ASSERT_TRUE(waitFor([] { return !visibleWindows<QMessageBox>().isEmpty(); }));
    QMessageBox* question = visibleWindows<QMessageBox>().front();
    EXPECT_EQ(FootnotePopoverController::shared().popup(), nullptr);
    ASSERT_TRUE(question->button(QMessageBox::Save));
    question->button(QMessageBox::Save)->click();
    ASSERT_TRUE(waitFor([] { return visibleWindows<DocumentWindow>().isEmpty(); }));
    QFile saved(notes);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("New note"));
}

// The same for the link and comment forms: the first click on the close
// button closes the window, asking as usual, and the comment or address
// being typed is kept as Add or Apply keeps it, among the edits it asks
// about.
TEST_F(Popovers, TheCloseButtonClosesTheWindowWhileALinkOrCommentIsBeingTyped)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    const Bytes docx = docxtest::packageWithBody(R"(<w:p><w:r><w:t>Saved words</w:t></w:r></w:p>)");
    struct Case
    {
        const char* name;
        std::function<void(DocumentWindow*)> open;
        std::function<QWidget*(DocumentWindow*)> popover;
        const char* typed;
        std::function<bool(const RichDocument&)> kept;
    };
    const std::vector<Case> cases = {
        {"comment", [](DocumentWindow* window) { editorOf(window)->editorActions().addComment(); },
         [&](DocumentWindow* window) { return shown(window->findChild<CommentPopover*>()); },
         "typed in the comment",
         [](const RichDocument& saved) {
             return saved.comments.size() == 1 && saved.comments.front().text == "typed in the comment";
         }},
        {"link", [](DocumentWindow* window) { editorOf(window)->editorActions().showLinkPopover(); },
         [&](DocumentWindow* window) { return shown(window->findChild<LinkPopover*>()); },
         "example.org/typed",
         [](const RichDocument& saved) { return docxtest::linksTo(saved, "https://example.org/typed"); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TarnoApp& tarno = start();
        const QString path =
            file(QStringLiteral("%1.docx").arg(QLatin1String(each.name)),
                 QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
        DocumentWindow* window = openToType(tarno, path);
        ASSERT_TRUE(window);
        ASSERT_FALSE(window->isWindowModified());
        // "Saved" chosen, then the form opened for it.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Right,
                        Qt::ControlModifier | Qt::ShiftModifier);
        turns();
        each.open(window);
        ASSERT_TRUE(waitFor([&] { return each.popover(window) != nullptr; }));
        turns(); // the form's field takes the keys
        ASSERT_TRUE(typeIntoFocus(QLatin1String(each.typed)));
        QTest::qWait(300); // the form has let go of the pointer

        ASSERT_TRUE(clickTheCloseButton(window));
        ASSERT_TRUE(waitFor([] { return !visibleWindows<QMessageBox>().isEmpty(); }));
        QMessageBox* question = visibleWindows<QMessageBox>().front();
        EXPECT_EQ(each.popover(window), nullptr);
        ASSERT_TRUE(question->button(QMessageBox::Save));
        question->button(QMessageBox::Save)->click();
        ASSERT_TRUE(waitFor([] { return visibleWindows<DocumentWindow>().isEmpty(); }));
        const RichDocument reread = docxtest::readFile(path.toStdString());
        EXPECT_TRUE(each.kept(reread));
        EXPECT_EQ(docxtest::plainText(reread.paragraphs().front()), "Saved words");
        TearDown();
    }
}
