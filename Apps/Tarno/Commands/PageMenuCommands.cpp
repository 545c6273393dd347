/*
 * Connects a view's text item to the picture and table commands by filling a PageMenuCommands with
 * callbacks and handing it to the item. Each callback builds its CommandTarget from the item at
 * the moment it runs. The item is held through a QPointer, so a callback called after the item is
 * gone does nothing.
 */
#include "Commands/PageMenuCommands.h"

#include "Commands/ImageCommands.h"
#include "Commands/TableCommands.h"
#include "Editor/PageContextMenu.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"

#include <QPointer>

namespace tarno::RichTextCommands {

void installPageMenuCommands(PagedDocumentView* view)
{
    PageTextItem* item = view ? view->textItem() : nullptr;
    if (!item) {
        return;
    }
    const QPointer<PageTextItem> text(item);
    // Each command acts on this text, whichever text the window last used.
    const auto on = [text](auto command) {
        // The menu's own arguments come first and the target last, so each command lambda below
        // must take its target as the final parameter.
        return [text, command](auto... args) {
            if (text) {
                command(args..., CommandTarget(text.data()));
            }
        };
    };
    PageMenuCommands commands;
    commands.alignImage = on(
        [](Qt::Alignment alignment, const CommandTarget& target) { setImageAlignment(alignment, target); });
    commands.setImageWrapMode = on([](const QString& raw, const CommandTarget& target) {
        // A string that names no wrap mode leaves the picture as it is.
        if (const std::optional<ImageWrapMode> mode = imageWrapModeFromRaw(raw)) {
            setImageWrapMode(*mode, target);
        }
    });
    // Written out rather than wrapped by `on`, whose callbacks return nothing. No value means that
    // the text is gone or that no wrap mode was found at the cursor.
    commands.imageWrapModeAtCursor = [text]() -> std::optional<QString> {
        if (!text) {
            return std::nullopt;
        }
        const std::optional<ImageWrapMode> mode = imageWrapModeAtCursor(CommandTarget(text.data()));
        return mode ? std::optional<QString>(rawValue(*mode)) : std::nullopt;
    };
    commands.resizeImage =
        on([](qreal factor, const CommandTarget& target) { resizeImageAtCursor(factor, target); });
    commands.setCellBackground = on([](const std::optional<QColor>& color, const CommandTarget& target) {
        setTableCellBackgroundColor(color, target);
    });
    commands.addRowBelow = on([](const CommandTarget& target) { tableAddRow(target); });
    commands.addColumnRight = on([](const CommandTarget& target) { tableAddColumn(target); });
    commands.deleteRows = on([](const CommandTarget& target) { tableDeleteRow(target); });
    commands.deleteColumn = on([](const CommandTarget& target) { tableDeleteColumn(target); });
    commands.toggleCellBorders = on([](const CommandTarget& target) { toggleTableCellBorders(target); });
    item->setMenuCommands(std::move(commands));
}

} // namespace tarno::RichTextCommands
