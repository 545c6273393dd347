/*
 * Drives the app's menu bars and shortcuts in real windows and checks what they do to documents,
 * zoom, focus and open windows. A typical test calls start(), makes a window with documentWith(),
 * runs an item found by menuAction() or sends a key sequence, calls turns(), then reads the result
 * from the window's QTextDocument. Tests that trigger items share Qt's active window, keyboard
 * focus and clipboard through the app, so a window is activated before keys are sent to it. The
 * checks of the command table and of the recent document titles call plain functions and start no
 * app.
 */
#include "ShellTestSupport.h"

#include "Commands/FootnotePopover.h"
#include "Commands/LinkCommands.h"
#include "Commands/ListCommands.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Shell/HelpSite.h"
#include "Shell/RecentDocuments.h"
#include "Shell/SettingsWindow.h"
#include "Shell/TarnoCommands.h"
#include "Window/CommentPopover.h"
#include "Window/EditorState.h"
#include "Window/LinkPopover.h"
#include "Window/TarnoEditorView.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <set>

using namespace tarno;
using namespace tarno::test;

namespace {

// Walks the menus one path part at a time, comparing shown titles. For "Format > Callout >
// Warning" it finds Format in the bar, goes into its menu for Callout, then into that menu for
// Warning, and returns that action. A title that isn't found, or a part in the middle with no
// submenu, gives null, so callers that use the result at once rely on the path being right.
QAction* menuAction(QMenuBar* bar, const QString& path)
{
    const QStringList parts = path.split(QLatin1String(" > "));
    QList<QAction*> actions = bar->actions();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : actions) {
            // The loop goes on after a match, so if two actions at one level show the same title,
            // the later one is taken.
            if (shownTitle(action) == parts[i])
                found = action;
        }
        if (!found)
            return nullptr;
        if (i + 1 == parts.size())
            return found;
        if (!found->menu())
            return nullptr;
        actions = found->menu()->actions();
    }
    return nullptr;
}

QAction* menuAction(QWidget* window, const QString& path)
{
    // The cast is unchecked: the widget passed in must be a DocumentWindow. Welcome and settings
    // windows have to go through the overload that takes a menu bar.
    return menuAction(static_cast<DocumentWindow*>(window)->menuBar(), path);
}

// Every item of a menu bar as "Menu > Item = keys", in order.
QStringList menuTree(const QList<QAction*>& actions, const QString& prefix = {})
{
    QStringList tree;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        // The bar's own titles are taken as shown, while deeper items keep their raw action text.
        // Two trees are therefore equal only if the raw text below the bar is the same too.
        const QString path =
            prefix.isEmpty() ? shownTitle(action) : prefix + QStringLiteral(" > ") + action->text();
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys.push_back(key.toString(QKeySequence::PortableText));
        // An item without shortcuts still gets a line, ending in " = ". Two shortcuts are joined
        // by a space, so their order counts when trees are compared.
        tree.push_back(path + QStringLiteral(" = ") + keys.join(QLatin1Char(' ')));
        // A submenu's own line comes before its items, and the recursion gets the path without the
        // keys, so that prefixes stay plain titles.
        if (action->menu())
            tree += menuTree(action->menu()->actions(), path);
    }
    return tree;
}

// Adds to the shell fixture a way to get an active window with known text, and short cuts to that
// window's editor, document and first character.
class Menus : public ShellFixture
{
protected:
    // Returns an active window whose text is wholly selected and whose page has focus. Tests build
    // on that selection: a format command right afterwards covers the whole text, and a paste
    // replaces it. A test that wants a plain caret has to set one itself.
    DocumentWindow* documentWith(const QString& text)
    {
        DocumentWindow* window = app->documents().newDocument();
        QApplication::setActiveWindow(window);
        turns(5);
        PagedDocumentView* page = view(window).pageView();
        EXPECT_TRUE(page);
        QTextCursor cursor(page->textItem()->document());
        cursor.insertText(text);
        cursor.select(QTextCursor::Document);
        page->textItem()->setTextCursor(cursor);
        page->textItem()->setFocus();
        turns();
        return window;
    }

    // Dereferences the search result directly, so the window must already contain its editor view.
    static TarnoEditorView& view(QWidget* window) { return *window->findChild<TarnoEditorView*>(); }
    static QTextDocument* text(QWidget* window) { return view(window).pageView()->textItem()->document(); }
    static bool bold(QWidget* window)
    {
        QTextCursor cursor(text(window));
        // A cursor's charFormat() describes the character before it, so position 1 reads the first
        // character. The document needs at least one character for this.
        cursor.setPosition(1);
        return cursor.charFormat().fontWeight() >= QFont::DemiBold;
    }
};

} // namespace

TEST_F(Menus, OneKeyPerItemAndNoSharedKeyPress)
{
    const std::vector<MenuItem> rows = TarnoCommands::table({});
    // One map holds the written sequences, the other the key presses they come down to. Both are
    // needed because two sequences can differ in writing and still be the same press.
    std::map<QString, QString> sequences, presses;
    for (const MenuItem& row : rows) {
        // A row without a main key is passed over completely, so its otherKey is not looked at
        // either.
        if (row.key.isEmpty())
            continue;
        SCOPED_TRACE(row.title.toStdString());
        EXPECT_EQ(row.key.count(), 1);
        const QString sequence = row.key.toString(QKeySequence::PortableText);
        // emplace leaves an existing entry alone and reports false, so on failure the lookup in
        // the message names the row that took the key first.
        EXPECT_TRUE(sequences.emplace(sequence, row.title).second)
            << "shared with " << sequences[sequence].toStdString();
        // Main and alternative keys go into the same map, so an alternative may not repeat another
        // row's key, nor its own row's main key.
        for (const QKeySequence& key : {row.key, row.otherKey}) {
            if (key.isEmpty())
                continue;
            const QString press = TarnoCommands::usKeyPress(key);
            EXPECT_TRUE(presses.emplace(press, row.title).second)
                << "same key press as " << presses[press].toStdString();
        }
    }
    // The helper itself: a shifted character is its key with Shift.
    EXPECT_EQ(TarnoCommands::usKeyPress(QKeySequence(QStringLiteral("Ctrl++"))),
              TarnoCommands::usKeyPress(QKeySequence(QStringLiteral("Ctrl+Shift+="))));
    // The minus sign needs no Shift on a US keyboard, so adding Shift makes a different press,
    // unlike with plus.
    EXPECT_NE(TarnoCommands::usKeyPress(QKeySequence(QStringLiteral("Ctrl+-"))),
              TarnoCommands::usKeyPress(QKeySequence(QStringLiteral("Ctrl+Shift+-"))));

    // Gives the key of the first row with this title. A row without a key gives an empty string
    // and an absent row gives "missing", so the checks for an empty key below also prove that the
    // row exists.
    const auto keyOf = [&](const QString& title) {
        for (const MenuItem& row : rows) {
            if (row.title == title)
                return row.key.toString(QKeySequence::PortableText);
        }
        return QStringLiteral("missing");
    };
    EXPECT_EQ(keyOf(QStringLiteral("Superscript")), QStringLiteral("Ctrl+Shift+P"));
    EXPECT_EQ(keyOf(QStringLiteral("Image...")), QString());
    EXPECT_EQ(keyOf(QStringLiteral("Table (3x3)")), QStringLiteral("Ctrl+Shift+T"));
    EXPECT_EQ(keyOf(QStringLiteral("Find Previous")), QStringLiteral("Ctrl+Shift+G"));
    EXPECT_EQ(keyOf(QStringLiteral("Settings...")), QStringLiteral("Ctrl+,"));
    EXPECT_EQ(keyOf(QStringLiteral("Zoom In")), QStringLiteral("Ctrl++"));
    for (const char* none :
         {"Title", "Caption", "Quote", "Term", "Definition", "Info", "Warning", "Export as HTML..."})
        EXPECT_EQ(keyOf(QString::fromLatin1(none)), QString()) << none;
}

TEST_F(Menus, EachDocumentWindowHasTheMenusInOrder)
{
    start();
    DocumentWindow* window = app->documents().newDocument();
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles.push_back(shownTitle(action));
    EXPECT_EQ(titles, TarnoCommands::menuOrder());
    // Alt and a letter open each menu; no two menus share their letter.
    std::set<int> letters;
    // mnemonic() turns the letter marked with an ampersand into Alt and that letter, and is empty
    // when no letter is marked. The assertion has to come first because key[0] needs a non-empty
    // sequence.
    for (QAction* action : window->menuBar()->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(action->text());
        ASSERT_FALSE(key.isEmpty()) << action->text().toStdString();
        EXPECT_TRUE(letters.insert(key[0].toCombined()).second) << action->text().toStdString();
    }
    for (const char* path :
         {"File > New", "File > Open...", "File > Open Recent", "File > Close", "File > Save",
          "File > Save As...", "File > Quit", "Edit > Undo", "Edit > Redo", "Edit > Cut", "Edit > Copy",
          "Edit > Paste", "Edit > Delete", "Edit > Select All", "Edit > Settings...",
          "Format > Paragraph Style > Heading 1", "Format > Alignment > Justify", "View > Zoom In",
          "Help > Tarno Help"}) {
        EXPECT_TRUE(menuAction(window, QString::fromLatin1(path))) << path;
    }
    // These are checked in a new document before the test has typed or selected anything, so they
    // must not depend on earlier edits.
    EXPECT_TRUE(menuAction(window, QStringLiteral("Insert > Image..."))->isEnabled());
    EXPECT_TRUE(menuAction(window, QStringLiteral("Insert > Footnote"))->isEnabled());
    EXPECT_TRUE(menuAction(window, QStringLiteral("Format > Strikethrough"))->isEnabled());
}

TEST_F(Menus, ShortcutsActOnTheActiveWindowOnly)
{
    start();
    DocumentWindow* first = documentWith(QStringLiteral("first words"));
    DocumentWindow* second = documentWith(QStringLiteral("second words"));
    // Activated again by name so that the key sequences below have a definite target, whatever the
    // creation order left active.
    QApplication::setActiveWindow(second);
    turns();
    view(second).pageView()->textItem()->setFocus();
    // Edits on the page mark their own window edited.
    EXPECT_TRUE(first->isWindowModified());
    EXPECT_TRUE(second->isWindowModified());

    // documentWith() left the text selected, so Ctrl+B formats existing characters, which bold()
    // can then read.
    QTest::keySequence(second, QKeySequence(QStringLiteral("Ctrl+B")));
    turns();
    EXPECT_TRUE(bold(second));
    EXPECT_FALSE(bold(first));

    // The first window's zoom serves as the starting value for both, so this also expects the two
    // windows to open at the same zoom. One step adds 0.1.
    const double firstZoom = view(first).state().zoom();
    QTest::keySequence(second, QKeySequence(QStringLiteral("Ctrl++")));
    turns();
    EXPECT_NEAR(view(second).state().zoom(), firstZoom + 0.1, 1e-9);
    EXPECT_EQ(view(first).state().zoom(), firstZoom);

    // Now the other way round: the first window becomes active and the command must reach its
    // document, though the second was the last one used.
    QApplication::setActiveWindow(first);
    turns();
    view(first).pageView()->textItem()->setFocus();
    menuAction(first, QStringLiteral("Format > Callout > Warning"))->trigger();
    QTextCursor cursor(text(first));
    cursor.setPosition(1);
    // The style is stored under its full name, "Callout: Warning", while the menu item shows just
    // "Warning" inside the Callout submenu.
    EXPECT_EQ(stringValue(cursor.charFormat(), TextKeys::paragraphStyleName),
              QStringLiteral("Callout: Warning"));
}

TEST_F(Menus, UndoAfterAFootnoteEditorClosedWithEscapeUndoesTheFootnote)
{
    start();
    DocumentWindow* window = documentWith(QStringLiteral("Words"));
    PagedDocumentView* page = view(window).pageView();
    QTextCursor caret(text(window));
    // Drops the selection made by documentWith() and puts the caret after "Words", so the footnote
    // is added behind the text.
    caret.movePosition(QTextCursor::End);
    page->textItem()->setTextCursor(caret);

    menuAction(window, QStringLiteral("Insert > Footnote"))->trigger();
    turns();
    FootnotePopoverController& notes = FootnotePopoverController::shared();
    ASSERT_TRUE(notes.editor());
    ASSERT_EQ(footnoteRuns(*text(window)).size(), 1u);
    // The key goes straight to the footnote's editor, not to the window, since it is the editor
    // that has to close on Escape.
    QTest::keyClick(notes.editor(), Qt::Key_Escape);
    turns();
    ASSERT_FALSE(notes.popup());
    // The page has the keys again.
    EXPECT_EQ(QApplication::focusWidget(), page);
    // The view widget and the text item inside it are asked separately, because the widget can
    // have focus while the item does not.
    EXPECT_TRUE(page->textItem()->hasFocus());

    // A single Undo must take away the footnote and leave "Words". A step left over from opening
    // or closing the editor would be undone first and the footnote would remain.
    menuAction(window, QStringLiteral("Edit > Undo"))->trigger();
    turns();
    EXPECT_TRUE(footnoteRuns(*text(window)).empty());
    EXPECT_EQ(text(window)->toPlainText(), QStringLiteral("Words"));
    // Redo brings the footnote back, which shows that the undo left the redo history usable.
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    turns();
    EXPECT_EQ(footnoteRuns(*text(window)).size(), 1u);
}

// A window just opened, its text not clicked yet, is the one its commands
// edit, never the window behind it.
TEST_F(Menus, ACommandInAFreshWindowEditsThatWindowsDocument)
{
    start();
    DocumentWindow* behind = documentWith(QStringLiteral("behind"));
    // Made without documentWith(), which would focus the page and hide the case under test: here
    // the window is activated but its text never gets focus from the test.
    DocumentWindow* fresh = app->documents().newDocument();
    QApplication::setActiveWindow(fresh);
    turns(5);
    ASSERT_TRUE(view(fresh).pageView());

    menuAction(fresh, QStringLiteral("Insert > Page Break"))->trigger();
    turns();
    EXPECT_EQ(text(behind)->toPlainText(), QStringLiteral("behind"));
    // The page break appears in the plain text as a form feed, U+000C.
    EXPECT_TRUE(text(fresh)->toPlainText().contains(QChar(0x0C)));
    EXPECT_TRUE(fresh->isWindowModified());
}

TEST_F(Menus, HelpOpensTheSitePage)
{
    start();
    QStringList opened;
    // Replaces the app's way of opening addresses, so the test collects them in a list. The lambda
    // refers to the local list and must not be called once the test body has ended.
    app->openUrl = [&](const QUrl& url) { opened.push_back(url.toString()); };
    DocumentWindow* window = app->documents().newDocument();
    menuAction(window, QStringLiteral("Help > Tarno Help"))->trigger();
    menuAction(window, QStringLiteral("Help > Acknowledgements"))->trigger();
    EXPECT_EQ(opened, QStringList({QStringLiteral("https://%1/tarno").arg(HelpSite::host()),
                                   QStringLiteral("https://%1/acknowledgements").arg(HelpSite::host())}));
}

TEST_F(Menus, PastingIntoAFieldOfTheWindow)
{
    start();
    DocumentWindow* window = app->documents().newDocument();
    QApplication::setActiveWindow(window);
    turns(5);
    // A plain text field placed inside the editor view takes the focus, so the paste items have to
    // deal with a widget that isn't the page.
    auto* field = new QLineEdit(&view(window));
    field->show();
    field->setFocus();
    turns();
    ASSERT_EQ(QApplication::focusWidget(), field);
    auto* data = new QMimeData;
    data->setText(QStringLiteral("plain"));
    data->setHtml(QStringLiteral("<b>plain</b>"));
    // The clipboard takes ownership of the data, so it must not be deleted here. It carries both
    // plain and HTML forms, and the paste items differ in which they use.
    QApplication::clipboard()->setMimeData(data);

    menuAction(window, QStringLiteral("Edit > Paste with Original Formatting"))->trigger();
    // Pasting with formatting leaves a plain field untouched. This has to be checked before the
    // next paste, which does fill it.
    EXPECT_EQ(field->text(), QString());
    menuAction(window, QStringLiteral("Edit > Paste and Match Style"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("plain"));
}

TEST_F(Menus, TheThreePasteItemsReachThePage)
{
    start();
    DocumentWindow* window = documentWith(QStringLiteral("x"));
    auto* data = new QMimeData;
    data->setText(QStringLiteral("white"));
    data->setHtml(QStringLiteral("<span style=\"color:#ffffff; font-weight:bold\">white</span>"));
    QApplication::clipboard()->setMimeData(data);
    // Tells whether the character at this index is white; the cursor goes one further because
    // charFormat() looks back. Text without a colour of its own has a default brush, which is
    // black, and so counts as not white.
    auto whiteAt = [&](int position) {
        QTextCursor cursor(text(window));
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color() == QColor(Qt::white);
    };

    // The "x" is still selected and gets replaced. Ordinary Paste keeps the bold but drops the
    // white colour.
    menuAction(window, QStringLiteral("Edit > Paste"))->trigger();
    turns();
    EXPECT_EQ(text(window)->toPlainText(), QStringLiteral("white"));
    EXPECT_FALSE(whiteAt(0));
    EXPECT_TRUE(bold(window));

    menuAction(window, QStringLiteral("Edit > Paste with Original Formatting"))->trigger();
    turns();
    EXPECT_EQ(text(window)->toPlainText(), QStringLiteral("whitewhite"));
    // Each paste adds five characters, so the second one starts at index 5 and the third at index
    // 10. The original formatting keeps the white.
    EXPECT_TRUE(whiteAt(5));

    menuAction(window, QStringLiteral("Edit > Paste and Match Style"))->trigger();
    turns();
    EXPECT_EQ(text(window)->toPlainText(), QStringLiteral("whitewhitewhite"));
    EXPECT_TRUE(whiteAt(10)); // the caret's format, which the text before it gives
}

TEST_F(Menus, InsertImageOpensAChooserThatLeavesTheWindowUsable)
{
    start();
    // The folder is deleted when this object goes out of scope, so it has to live until the
    // picture has been inserted.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dot.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    DocumentWindow* window = documentWith(QStringLiteral("words"));

    menuAction(window, QStringLiteral("Insert > Image..."))->trigger();
    turns();
    QFileDialog* chooser = nullptr;
    // The chooser is looked for among the visible top-level windows, as triggering the menu item
    // returns no pointer to it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            chooser = dialog;
    }
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Choose an image to insert"));
    // Both checks matter: the first covers the chooser itself, the second that no other modal
    // window is blocking the document.
    EXPECT_EQ(chooser->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // What the chooser's Open reports (its own file browsing is Qt's).
    emit chooser->fileSelected(path);
    chooser->close();
    QApplication::setActiveWindow(window);
    turns(3);
    // A QTextDocument holds an inline image as one object replacement character, so finding it in
    // the raw text shows that the picture went in.
    EXPECT_TRUE(text(window)->toRawText().contains(QChar::ObjectReplacementCharacter));
}

TEST_F(Menus, TheWelcomeAndSettingsWindowsCarryTheSameMenusAndKeys)
{
    start();
    // Kept as strings, so the reference tree can still be compared after the window it came from
    // is gone.
    const QStringList documentMenus = menuTree(app->documents().newDocument()->menuBar()->actions());
    // Called by hand to end one run before the next start(). GoogleTest calls it again after the
    // body, which ends the last run.
    TearDown();
    start();
    app->showWelcomeWindow();
    WelcomeWindow* welcome = app->welcomeWindow();
    EXPECT_EQ(menuTree(welcome->menuBar()->actions()), documentMenus);
    EXPECT_EQ(welcome->view()->size(), QSize(WelcomeWindow::width, WelcomeWindow::height));

    // With only the welcome window: Settings, then New.
    QApplication::setActiveWindow(welcome);
    turns();
    QTest::keySequence(welcome, QKeySequence(QStringLiteral("Ctrl+,")));
    turns();
    SettingsWindow* settings = app->settingsWindow();
    ASSERT_TRUE(settings && settings->isVisible());
    EXPECT_EQ(menuTree(settings->menuBar()->actions()), documentMenus);
    settings->close();
    turns();
    // Closing the settings window does not by itself make the welcome window active for the next
    // key sequence, so the test does it.
    QApplication::setActiveWindow(welcome);
    turns();
    QTest::keySequence(welcome, QKeySequence(QStringLiteral("Ctrl+N")));
    turns();
    ASSERT_EQ(visibleWindows<DocumentWindow>().size(), 1);
    // Making a document from the welcome window also puts that window away.
    EXPECT_FALSE(welcome->isVisible());
    TearDown();

    // With only the settings window: Open, New, and Quit, which asks about
    // the edited document before anything closes.
    start();
    app->showSettingsWindow();
    // Fetched again because the pointer from before belongs to the run that TearDown() ended.
    settings = app->settingsWindow();
    ASSERT_TRUE(visibleWindows<WelcomeWindow>().isEmpty());
    QApplication::setActiveWindow(settings);
    turns();
    QTest::keySequence(settings, QKeySequence(QStringLiteral("Ctrl+O")));
    turns();
    ASSERT_EQ(visibleWindows<QFileDialog>().size(), 1);
    // Cancelling the open dialog must leave the settings window standing, since the next key
    // sequence is sent to it.
    visibleWindows<QFileDialog>().front()->reject();
    turns();
    EXPECT_TRUE(settings->isVisible());
    QApplication::setActiveWindow(settings);
    turns();
    QTest::keySequence(settings, QKeySequence(QStringLiteral("Ctrl+N")));
    turns();
    ASSERT_EQ(visibleWindows<DocumentWindow>().size(), 1);
    DocumentWindow* document = visibleWindows<DocumentWindow>().front();
    // The inserted text makes the document edited; without it Quit would have nothing to ask
    // about.
    QTextCursor(view(document).pageView()->textItem()->document()).insertText(QStringLiteral("words"));
    turns();
    QApplication::setActiveWindow(settings);
    turns();
    QTest::keySequence(settings, QKeySequence(QStringLiteral("Ctrl+Q")));
    turns();
    EXPECT_FALSE(settings->isVisible());
    // The question is looked up by object name among the document window's children, so it must
    // belong to that window and not stand alone.
    EXPECT_TRUE(document->findChild<QMessageBox*>(QStringLiteral("saveChangesQuestion")));
}

TEST_F(Menus, ZoomInAnswersCtrlEqualsAsWellAsCtrlPlus)
{
    start();
    DocumentWindow* window = documentWith(QStringLiteral("words"));
    const double zoom = view(window).state().zoom();
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+=")));
    turns();
    // The tolerance allows for rounding in the floating-point sum. The second check expects 0.2 in
    // total, so both keys must move the zoom by the same single step.
    EXPECT_NEAR(view(window).state().zoom(), zoom + 0.1, 1e-9);
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl++")));
    turns();
    EXPECT_NEAR(view(window).state().zoom(), zoom + 0.2, 1e-9);
}

TEST(RecentDocumentsMenu, SameNamedDocumentsShowTheirFolders)
{
    const QString home = QDir::homePath();
    // Two entries are called Report.docx, so both get their folder, with the home folder shortened
    // to "~". Notes.md is unique and stays bare. The titles keep the order of the paths.
    EXPECT_EQ(RecentDocuments::menuTitles({home + QStringLiteral("/Work/Report.docx"),
                                           QStringLiteral("/srv/shared/Report.docx"),
                                           QStringLiteral("/srv/shared/Notes.md")}),
              QStringList({QStringLiteral("Report.docx \u2014 ~/Work"),
                           QStringLiteral("Report.docx \u2014 /srv/shared"), QStringLiteral("Notes.md")}));
}

// The menus' edits that Markdown writes leave an opened Markdown file
// autosaving; an underline, which it cannot write, holds it back.
TEST_F(Menus, EditsMarkdownKeepsLeaveAMarkdownFileSavingInPlace)
{
    start();
    const QString path =
        file(QStringLiteral("notes.md"), "# Notes\n\nalpha beta gamma\n\ndelta epsilon\n\nzeta eta\n");
    app->documents().openFiles({path});
    // Opening a file finishes later, so the test waits for a window before taking the first one.
    ASSERT_TRUE(waitFor([&] { return !app->documents().windows().isEmpty(); }));
    DocumentWindow* window = app->documents().windows().front();
    QApplication::setActiveWindow(window);
    turns(5);
    OpenDocument& document = *app->documents().documentOf(window);
    PageTextItem* page = view(window).pageView()->textItem();
    // Selects the first match from the start of the document. find() also matches inside longer
    // words and ignores case, so the word passed in has to be chosen with that in mind.
    const auto select = [&](const QString& word) {
        QTextCursor cursor = page->document()->find(word);
        ASSERT_FALSE(cursor.isNull()) << word.toStdString();
        page->setTextCursor(cursor);
        page->setFocus();
        turns();
    };
    const auto menu = [&](const char* item) {
        menuAction(window, QString::fromLatin1(item))->trigger();
        turns();
    };
    select(QStringLiteral("alpha"));
    menu("Format > Bold");
    select(QStringLiteral("beta"));
    menu("Format > Italic");
    // No new selection is made, so the strikethrough falls on the text just made italic and the
    // two formats are combined.
    menu("Format > Strikethrough");
    select(QStringLiteral("delta"));
    menu("Format > Paragraph Style > Heading 2");
    select(QStringLiteral("zeta"));
    menu("Format > Paragraph Style > Quote");
    select(QStringLiteral("gamma"));
    // A cursor made from a block is a bare caret at the paragraph's start, here before "alpha".
    // The table thus replaces no text, and "gamma" can be selected again below.
    page->setTextCursor(QTextCursor(page->document()->find(QStringLiteral("gamma")).block()));
    menu("Insert > Table (3x3)");
    EXPECT_FALSE(document.saveInPlaceLosesContent());
    select(QStringLiteral("gamma"));
    // The two empty arguments pass no saved range, so the link has to go by the selection just
    // made. Like the list call below, it takes no window and relies on the page having focus.
    RichTextCommands::insertLinkWithSavedRange(QStringLiteral("https://example.org/"), std::nullopt,
                                               std::nullopt);
    turns();
    select(QStringLiteral("epsilon"));
    RichTextCommands::setListStyle(QStringLiteral("{disc}"));
    turns();
    // Asked a second time so that a failure tells whether the menu edits above or the link and
    // list were to blame.
    EXPECT_FALSE(document.saveInPlaceLosesContent());

    select(QStringLiteral("eta"));
    menu("Format > Underline");
    EXPECT_TRUE(document.saveInPlaceLosesContent());
}

// The link form opened with Ctrl+K and the comment form of Add Comment take
// the keys typed right after them: they go into the form's field, never
// nowhere, never into the page.
TEST_F(Menus, TheLinkAndCommentFormsTakeTheKeysTypedAsTheyOpen)
{
    start();
    DocumentWindow* window = documentWith(QStringLiteral("see here"));
    PageTextItem* page = view(window).pageView()->textItem();
    // Looks up the focus window afresh for each key, because a form may open in a window of its
    // own or focus may move while typing. If no window has focus, the document window gets the
    // key. Characters must be Latin-1.
    const auto type = [window](const QString& keys) {
        for (const QChar key : keys) {
            QWindow* focus = QGuiApplication::focusWindow();
            QTest::keyClick(focus ? focus : window->windowHandle(), key.toLatin1());
        }
        turns();
    };
    const auto select = [page](int from, int to) {
        QTextCursor cursor = page->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        page->setTextCursor(cursor);
        turns();
    };

    // Positions 4 to 8 cover "here" in "see here".
    select(4, 8);
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+K")));
    turns();
    auto* link = window->findChild<LinkPopover*>();
    ASSERT_TRUE(link && link->isVisible());
    type(QStringLiteral("example.org"));
    EXPECT_EQ(link->urlField().text(), QStringLiteral("example.org"));
    // "here" is still selected in the page, so a single stray key would have replaced it.
    EXPECT_EQ(text(window)->toPlainText(), QStringLiteral("see here"));
    link->applyButton().click();
    turns();
    QTextCursor probe(text(window));
    probe.setPosition(6);
    EXPECT_EQ(probe.charFormat().anchorHref(), QStringLiteral("https://example.org"));

    // Selects "see", away from the new link, as the text to comment on.
    select(0, 3);
    menuAction(window, QStringLiteral("Review > Add Comment"))->trigger();
    turns();
    auto* comment = window->findChild<CommentPopover*>();
    ASSERT_TRUE(comment && comment->isVisible());
    type(QStringLiteral("a note"));
    // The whole note must arrive, first letter included, and the page text must stay as it was.
    EXPECT_EQ(comment->commentField().toPlainText(), QStringLiteral("a note"));
    EXPECT_EQ(text(window)->toPlainText(), QStringLiteral("see here"));
}
