#pragma once

#include <QStyledItemDelegate>

namespace tarno {

// Draws pop-up items each in its own font (Qt::FontRole) and separators as a
// hairline. An item's Qt::SizeHintRole height is used as is, so a long list
// of items in many fonts is laid out without loading each font.
class PopUpItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static bool isSeparator(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tarno
