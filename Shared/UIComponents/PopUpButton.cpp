/*
 * A combo box that takes its width from the caller and paints its own closed state, so that the
 * title can be elided before the style draws it. Lookup by title goes through indexOfTitle(),
 * which skips separators and returns the first match, and selectItemWithTitle() builds on it.
 */
#include "UIComponents/PopUpButton.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/PopUpItemDelegate.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

namespace tarno {

PopUpButton::PopUpButton(int width, QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(SuiteTheme::systemFont(11));
    setEditable(false);
    // The width is fixed, so never measure every item (the family list has
    // hundreds, each in its own font).
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the hint follows this length instead of the items' texts.
    setMinimumContentsLength(1);
    setFixedWidth(width);
    setItemDelegate(new PopUpItemDelegate(this));
}

void PopUpButton::paintEvent(QPaintEvent* event)
{
    // An editable combo box shows its text in a line edit, so the elided label is not needed.
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label is drawn a pixel in from each side of the field.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void PopUpButton::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event is passed on to the parent widget.
    event->ignore();
}

int PopUpButton::indexOfTitle(const QString& title) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == title && !PopUpItemDelegate::isSeparator(model()->index(i, modelColumn())))
            return i;
    }
    return -1;
}

bool PopUpButton::selectItemWithTitle(const QString& title)
{
    const int index = indexOfTitle(title);
    // An index of -1 clears the selection, so a failed lookup does not leave the old item showing.
    setCurrentIndex(index);
    return index >= 0;
}

QStringList PopUpButton::itemTitles() const
{
    QStringList titles;
    titles.reserve(count());
    for (int i = 0; i < count(); ++i)
        titles.append(itemText(i));
    return titles;
}

} // namespace tarno
