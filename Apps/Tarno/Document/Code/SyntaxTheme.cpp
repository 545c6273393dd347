/*
 * Builds the shared default theme on first use: a 13-point typewriter font and fixed colours on
 * white.
 */
#include "Document/Code/SyntaxTheme.h"

namespace tarno {

const SyntaxTheme& SyntaxTheme::defaultTheme()
{
    static const SyntaxTheme theme = [] {
        // The family name is kept as written; drawing substitutes an
        // installed monospace family for it.
        QFont font(QStringLiteral("Courier"));
        font.setPointSizeF(13);
        font.setWeight(QFont::Normal);
        font.setStyleHint(QFont::TypeWriter);
        const QColor keyword = QColor::fromRgbF(0.61f, 0.1f, 0.52f);
        // The values are matched to the fields of SyntaxTheme by position, so reordering the
        // colours there would swap them here without a compile error. Keywords and builtin
        // constants share one colour.
        return SyntaxTheme{font,
                           QColor::fromRgbF(0.15f, 0.15f, 0.15f),
                           keyword,
                           QColor::fromRgbF(0.11f, 0.34f, 0.53f),
                           QColor::fromRgbF(0.77f, 0.1f, 0.09f),
                           QColor::fromRgbF(0.38f, 0.45f, 0.38f),
                           QColor::fromRgbF(0.11f, 0.36f, 0.64f),
                           QColor::fromRgbF(0.47f, 0.31f, 0.09f),
                           keyword,
                           QColor(Qt::white)};
    }();
    return theme;
}

} // namespace tarno
