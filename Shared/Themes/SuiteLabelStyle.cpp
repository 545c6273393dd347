/*
 * Adjusts a copy of the shared label font, leaving the theme's own untouched, and binds the text
 * colour so it follows palette changes.
 */
#include "Themes/SuiteLabelStyle.h"

#include "Themes/SuiteTheme.h"
#include "Themes/ThemeColorBinding.h"

#include <QWidget>

namespace tarno {

void applySuiteLabelStyle(QWidget* label)
{
    QFont font = SuiteTheme::labelFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, SuiteTheme::labelTracking);
    font.setCapitalization(QFont::AllUppercase);
    label->setFont(font);
    ThemeColorBinding::bind(label, QPalette::WindowText, SuiteTheme::textSecondary());
}

} // namespace tarno
