/*
 * Paints and measures the rows of a pop-up list, with isSeparator() deciding in both cases whether
 * a row is a thin line or an ordinary item. Ordinary items are left to QStyledItemDelegate, with
 * their left edge moved in by the padding.
 */
#include "UIComponents/PopUpItemDelegate.h"

#include "Themes/SuiteTheme.h"

#include <QPainter>

namespace tarno {

namespace {
constexpr int separatorHeight = 9;
constexpr int horizontalPadding = 6;
} // namespace

bool PopUpItemDelegate::isSeparator(const QModelIndex& index)
{
    // QComboBox::insertSeparator() marks its rows with this text under this role.
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void PopUpItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    if (isSeparator(index)) {
        const int y = option.rect.center().y();
        painter->fillRect(
            QRect(option.rect.left() + horizontalPadding, y, option.rect.width() - 2 * horizontalPadding, 1),
            SuiteTheme::dividerColor().resolved(option.palette));
        return;
    }
    QStyleOptionViewItem padded = option;
    padded.rect.adjust(horizontalPadding, 0, 0, 0);
    // The highlight still spans the whole row.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    QStyledItemDelegate::paint(painter, padded, index);
}

QSize PopUpItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isSeparator(index))
        return {0, separatorHeight};
    // A fixed size must be looked for before the base class is asked, since measuring the text
    // needs the item's font.
    const QVariant fixed = index.data(Qt::SizeHintRole);
    if (fixed.isValid())
        return fixed.toSize();
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += horizontalPadding;
    return size;
}

} // namespace tarno
