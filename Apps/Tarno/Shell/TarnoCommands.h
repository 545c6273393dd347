#pragma once

// The application's menus, made from one table and given to every window
// (document windows, the welcome window, the settings window): each row is
// a menu, a title, its key and what the item runs. An item whose command is
// not built yet has nothing to run and is shown disabled. One key sequence
// belongs to one item, and no two items share a key press on a US keyboard.

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QMenuBar;
class QUrl;
class QWidget;

namespace tarno {

class DocumentController;

struct MenuItem
{
    enum class Kind
    {
        command,
        separator,
        // Opens the submenu whose path is `menu` + "/" + `title`.
        submenu,
        // The recent documents, filled each time the submenu opens.
        recentDocuments,
    };

    // "File", or a submenu's path, e.g. "Format/Paragraph Style".
    QString menu;
    QString title;
    QKeySequence key;
    Kind kind = Kind::command;
    std::function<void()> run;
    // A second key for the same item, where a keyboard types the first key's
    // character only with Shift ("Ctrl+=" beside "Ctrl++").
    QKeySequence otherKey = {};
};

class TarnoCommands
{
public:
    struct Context
    {
        // The window whose menu bar this is.
        QWidget* window = nullptr;
        DocumentController* documents = nullptr;
        // Shows the open dialog; the controller's unless replaced (the
        // welcome window's "Open existing").
        std::function<void()> openDocument;
        std::function<void()> quit;
        // Opens a help page; QDesktopServices::openUrl unless replaced.
        std::function<void(const QUrl&)> openUrl;
        // Opens the settings window.
        std::function<void()> showSettings;
    };

    // The top-level menus, in order.
    static const QStringList& menuOrder();
    // A top-level menu's title in the menu bar, with its key letter marked
    // ("&File"): Alt and that letter open it, in every window.
    static QString menuTitle(const QString& menu);
    static std::vector<MenuItem> table(const Context& context);
    // Fills `bar` from the table.
    static void build(QMenuBar& bar, const Context& context);
    // What a US keyboard sends for `key`: shifted characters as Shift and
    // their key ("Ctrl++" is "Ctrl+Shift+="), so that two sequences one key
    // press would match compare equal.
    static QString usKeyPress(const QKeySequence& key);
};

} // namespace tarno
