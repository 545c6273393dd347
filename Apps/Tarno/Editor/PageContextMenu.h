#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsTextItem;
class QKeyEvent;
class QMenu;

namespace tarno {

class PageTextItem;

// What the page's context menu does beyond editing the text itself: the
// picture and table commands, filled in by the window. An unset entry leaves
// its item disabled.
struct PageMenuCommands
{
    std::function<void(Qt::Alignment)> alignImage;
    // Wrap modes by their stored names ("inline", "break", "tight",
    // "behind"); the current one is that of the caret's paragraph.
    std::function<void(const QString&)> setImageWrapMode;
    std::function<std::optional<QString>()> imageWrapModeAtCursor;
    // 1.25 larger, 0.8 smaller, 0 the picture's own size.
    std::function<void(qreal)> resizeImage;
    // No colour removes the background.
    std::function<void(const std::optional<QColor>&)> setCellBackground;
    std::function<void()> addRowBelow;
    std::function<void()> addColumnRight;
    std::function<void()> deleteRows;
    std::function<void()> deleteColumn;
    std::function<void()> toggleCellBorders;
};

// The menu of a right-click at `point` (the text item's coordinates), made
// anew for every click:
// - on a paragraph holding a picture, rule or formula, the picture menu (the
//   caret moves to the click);
// - in a table cell, the table menu (the caret moves to the click unless it
//   falls inside the selection, which is kept);
// - in other text, the standard menu with the two further paste items after
//   Paste;
// - past the end of the text, the standard menu alone.
// The picture and table menus end with the standard items.
std::unique_ptr<QMenu> pageContextMenu(PageTextItem& item, const QPointF& point,
                                       const PageMenuCommands& commands);

// Undo, Redo, Cut, Copy, Paste, Delete, Select All, each doing what its key
// does in the text (so Copy and Paste go through the text's own clipboard
// handling), enabled as the text allows.
std::unique_ptr<QMenu> standardTextMenu(PageTextItem& item);
// The same items for any editable text item; `press` hands the item a key as
// if it were typed.
std::unique_ptr<QMenu> standardTextMenu(const QGraphicsTextItem& item,
                                        const std::function<void(QKeyEvent*)>& press);

// The row-delete item's title for a selection: "Delete N Rows" when its
// paragraphs lie in N >= 2 rows of `table`'s table (the one holding
// `position`), else "Delete Row".
QString deleteRowsTitle(const PageTextItem& item, int position);

} // namespace tarno
