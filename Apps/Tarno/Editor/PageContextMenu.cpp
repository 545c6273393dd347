/*
 * Builds the menu for a right click on a page, chosen by what lies under the point. A paragraph
 * holding an object gets the image menu, a table cell the table menu, and other text the standard
 * items with two more pastes and, on a misspelled word, spelling items. Standard items work by
 * sending the item the key press of their shortcut, while image and table items call the commands
 * passed in. The caller owns the menu, and actions that touch the page item or its spelling marks
 * hold guarded pointers, as they run later.
 */
#include "Editor/PageContextMenu.h"

#include "Editor/PageTextItem.h"
#include "Editor/PagedLayout.h"
#include "Editor/SpellChecker.h"
#include "Editor/SpellingOverlay.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <optional>
#include <set>

namespace tarno {

namespace {

// Guesses offered for a misspelled word; the checker's later ones are far off.
constexpr int maxGuesses = 8;

struct NamedColor
{
    const char* title;
    QColor color;
};

const std::vector<NamedColor>& cellColors()
{
    static const std::vector<NamedColor> colors = {
        {"Light Blue", QColor::fromRgbF(0.85f, 0.93f, 1.0f)},
        {"Light Green", QColor::fromRgbF(0.85f, 0.95f, 0.85f)},
        {"Light Yellow", QColor::fromRgbF(1.0f, 0.97f, 0.82f)},
        {"Light Orange", QColor::fromRgbF(1.0f, 0.92f, 0.82f)},
        {"Light Pink", QColor::fromRgbF(1.0f, 0.88f, 0.9f)},
        {"Light Purple", QColor::fromRgbF(0.93f, 0.88f, 1.0f)},
        {"Light Gray", QColor::fromRgbF(0.93f, 0.93f, 0.93f)},
        {"White", QColor(Qt::white)},
    };
    return colors;
}

// `title` is what the user reads; `raw` is the value handed to setImageWrapMode and compared with
// the current mode to set the tick, so it must match the names the commands use.
struct WrapItem
{
    const char* title;
    const char* raw;
};
constexpr WrapItem wrapItems[] = {
    {"Inline with Text", "inline"},
    {"Break from Text", "break"},
    {"Wrap Around", "tight"},
    {"Behind Text", "behind"},
};

// The path is inset by one pixel to leave room for its outline. That outline is the palette's text
// colour at a quarter strength, which keeps a white swatch visible on a white menu.
QIcon swatch(const QColor& color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(pixmap.rect()).adjusted(1, 1, -1, -1), 2, 2);
    painter.fillPath(path, color);
    QColor separator = QGuiApplication::palette().color(QPalette::Text);
    separator.setAlphaF(0.25f);
    painter.setPen(separator);
    painter.drawPath(path);
    return QIcon(pixmap);
}

// An item calling `command`, disabled when the window installed none.
template <typename Command, typename... Args>
QAction* addCommand(QMenu* menu, const QString& title, const Command& command, Args... args)
{
    QAction* action = menu->addAction(title);
    action->setEnabled(bool(command));
    if (command) {
        // The command and its arguments are copied into the connection, so the action does not
        // depend on the PageMenuCommands it was built from.
        QObject::connect(action, &QAction::triggered, action, [command, args...] { command(args...); });
    }
    return action;
}

// One object anywhere in the paragraph is enough, so a click on words beside an inline picture
// gets the image menu too.
bool holdsObject(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.objectType() != QTextFormat::NoObject || format.isImageFormat()) {
            return true;
        }
    }
    return false;
}

// textCursor() returns a copy, so the moved caret must be set back on the item. Moving it without
// an anchor also drops the selection.
void placeCaret(PageTextItem& item, int position)
{
    QTextCursor caret = item.textCursor();
    caret.setPosition(position);
    item.setTextCursor(caret);
}

void appendCopies(QMenu* menu, PageTextItem& item)
{
    // The standard items belong to their own menu; the copies are parented
    // to this one so they live as long as it.
    const std::unique_ptr<QMenu> standard = standardTextMenu(item);
    // Each action is the context of its own connection, so it still works after the menu it was
    // made in is destroyed at the end of this function.
    for (QAction* action : standard->actions()) {
        action->setParent(menu);
        menu->addAction(action);
    }
}

std::unique_ptr<QMenu> imageMenu(PageTextItem& item, const PageMenuCommands& commands)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Image"));
    addCommand(menu.get(), QStringLiteral("Align Left"), commands.alignImage, Qt::AlignLeft);
    addCommand(menu.get(), QStringLiteral("Align Center"), commands.alignImage, Qt::AlignHCenter);
    addCommand(menu.get(), QStringLiteral("Align Right"), commands.alignImage, Qt::AlignRight);
    menu->addSeparator();
    QMenu* wrapping = menu->addMenu(QStringLiteral("Text Wrapping"));
    const std::optional<QString> current =
        commands.imageWrapModeAtCursor ? commands.imageWrapModeAtCursor() : std::nullopt;
    for (const WrapItem& wrap : wrapItems) {
        const QString raw = QLatin1String(wrap.raw);
        QAction* action = addCommand(wrapping, QLatin1String(wrap.title), commands.setImageWrapMode, raw);
        action->setCheckable(true);
        // When no mode is reported, or the window gave no way to ask, "Inline with Text" carries
        // the tick.
        action->setChecked(current.value_or(QStringLiteral("inline")) == raw);
        action->setData(raw);
    }
    menu->addSeparator();
    // The two factors undo each other, 1.25 * 0.8 = 1. The 0.0 below is no scale but the value
    // that asks for the original size.
    addCommand(menu.get(), QStringLiteral("Make Larger"), commands.resizeImage, 1.25);
    addCommand(menu.get(), QStringLiteral("Make Smaller"), commands.resizeImage, 0.8);
    addCommand(menu.get(), QStringLiteral("Original Size"), commands.resizeImage, 0.0);
    menu->addSeparator();
    appendCopies(menu.get(), item);
    return menu;
}

// `position` serves only to word the delete item; the commands get no position, so the caller must
// have placed the caret or kept the selection first.
std::unique_ptr<QMenu> tableMenu(PageTextItem& item, int position, const PageMenuCommands& commands)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Table"));
    QMenu* background = menu->addMenu(QStringLiteral("Cell Background"));
    for (const NamedColor& named : cellColors()) {
        QAction* action = addCommand(background, QLatin1String(named.title), commands.setCellBackground,
                                     std::optional<QColor>(named.color));
        action->setIcon(swatch(named.color));
        action->setData(named.color);
    }
    background->addSeparator();
    // The same command sets and removes a background: an empty optional takes the place of a
    // colour.
    addCommand(background, QStringLiteral("Remove Background"), commands.setCellBackground,
               std::optional<QColor>());
    menu->addSeparator();
    addCommand(menu.get(), QStringLiteral("Add Row Below"), commands.addRowBelow);
    addCommand(menu.get(), QStringLiteral("Add Column Right"), commands.addColumnRight);
    menu->addSeparator();
    addCommand(menu.get(), deleteRowsTitle(item, position), commands.deleteRows);
    addCommand(menu.get(), QStringLiteral("Delete Column"), commands.deleteColumn);
    menu->addSeparator();
    addCommand(menu.get(), QStringLiteral("Toggle Cell Borders"), commands.toggleCellBorders);
    menu->addSeparator();
    appendCopies(menu.get(), item);
    return menu;
}

// Uses the platform's first binding for the key, such as Ctrl+C for Copy, and does nothing where
// there is none. The event lives on the stack, so `press` must be done with it when it returns.
void pressKey(const std::function<void(QKeyEvent*)>& press, QKeySequence::StandardKey key)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    if (bindings.isEmpty()) {
        return;
    }
    const QKeyCombination combination = bindings.first()[0];
    QKeyEvent event(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    press(&event);
}

// The first overlay among the children decides; a hidden one counts as none, so no spelling items
// appear while the marks are off.
SpellingOverlay* spellingShownOn(const PageTextItem& item)
{
    for (QGraphicsItem* child : item.childItems()) {
        if (auto* overlay = dynamic_cast<SpellingOverlay*>(child)) {
            return overlay->isVisible() ? overlay : nullptr;
        }
    }
    return nullptr;
}

// The checker's guesses for a word the page marks as misspelled, then
// Ignore and Learn, above the menu's other items, as the platform's text
// views put them.
void addSpellingItems(QMenu& menu, PageTextItem& item, int index)
{
    SpellingOverlay* overlay = spellingShownOn(item);
    if (!overlay) {
        return;
    }
    const QTextBlock block = item.document()->findBlock(index);
    const int offset = index - block.position();
    std::optional<std::pair<int, int>> found;
    for (const auto& [from, length] : overlay->checker().misspellings(block.text())) {
        // The end is included, so a click just behind the word still finds it: a word at 4 with
        // length 5 matches offsets 4 to 9.
        if (offset >= from && offset <= from + length) {
            found = std::pair(block.position() + from, length);
            break;
        }
    }
    if (!found) {
        return;
    }
    // Named, not bound: lambdas below capture them, which clang 14 (the
    // fuzzing compiler) refuses for structured bindings.
    const int start = found->first;
    const int length = found->second;
    // `start` counts from the document's beginning, while the block's text counts from the
    // block's, hence the subtraction.
    const QString word = block.text().mid(start - block.position(), length);
    // The actions run when the user picks one, by which time the page item or its overlay may be
    // gone.
    const QPointer<PageTextItem> target(&item);
    const QPointer<SpellingOverlay> marks(overlay);
    QList<QAction*> items;
    const QStringList guesses = overlay->checker().suggestions(word);
    for (const QString& guess : guesses.mid(0, maxGuesses)) {
        QAction* action = new QAction(guess, &menu);
        QObject::connect(action, &QAction::triggered, &menu, [target, start, length, word, guess] {
            if (!target) {
                return;
            }
            // This cursor is a copy, so returning early below leaves the user's caret and
            // selection untouched.
            QTextCursor edit = target->textCursor();
            edit.setPosition(start);
            edit.setPosition(start + length, QTextCursor::KeepAnchor);
            // Only the word the menu was made for: the text may have changed.
            if (edit.selectedText() != word) {
                return;
            }
            // charFormat() describes the character before the cursor, so start + 1 reads the
            // word's first letter. The guess takes on that letter's format, even where the word
            // mixed several.
            QTextCursor first(target->document());
            first.setPosition(start + 1);
            edit.insertText(guess, first.charFormat());
            target->setTextCursor(edit);
        });
        items.append(action);
    }
    // A disabled entry tells the user that the word is marked but the checker has nothing to
    // offer.
    if (guesses.isEmpty()) {
        QAction* none = new QAction(QStringLiteral("No Guesses Found"), &menu);
        none->setEnabled(false);
        items.append(none);
    }
    const auto separator = [&menu] {
        QAction* line = new QAction(&menu);
        line->setSeparator(true);
        return line;
    };
    items.append(separator());
    QAction* ignore = new QAction(QStringLiteral("Ignore Spelling"), &menu);
    QAction* learn = new QAction(QStringLiteral("Learn Spelling"), &menu);
    // The checker is told first and the overlay repainted after it, so that the repaint can take
    // the change into account.
    QObject::connect(ignore, &QAction::triggered, &menu, [marks, word] {
        if (marks) {
            marks->checker().ignore(word);
            marks->update();
        }
    });
    QObject::connect(learn, &QAction::triggered, &menu, [marks, word] {
        if (marks) {
            marks->checker().learn(word);
            marks->update();
        }
    });
    items.append({ignore, learn, separator()});
    const QList<QAction*> existing = menu.actions();
    // insertActions() keeps the list's order, so the guesses come first and the closing separator
    // stands right above the old first item. With a null action it appends.
    menu.insertActions(existing.isEmpty() ? nullptr : existing.first(), items);
}

} // namespace

// The key presses go through a guarded pointer, so an action triggered after the item is gone does
// nothing.
std::unique_ptr<QMenu> standardTextMenu(PageTextItem& item)
{
    const QPointer<PageTextItem> target(&item);
    return standardTextMenu(item, [target](QKeyEvent* event) {
        if (target) {
            target->pressKey(event);
        }
    });
}

std::unique_ptr<QMenu> standardTextMenu(const QGraphicsTextItem& item,
                                        const std::function<void(QKeyEvent*)>& press)
{
    auto menu = std::make_unique<QMenu>();
    QTextDocument* text = item.document();
    const bool selected = item.textCursor().hasSelection();
    // Whether an item is enabled is settled once, as the menu is built; later changes to the
    // selection, the undo stack or the clipboard do not reach it. Each action keeps its own copy
    // of `press`.
    const auto add = [&](const QString& title, QKeySequence::StandardKey key, bool enabled) {
        QAction* action = menu->addAction(title);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, action, [press, key] { pressKey(press, key); });
    };
    // The clipboard may have no data object at all, so Paste tests the pointer before asking for
    // formats.
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    add(QStringLiteral("Undo"), QKeySequence::Undo, text->isUndoAvailable());
    add(QStringLiteral("Redo"), QKeySequence::Redo, text->isRedoAvailable());
    menu->addSeparator();
    add(QStringLiteral("Cut"), QKeySequence::Cut, selected);
    add(QStringLiteral("Copy"), QKeySequence::Copy, selected);
    add(QStringLiteral("Paste"), QKeySequence::Paste, clipboard && !clipboard->formats().isEmpty());
    add(QStringLiteral("Delete"), QKeySequence::Delete, selected);
    menu->addSeparator();
    add(QStringLiteral("Select All"), QKeySequence::SelectAll, !text->isEmpty());
    return menu;
}

// Counts the distinct rows of the clicked table that the selection touches. A selection from row 1
// into row 3 gives "Delete 3 Rows", however many cells or paragraphs it crosses, since the set
// keeps each row once.
QString deleteRowsTitle(const PageTextItem& item, int position)
{
    const QTextCursor selection = item.textCursor();
    QTextDocument* text = item.document();
    QTextTable* table = QTextCursor(text->findBlock(position)).currentTable();
    if (!table || !selection.hasSelection()) {
        return QStringLiteral("Delete Row");
    }
    std::set<int> rows;
    const QTextBlock last = text->findBlock(selection.selectionEnd());
    for (QTextBlock block = text->findBlock(selection.selectionStart()); block.isValid();
         block = block.next()) {
        // currentTable() is the innermost table, so paragraphs of a table nested in a cell are not
        // counted, nor is text outside the table.
        if (QTextCursor(block).currentTable() == table) {
            rows.insert(table->cellAt(block.position()).row());
        }
        // Compared after the counting, so the block in which the selection ends adds its row too.
        if (block == last) {
            break;
        }
    }
    return rows.size() >= 2 ? QStringLiteral("Delete %1 Rows").arg(rows.size())
                            : QStringLiteral("Delete Row");
}

std::unique_ptr<QMenu> pageContextMenu(PageTextItem& item, const QPointF& point,
                                       const PageMenuCommands& commands)
{
    QTextDocument* text = item.document();
    const int index = item.pagedLayout()->hitTest(point, Qt::FuzzyHit);
    // characterCount() includes the final paragraph separator: "abc" has 4, so index 3, behind the
    // last letter, gets the plain menu, as does a point that hits nothing.
    if (index < 0 || index >= text->characterCount() - 1) {
        return standardTextMenu(item);
    }
    const QTextBlock paragraph = text->findBlock(index);
    // Tested before the table, so a picture inside a cell gets the image menu. The caret moves to
    // the clicked position because the image commands are given none.
    if (holdsObject(paragraph)) {
        placeCaret(item, index);
        return imageMenu(item, commands);
    }
    if (QTextCursor(paragraph).currentTable()) {
        const QTextCursor selection = item.textCursor();
        // A click inside the selection keeps it, so that the row commands can cover all the
        // selected rows. A click outside, or at its end position, which is exclusive, moves the
        // caret there.
        if (!selection.hasSelection() || index < selection.selectionStart() ||
            index >= selection.selectionEnd()) {
            placeCaret(item, index);
        }
        return tableMenu(item, index, commands);
    }
    std::unique_ptr<QMenu> menu = standardTextMenu(item);
    const QList<QAction*> actions = menu->actions();
    // The last action stands in should no item read "Paste", so the two extra pastes then go to
    // the end of the menu.
    QAction* paste = actions.isEmpty() ? nullptr : actions.last();
    for (QAction* action : actions) {
        if (action->text().toLower() == QLatin1String("paste")) {
            paste = action;
            break;
        }
    }
    // In the standard menu Paste has index 5, so `at` is 6 and the new items go in before Delete.
    // If nothing follows, `before` is null and they are appended.
    const int at = paste ? int(actions.indexOf(paste)) + 1 : 0;
    QAction* before = at < actions.size() ? actions[at] : nullptr;
    const QPointer<PageTextItem> target(&item);
    QAction* original = new QAction(QStringLiteral("Paste with Original Formatting"), menu.get());
    QAction* matching = new QAction(QStringLiteral("Paste and Match Style"), menu.get());
    // Each paste is offered while the clipboard holds something to paste.
    for (QAction* more : {original, matching}) {
        more->setEnabled(!paste || paste->isEnabled());
    }
    QObject::connect(original, &QAction::triggered, menu.get(), [target] {
        if (target) {
            target->pasteFromClipboard(PasteMode::Original);
        }
    });
    QObject::connect(matching, &QAction::triggered, menu.get(), [target] {
        if (target) {
            target->pasteFromClipboard(PasteMode::MatchStyle);
        }
    });
    menu->insertActions(before, {original, matching});
    // Runs last because it puts the checker's guesses on top: added earlier, a guess spelled
    // "paste" would be taken for the Paste item by the search above.
    addSpellingItems(*menu, item, index);
    return menu;
}

} // namespace tarno
