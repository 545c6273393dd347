#pragma once

#include "Themes/AppearanceColor.h"

#include <QObject>
#include <QPalette>

class QWidget;

namespace tarno {

// Keeps one palette role of a widget at the light or dark value of a theme
// colour, re-resolving whenever the palette the widget inherits changes, for
// widgets that draw with their palette (labels, sliders) rather than
// painting themselves. Owned by the widget; only that role is pinned, every
// other role keeps following the parent.
class ThemeColorBinding : public QObject
{
    Q_OBJECT
public:
    static ThemeColorBinding* bind(QWidget* widget, QPalette::ColorRole role, const AppearanceColor& color);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThemeColorBinding(QWidget* widget, QPalette::ColorRole role, const AppearanceColor& color);
    void apply();

    QWidget* m_widget;
    QPalette::ColorRole m_role;
    AppearanceColor m_color;
    bool m_applying = false;
};

} // namespace tarno
