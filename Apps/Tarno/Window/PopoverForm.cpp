/*
 * Builds the pieces of a small popover form: the caller puts the column on its own form widget,
 * then adds the title, its fields and the buttons to the layout it gets back. The confirming
 * button is an ordinary one with the default role and accent colours on top, so both follow the
 * same focus rule.
 */
#include "Window/PopoverForm.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/PopoverFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarno::PopoverForm {

namespace {
constexpr int padding = 16;
constexpr int rowSpacing = 10;
} // namespace

QVBoxLayout* column(QWidget* form)
{
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(PopoverFrame::contentMargins(padding));
    layout->setSpacing(rowSpacing);
    // The form takes exactly the size its rows ask for and follows them when one grows or is
    // hidden; it cannot be resized otherwise.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return layout;
}

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(SuiteTheme::systemFont(13, QFont::DemiBold));
    return label;
}

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Reached by Tab, never by a click: a click leaves the keys in the field
    // being typed in. Return on a button Tab reached presses that button.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(true);
    return button;
}

QPushButton* prominentButton(const QString& text, QWidget* parent)
{
    QPushButton* confirm = button(text, parent);
    confirm->setDefault(true);
    // The style sheet holds fixed colour names, so the accent is resolved for the parent at this
    // moment.
    const QColor accent = SuiteTheme::accentBlue().resolved(parent);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                          " border-radius: 5px; padding: 4px 12px; }"
                                          "QPushButton:pressed { background: %2; }")
                               .arg(accent.name(), accent.darker(120).name()));
    return confirm;
}

} // namespace tarno::PopoverForm
