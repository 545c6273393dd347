#pragma once

// Small pieces the window's sidebars and banner share.

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace tarno {

// A borderless button showing a symbol in the secondary text colour.
QAbstractButton* makeSymbolButton(const QString& symbol, qreal points, QWidget* parent);
// A label in the system font at `points`, in the secondary text colour at
// `opacity`.
QLabel* makeSecondaryLabel(const QString& text, qreal points, QWidget* parent, qreal opacity = 1.0,
                           int weight = 400);

// A one-point horizontal divider line.
QWidget* makeDividerLine(QWidget* parent);

} // namespace tarno
