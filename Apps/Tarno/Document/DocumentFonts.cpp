/*
 * Maps font families that may not be installed to substitutes and supplies the system font, whose
 * family name is read once and shared by all the functions here.
 */
#include "Document/DocumentFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace tarno {

void installFontSubstitutions()
{
    static bool installed = false;
    if (installed)
        return;
    // insertSubstitutions adds to the existing lists, so the work is done once and later calls
    // return early.
    installed = true;
    const QString general = systemFontFamily();
    const QStringList mono{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")};
    QFont::insertSubstitutions(QStringLiteral("SF Pro"), {general});
    QFont::insertSubstitutions(QStringLiteral("SF Mono"), mono);
    QFont::insertSubstitutions(QStringLiteral("Menlo"), mono);
    QFont::insertSubstitutions(QStringLiteral("Courier"), mono);
    QFont::insertSubstitutions(QStringLiteral("Helvetica"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
    QFont::insertSubstitutions(QStringLiteral("Georgia"), {QStringLiteral("DejaVu Serif")});
}

QString systemFontFamily()
{
    // Needs a running QGuiApplication; a system font changed later is not picked up.
    static const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
}

bool isSystemFontFamily(const QString& family)
{
    return family.isEmpty() || family == systemFontFamily();
}

QFont systemFont(double pointSize)
{
    QFont font(systemFontFamily());
    // QFont accepts only sizes above zero, so zero or a negative size becomes 12.
    font.setPointSizeF(pointSize > 0 ? pointSize : 12);
    return font;
}

} // namespace tarno
