/*
 * Turns a list of menu rows into a live menu bar. table() makes the rows for one Context, pairing
 * titles and keys with closures, and build() walks them in order, creating actions, separators and
 * submenus as it goes. The closures look up their target (the focused editor, the window, its
 * document) when the item is chosen, not when the bar is built, so a bar keeps working while focus
 * moves. build() finds a row's menu by its path, so a submenu row has to come before the rows
 * inside it. usKeyPress() stands apart from this and reduces a key sequence to a text that can be
 * compared.
 */
#include "Shell/TarnoCommands.h"

#include "Commands/RichTextCommands.h"
#include "Shell/DocumentController.h"
#include "Shell/DocumentWindow.h"
#include "Shell/HelpSite.h"
#include "Shell/RecentDocuments.h"
#include "Shell/ResponderActions.h"
#include "Window/TarnoEditorActions.h"

#include <QAction>
#include <QDesktopServices>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QUrl>

namespace tarno {

namespace {

using Kind = MenuItem::Kind;
using EditorSlot = TarnoEditorActions::Action TarnoEditorActions::*;

// Runs a slot of the active document window's actions; nothing without one.
std::function<void()> editorAction(EditorSlot slot)
{
    // The member pointer is captured and focused() is asked on each run, so one row serves
    // whichever editor is active at that moment. The returned function is never empty, so build()
    // leaves these items enabled even when there is no editor to act on.
    return [slot] {
        if (TarnoEditorActions* actions = TarnoEditorActions::focused())
            (actions->*slot)();
    };
}

// Takes the style's full name, which can differ from the item's title: the "Info" item passes
// "Callout: Info".
std::function<void()> paragraphStyle(const QString& name)
{
    // The name is copied into the closure because callers pass temporaries that are gone long
    // before the item is chosen.
    return [name] { RichTextCommands::applyParagraphStyle(name); };
}

// Makes an ordinary command row. Passing {} for the key gives an empty sequence, so the item has
// no shortcut; an empty `run` makes build() show the item disabled.
MenuItem item(const QString& menu, const QString& title, const QString& key, std::function<void()> run)
{
    return {menu, title, QKeySequence(key), Kind::command, std::move(run)};
}

MenuItem separator(const QString& menu)
{
    // Only the menu path and the kind matter here: build() reads neither title, key nor run for a
    // separator.
    return {menu, {}, {}, Kind::separator, {}};
}

// Makes the row that opens a nested menu. Rows inside it name it by path: submenu("Format",
// "Callout") is filled by rows whose menu is "Format/Callout".
MenuItem submenu(const QString& menu, const QString& title)
{
    return {menu, title, {}, Kind::submenu, {}};
}

} // namespace

// These names are also the keys by which build() files the top-level menus, so a table row must
// spell its menu in the same way or it is skipped.
const QStringList& TarnoCommands::menuOrder()
{
    // Built once on the first call, which is what lets the function return a reference.
    static const QStringList order = {
        QStringLiteral("File"),   QStringLiteral("Edit"),   QStringLiteral("View"), QStringLiteral("Format"),
        QStringLiteral("Insert"), QStringLiteral("Review"), QStringLiteral("Help")};
    return order;
}

QString TarnoCommands::menuTitle(const QString& menu)
{
    // Each letter once; Format's F is File's.
    static const QHash<QString, QString> titles = {
        {QStringLiteral("File"), QStringLiteral("&File")},
        {QStringLiteral("Edit"), QStringLiteral("&Edit")},
        {QStringLiteral("View"), QStringLiteral("&View")},
        {QStringLiteral("Format"), QStringLiteral("F&ormat")},
        {QStringLiteral("Insert"), QStringLiteral("&Insert")},
        {QStringLiteral("Review"), QStringLiteral("&Review")},
        {QStringLiteral("Help"), QStringLiteral("&Help")},
    };
    // A name that is not in the hash comes back unchanged and so has no marked letter.
    return titles.value(menu, menu);
}

// Builds the rows afresh for one context. The closures copy what they need out of `context` and
// never keep a reference to it, so the Context may be a temporary that ends once the menus are
// built.
std::vector<MenuItem> TarnoCommands::table(const Context& context)
{
    // A guarded pointer, because a row's closure can be run after the window has been destroyed;
    // it then reads as null.
    const QPointer<QWidget> window(context.window);
    // Kept as a plain pointer: the null tests below cover a context that has no controller, so a
    // controller that is given must outlive the closures that use it.
    DocumentController* documents = context.documents;
    // Both branches become a std::function, so the help rows can call `openUrl` without testing it
    // for being empty.
    const auto openUrl =
        context.openUrl ? context.openUrl : [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Wraps a help path in a command. The path is turned into a URL when the item is chosen, and a
    // path that gives no valid URL opens nothing.
    const auto help = [openUrl](const QString& path) -> std::function<void()> {
        return [openUrl, path] {
            const QUrl url = HelpSite::pageUrl(path);
            if (url.isValid())
                openUrl(url);
        };
    };
    // Wraps a call on the context's window, and does nothing once that window is gone.
    const auto windowCall = [window](std::function<void(QWidget*)> call) -> std::function<void()> {
        return [window, call] {
            if (window)
                call(window);
        };
    };
    // Gives null both when the window has been destroyed and when it is not a DocumentWindow,
    // since qobject_cast accepts null. The callers below use that null to mean "no document window
    // here".
    const auto documentWindow = [window] { return qobject_cast<DocumentWindow*>(window.data()); };
    // An export or printing acts on the document of the window it was
    // chosen in, once that document is there; from a window that shows no
    // document, on the front one.
    const auto ofDocument = [documents, window, documentWindow](const QString& note,
                                                                std::function<void(QWidget*)> command) {
        // The helpers are captured by value: they are locals of table() and would be gone by the
        // time the item runs.
        return [documents, window, documentWindow, note, command] {
            // The window is read inside this closure and not before, because runWhenOpened() may
            // call it later. If the window has closed by then, the command receives null and picks
            // the active view instead.
            const auto run = [window, command] { command(window); };
            // Waiting needs both a controller and a document window. In the other cases, such as
            // an item chosen in the settings window, the command runs at once.
            if (documents && documentWindow())
                documents->runWhenOpened(documentWindow(), note, run);
            else
                run();
        };
    };
    // Chooses the view that printing and PDF export work on: the one inside `in` when that is a
    // document window, otherwise the active one. A null `in` fails the cast and so also takes the
    // active view.
    const auto pagedView = [](QWidget* in) {
        return qobject_cast<DocumentWindow*>(in) ? RichTextCommands::findPagedDocView(in)
                                                 : RichTextCommands::activePagedView();
    };

    // These must match the names in menuOrder() exactly, as build() uses them as lookup keys.
    const QString file = QStringLiteral("File"), edit = QStringLiteral("Edit"), view = QStringLiteral("View"),
                  format = QStringLiteral("Format"), insert = QStringLiteral("Insert"),
                  review = QStringLiteral("Review"), helpMenu = QStringLiteral("Help");
    // Each path is a parent menu, a slash and the title of a submenu row below. Changing the title
    // in that submenu row without changing the path here would make build() drop the whole
    // submenu's contents.
    const QString styles = QStringLiteral("Format/Paragraph Style"),
                  callout = QStringLiteral("Format/Callout"), alignment = QStringLiteral("Format/Alignment");
    using R = ResponderActions::Edit;
    using A = TarnoEditorActions;

    // Within a menu, the order here is the order on screen. Rows of different menus could be mixed
    // freely, except that the three submenu rows under Format must stay ahead of the rows that use
    // their paths.
    std::vector<MenuItem> rows = {
        item(file, QStringLiteral("New"), QStringLiteral("Ctrl+N"),
             [documents] {
                 if (documents)
                     documents->newDocument();
             }),
        item(file, QStringLiteral("Open..."), QStringLiteral("Ctrl+O"),
             context.openDocument ? context.openDocument
                                  : [documents] {
                                        if (documents)
                                            documents->showOpenDialog();
                                    }),
        {file, QStringLiteral("Open Recent"), {}, Kind::recentDocuments, {}},
        separator(file),
        item(file, QStringLiteral("Close"), QStringLiteral("Ctrl+W"),
             windowCall([](QWidget* w) { w->close(); })),
        item(file, QStringLiteral("Save"), QStringLiteral("Ctrl+S"),
             [documents, documentWindow] {
                 // From a window that is not a document window this passes null, and the choice of
                 // what to save is left to the controller.
                 if (documents)
                     documents->saveFromMenu(documentWindow());
             }),
        item(file, QStringLiteral("Save As..."), QStringLiteral("Ctrl+Shift+S"),
             [documents, documentWindow] {
                 if (documents)
                     documents->saveAsFromMenu(documentWindow());
             }),
        separator(file),
        item(file, QStringLiteral("Export as PDF..."), QStringLiteral("Ctrl+Alt+Shift+E"),
             ofDocument(QStringLiteral("Export as PDF opens once it has opened."),
                        [pagedView](QWidget* in) { RichTextCommands::exportPDF(pagedView(in)); })),
        item(file, QStringLiteral("Export as HTML..."), {},
             ofDocument(QStringLiteral("Export as HTML opens once it has opened."), [](QWidget* in) {
                 // HTML export starts from the text view, where PDF and printing use the paged
                 // view, so it cannot share pagedView; the rule for choosing between this window
                 // and the active one is the same.
                 RichTextCommands::exportHTML(qobject_cast<DocumentWindow*>(in)
                                                  ? RichTextCommands::textViewOf(in)
                                                  : RichTextCommands::activeTextView());
             })),
        separator(file),
        item(file, QStringLiteral("Print..."), QStringLiteral("Ctrl+P"),
             ofDocument(QStringLiteral("Print opens once it has opened."),
                        [pagedView](QWidget* in) { RichTextCommands::printDocument(pagedView(in)); })),
        separator(file),
        item(file, QStringLiteral("Quit"), QStringLiteral("Ctrl+Q"), context.quit),

        item(edit, QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"), [] { ResponderActions::edit(R::undo); }),
        item(edit, QStringLiteral("Redo"), QStringLiteral("Ctrl+Shift+Z"),
             [] { ResponderActions::edit(R::redo); }),
        separator(edit),
        item(edit, QStringLiteral("Cut"), QStringLiteral("Ctrl+X"), [] { ResponderActions::edit(R::cut); }),
        item(edit, QStringLiteral("Copy"), QStringLiteral("Ctrl+C"), [] { ResponderActions::edit(R::copy); }),
        item(edit, QStringLiteral("Paste"), QStringLiteral("Ctrl+V"),
             [] { ResponderActions::edit(R::paste); }),
        separator(edit),
        item(edit, QStringLiteral("Paste and Match Style"), QStringLiteral("Ctrl+Alt+Shift+V"),
             &ResponderActions::pasteAsPlainText),
        item(edit, QStringLiteral("Paste with Original Formatting"), QStringLiteral("Ctrl+Shift+V"),
             &ResponderActions::pasteOriginal),
        item(edit, QStringLiteral("Delete"), {}, [] { ResponderActions::edit(R::deleteSelection); }),
        item(edit, QStringLiteral("Select All"), QStringLiteral("Ctrl+A"),
             [] { ResponderActions::edit(R::selectAll); }),
        separator(edit),
        item(edit, QStringLiteral("Find..."), QStringLiteral("Ctrl+F"), editorAction(&A::toggleFind)),
        item(edit, QStringLiteral("Find Next"), QStringLiteral("Ctrl+G"), editorAction(&A::findNextAction)),
        item(edit, QStringLiteral("Find Previous"), QStringLiteral("Ctrl+Shift+G"),
             editorAction(&A::findPreviousAction)),
        separator(edit),
        item(edit, QStringLiteral("Settings..."), QStringLiteral("Ctrl+,"), context.showSettings),

        item(view, QStringLiteral("Toggle Inspector"), QStringLiteral("Ctrl+Alt+I"),
             editorAction(&A::toggleInspector)),
        item(view, QStringLiteral("Toggle Focus Mode"), QStringLiteral("Ctrl+Shift+F"),
             editorAction(&A::toggleFocusMode)),
        separator(view),
        {view, QStringLiteral("Zoom In"), QKeySequence(QStringLiteral("Ctrl++")), Kind::command,
         editorAction(&A::zoomIn), QKeySequence(QStringLiteral("Ctrl+="))},
        item(view, QStringLiteral("Zoom Out"), QStringLiteral("Ctrl+-"), editorAction(&A::zoomOut)),
        item(view, QStringLiteral("Actual Size"), QStringLiteral("Ctrl+0"), editorAction(&A::zoomActual)),

        item(format, QStringLiteral("Bold"), QStringLiteral("Ctrl+B"), editorAction(&A::toggleBold)),
        item(format, QStringLiteral("Italic"), QStringLiteral("Ctrl+I"), editorAction(&A::toggleItalic)),
        item(format, QStringLiteral("Underline"), QStringLiteral("Ctrl+U"),
             editorAction(&A::toggleUnderline)),
        separator(format),
        item(format, QStringLiteral("Clear Formatting"), QStringLiteral("Ctrl+\\"),
             [] { RichTextCommands::clearFormatting(); }),
        separator(format),
        submenu(format, QStringLiteral("Paragraph Style")),
        submenu(format, QStringLiteral("Callout")),
        separator(format),
        submenu(format, QStringLiteral("Alignment")),
        separator(format),
        item(format, QStringLiteral("Increase Indent"), QStringLiteral("Ctrl+]"),
             [] { RichTextCommands::increaseIndent(); }),
        item(format, QStringLiteral("Decrease Indent"), QStringLiteral("Ctrl+["),
             [] { RichTextCommands::decreaseIndent(); }),
        item(format, QStringLiteral("Strikethrough"), QStringLiteral("Ctrl+Shift+X"),
             [] { RichTextCommands::toggleStrikethrough(); }),
        // Ctrl+Shift+= is Zoom In's key press on a US keyboard.
        item(format, QStringLiteral("Superscript"), QStringLiteral("Ctrl+Shift+P"),
             [] { RichTextCommands::toggleSuperscript(); }),
        item(format, QStringLiteral("Subscript"), QStringLiteral("Ctrl+Shift+-"),
             [] { RichTextCommands::toggleSubscript(); }),

        item(styles, QStringLiteral("Body"), QStringLiteral("Ctrl+Alt+0"),
             paragraphStyle(QStringLiteral("Body"))),
        item(styles, QStringLiteral("Title"), {}, paragraphStyle(QStringLiteral("Title"))),
        item(styles, QStringLiteral("Heading 1"), QStringLiteral("Ctrl+Alt+1"),
             paragraphStyle(QStringLiteral("Heading 1"))),
        item(styles, QStringLiteral("Heading 2"), QStringLiteral("Ctrl+Alt+2"),
             paragraphStyle(QStringLiteral("Heading 2"))),
        item(styles, QStringLiteral("Heading 3"), QStringLiteral("Ctrl+Alt+3"),
             paragraphStyle(QStringLiteral("Heading 3"))),
        item(styles, QStringLiteral("Heading 4"), QStringLiteral("Ctrl+Alt+4"),
             paragraphStyle(QStringLiteral("Heading 4"))),
        separator(styles),
        item(styles, QStringLiteral("Caption"), {}, paragraphStyle(QStringLiteral("Caption"))),
        item(styles, QStringLiteral("Quote"), {}, paragraphStyle(QStringLiteral("Quote"))),
        separator(styles),
        item(styles, QStringLiteral("Term"), {}, paragraphStyle(QStringLiteral("Term"))),
        item(styles, QStringLiteral("Definition"), {}, paragraphStyle(QStringLiteral("Definition"))),

        item(callout, QStringLiteral("Info"), {}, paragraphStyle(QStringLiteral("Callout: Info"))),
        item(callout, QStringLiteral("Warning"), {}, paragraphStyle(QStringLiteral("Callout: Warning"))),
        item(callout, QStringLiteral("Success"), {}, paragraphStyle(QStringLiteral("Callout: Success"))),
        item(callout, QStringLiteral("Danger"), {}, paragraphStyle(QStringLiteral("Callout: Danger"))),

        item(alignment, QStringLiteral("Align Left"), QStringLiteral("Ctrl+Shift+L"),
             editorAction(&A::alignLeft)),
        item(alignment, QStringLiteral("Center"), QStringLiteral("Ctrl+Shift+E"),
             editorAction(&A::alignCenter)),
        item(alignment, QStringLiteral("Align Right"), QStringLiteral("Ctrl+Shift+R"),
             editorAction(&A::alignRight)),
        item(alignment, QStringLiteral("Justify"), QStringLiteral("Ctrl+Shift+J"),
             editorAction(&A::alignJustify)),

        // Find Previous keeps Ctrl+Shift+G.
        item(insert, QStringLiteral("Image..."), {}, [] { RichTextCommands::insertImageFromPicker(); }),
        // Desktops take Ctrl+Alt+T for a terminal.
        item(insert, QStringLiteral("Table (3x3)"), QStringLiteral("Ctrl+Shift+T"),
             [] { RichTextCommands::insertTable(3, 3); }),
        item(insert, QStringLiteral("Link..."), QStringLiteral("Ctrl+K"), editorAction(&A::showLinkPopover)),
        item(insert, QStringLiteral("Footnote"), QStringLiteral("Ctrl+Alt+F"),
             [] { RichTextCommands::insertFootnote(); }),
        item(insert, QStringLiteral("Remove Footnote"), {}, [] { RichTextCommands::removeFootnote(); }),
        separator(insert),
        item(insert, QStringLiteral("Page Break"), QStringLiteral("Ctrl+Shift+Return"),
             [] { RichTextCommands::insertPageBreak(); }),
        item(insert, QStringLiteral("Section Break"), {}, [] { RichTextCommands::insertSectionBreak(); }),
        item(insert, QStringLiteral("Horizontal Rule"), {}, [] { RichTextCommands::insertHorizontalRule(); }),
        item(insert, QStringLiteral("Table of Contents"), {},
             [] { RichTextCommands::insertTableOfContents(); }),
        item(insert, QStringLiteral("Update Table of Contents"), {},
             [] { RichTextCommands::updateTableOfContents(); }),

        item(review, QStringLiteral("Add Comment"), {}, editorAction(&A::addComment)),
        item(review, QStringLiteral("Remove Comment"), {}, [] { RichTextCommands::removeComment(); }),
        separator(review),
        item(review, QStringLiteral("Show Comments Sidebar"), {}, editorAction(&A::toggleCommentsSidebar)),

        item(helpMenu, QStringLiteral("Tarno Help"), {}, help(QStringLiteral("/tarno"))),
        item(helpMenu, QStringLiteral("What's New"), {}, help(QStringLiteral("/tarno/whats-new"))),
        separator(helpMenu),
        item(helpMenu, QStringLiteral("Send Feedback"), {}, help(QStringLiteral("/feedback"))),
        separator(helpMenu),
        item(helpMenu, QStringLiteral("Acknowledgements"), {}, help(QStringLiteral("/acknowledgements"))),
    };
    return rows;
}

// Adds the menus to `bar` without clearing it first, so it is meant to be called once per bar.
void TarnoCommands::build(QMenuBar& bar, const Context& context)
{
    // Maps a menu path to its menu. Top-level menus go in first and submenus are added as their
    // rows are met.
    QHash<QString, QMenu*> menus;
    // Filed under the plain name, while the bar shows the marked one: the key is "Format" and the
    // visible title "F&ormat".
    for (const QString& title : menuOrder())
        menus.insert(title, bar.addMenu(menuTitle(title)));
    DocumentController* documents = context.documents;
    for (const MenuItem& row : table(context)) {
        // value() gives null for a path that has not been filed, and such a row is skipped without
        // a message.
        QMenu* menu = menus.value(row.menu);
        if (!menu)
            continue;
        switch (row.kind) {
        case Kind::separator:
            menu->addSeparator();
            break;
        case Kind::submenu:
            // Files the new menu under its full path, so "Format" with "Alignment" becomes
            // "Format/Alignment", which is what the later alignment rows look up.
            menus.insert(row.menu + QLatin1Char('/') + row.title, menu->addMenu(row.title));
            break;
        case Kind::recentDocuments: {
            QMenu* recent = menu->addMenu(row.title);
            // The menu is refilled on every opening, so a change in the recent documents shows
            // without rebuilding the bar. Using `recent` as the connection's context ends the
            // connection with the menu.
            QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, documents] {
                // clear() also deletes the actions that belong to this menu, and their connections
                // go with them, so repeated openings do not pile up handlers.
                recent->clear();
                if (!documents)
                    return;
                const QStringList paths = documents->recents().paths();
                // One title is expected for each path, in the same order, because the loop below
                // pairs them by index.
                const QStringList titles = RecentDocuments::menuTitles(paths);
                for (qsizetype i = 0; i < paths.size(); ++i) {
                    const QString path = paths[i];
                    QAction* open = recent->addAction(titles[i]);
                    // The full path tells apart files whose titles look alike.
                    open->setToolTip(path);
                    // With the controller as context, the connection is cut when the controller is
                    // destroyed. The path is captured by value because the list it came from ends
                    // with this handler.
                    QObject::connect(open, &QAction::triggered, documents,
                                     [documents, path] { documents->openFiles({path}); });
                }
                recent->setEnabled(true);
            });
            // An empty submenu would not open to fill itself.
            recent->addAction(QStringLiteral("No Recent Documents"))->setEnabled(false);
            break;
        }
        case Kind::command: {
            QAction* action = menu->addAction(row.title);
            // The first sequence is the one the menu displays; the other key only adds a second
            // way to trigger the item. Zoom In shows "Ctrl++" and also answers to "Ctrl+=".
            QList<QKeySequence> keys{row.key};
            if (!row.otherKey.isEmpty())
                keys.push_back(row.otherKey);
            action->setShortcuts(keys);
            action->setEnabled(bool(row.run));
            // Without this, Qt on macOS guesses a role from the title and may move items such as
            // "Settings..." and "Quit" to the application menu.
            action->setMenuRole(QAction::NoRole);
            // Calling an empty std::function throws, so an item with nothing to run gets no
            // connection. `run` is copied because the row belongs to a temporary table that ends
            // with the loop, and the wrapper drops the checked flag that triggered() sends.
            if (row.run)
                QObject::connect(action, &QAction::triggered, action, [run = row.run] { run(); });
            break;
        }
        }
    }
}

// Rewrites a sequence into the press that types it, as portable text. Letters, digits and
// unshifted signs pass through unchanged.
QString TarnoCommands::usKeyPress(const QKeySequence& key)
{
    if (key.isEmpty())
        return {};
    // Only the first combination counts; later ones in a multi-step sequence are ignored.
    const QKeyCombination combination = key[0];
    Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    int code = combination.key();
    // The shifted characters of a US keyboard and the keys that type them.
    static const QHash<int, int> shifted = {
        {Qt::Key_Plus, Qt::Key_Equal},
        {Qt::Key_Underscore, Qt::Key_Minus},
        {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
        {Qt::Key_BraceRight, Qt::Key_BracketRight},
        {Qt::Key_Bar, Qt::Key_Backslash},
        {Qt::Key_Colon, Qt::Key_Semicolon},
        {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
        {Qt::Key_Less, Qt::Key_Comma},
        {Qt::Key_Greater, Qt::Key_Period},
        {Qt::Key_Question, Qt::Key_Slash},
        {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
        {Qt::Key_Exclam, Qt::Key_1},
        {Qt::Key_At, Qt::Key_2},
        {Qt::Key_NumberSign, Qt::Key_3},
        {Qt::Key_Dollar, Qt::Key_4},
        {Qt::Key_Percent, Qt::Key_5},
        {Qt::Key_AsciiCircum, Qt::Key_6},
        {Qt::Key_Ampersand, Qt::Key_7},
        {Qt::Key_Asterisk, Qt::Key_8},
        {Qt::Key_ParenLeft, Qt::Key_9},
        {Qt::Key_ParenRight, Qt::Key_0},
    };
    // "Ctrl+_" has the code Key_Underscore, which maps to Key_Minus with Shift added and so
    // becomes "Ctrl+Shift+-", the same text that Subscript's key gives.
    if (const auto it = shifted.constFind(code); it != shifted.constEnd()) {
        code = it.value();
        // Or-ing leaves a Shift that is already present as it is, so "Ctrl+Shift++" and "Ctrl++"
        // end up equal.
        modifiers |= Qt::ShiftModifier;
    }
    // PortableText does not depend on the platform or the user's language, so the results can be
    // compared as strings.
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(code))).toString(QKeySequence::PortableText);
}

} // namespace tarno
