/*
 * Picks between the two colours by palette; a null widget falls back to the application palette.
 */
#include "Themes/AppearanceColor.h"

#include <QGuiApplication>
#include <QWidget>

namespace tarno {

QColor AppearanceColor::resolved(const QPalette& palette) const
{
    return isDark(palette) ? m_dark : m_light;
}

QColor AppearanceColor::resolved() const
{
    return resolved(QGuiApplication::palette());
}

QColor AppearanceColor::resolved(const QWidget* widget) const
{
    return widget ? resolved(widget->palette()) : resolved();
}

bool AppearanceColor::isDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

} // namespace tarno
