#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tarno::PopoverForm {

// The pieces the window's small forms share: a column with 10 points between
// rows and 16 around, a 13-point semibold title, and buttons that Tab
// reaches but a click does not take the focus to.
QVBoxLayout* column(QWidget* form);
QLabel* title(const QString& text, QWidget* parent);
QPushButton* button(const QString& text, QWidget* parent);
// The bordered, accent-filled button that confirms the form: its default
// button.
QPushButton* prominentButton(const QString& text, QWidget* parent);

} // namespace tarno::PopoverForm
