#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace tarno {

// A colour with a light and a dark value. Which one applies is decided each
// time the colour is resolved, from the palette it is drawn with, so a single
// value follows a switch between light and dark without being rebuilt.
class AppearanceColor
{
public:
    AppearanceColor(const QColor& light, const QColor& dark) : m_light(light), m_dark(dark) {}

    const QColor& light() const { return m_light; }
    const QColor& dark() const { return m_dark; }

    // The value for a palette; the application palette when none is given.
    QColor resolved(const QPalette& palette) const;
    QColor resolved() const;
    // The value for the palette the widget is drawn with.
    QColor resolved(const QWidget* widget) const;

    // Qt 6.4 has no colour-scheme query: a palette counts as dark when its
    // window background is darker than mid-grey. Only the background role is
    // read, so widgets that recolour their own text roles stay judged by
    // the background they sit on.
    static bool isDark(const QPalette& palette);

    bool operator==(const AppearanceColor&) const = default;

private:
    QColor m_light;
    QColor m_dark;
};

} // namespace tarno
