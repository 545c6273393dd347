#include "Document/Text/DocumentFonts.h"

#include "Document/Text/FaceSubstitutes.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace tarno {

void installFontSubstitutions()
{
    static bool installed = false;
    if (installed)
        return;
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
    // Families common in files from other word processors, drawn with the
    // installed faces of the same metrics, so that lines break where their
    // authors saw them break.
    QFont::insertSubstitutions(QStringLiteral("Calibri"), {QStringLiteral("Carlito")});
    QFont::insertSubstitutions(QStringLiteral("Calibri Light"), {QStringLiteral("Carlito")});
    QFont::insertSubstitutions(QStringLiteral("Cambria"), {QStringLiteral("Caladea")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
}

QString defaultSansFamily()
{
    // Asked of fontconfig, not of Qt's font database: the answer is the
    // same, but it needs no application object, so any code (and any test)
    // may ask first.
    static const QString family = [] {
        QString resolved;
        if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"))) {
            resolved = matchedFamily(pattern);
            FcPatternDestroy(pattern);
        }
        // With no font installed at all, the generic name is the one any
        // program here understands.
        return resolved.isEmpty() ? QStringLiteral("Sans Serif") : resolved;
    }();
    return family;
}

QString systemFontFamily()
{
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
    font.setPointSizeF(pointSize > 0 ? pointSize : 12);
    return font;
}

QString installedFamilyOr(const QString& family)
{
    if (QFontDatabase::hasFamily(family) || !QFont::substitutes(family).isEmpty())
        return family;
    return systemFontFamily();
}

} // namespace tarno
