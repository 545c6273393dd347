#pragma once

#include <QColor>
#include <QFont>

namespace tarno {

// The colours and font of highlighted code. One shared instance exists,
// built once on first use.
struct SyntaxTheme
{
    QFont font;
    QColor plainColor;
    QColor keywordColor;
    QColor typeColor;
    QColor stringColor;
    QColor commentColor;
    QColor numberColor;
    QColor preprocessorColor;
    QColor builtinColor;
    QColor backgroundColor;

    static const SyntaxTheme& defaultTheme();
};

} // namespace tarno
