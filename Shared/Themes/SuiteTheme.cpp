#include "Themes/SuiteTheme.h"

#include <QFontDatabase>

#include <cmath>

namespace tarno::SuiteTheme {

AppearanceColor windowBg()
{
    return {QColor(245, 245, 247), QColor(30, 30, 30)};
}

AppearanceColor canvasBg()
{
    return {QColor(255, 255, 255), QColor(0, 0, 0)};
}

AppearanceColor accentBlue()
{
    return {QColor(0, 122, 255), QColor(10, 132, 255)};
}

AppearanceColor textPrimary()
{
    return {QColor(29, 29, 31), QColor(245, 245, 247)};
}

AppearanceColor textSecondary()
{
    return {QColor(134, 134, 139), QColor(161, 161, 166)};
}

AppearanceColor dividerColor()
{
    return {QColor(210, 210, 215), QColor(56, 56, 58)};
}

QFont systemFont(qreal points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    font.setWeight(weight);
    return font;
}

// Function-local statics: made on first use (after the application exists,
// which the font database needs) and thread-safe to initialise.
const QFont& headerFont()
{
    static const QFont font = systemFont(13, QFont::DemiBold);
    return font;
}

const QFont& bodyFont()
{
    static const QFont font = systemFont(14);
    return font;
}

// There is no rounded system design here, so the data font is the general
// font at its size.
const QFont& dataFont()
{
    static const QFont font = systemFont(12);
    return font;
}

const QFont& labelFont()
{
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

const QFont& monoFont()
{
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(12);
        return f;
    }();
    return font;
}

const QFont& captionFont()
{
    static const QFont font = systemFont(11);
    return font;
}

} // namespace tarno::SuiteTheme
