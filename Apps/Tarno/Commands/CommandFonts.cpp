/*
 * Translates between the font properties of a text format and a QFont, and answers which faces a
 * family offers. fontOf and setFont are the two directions, and both turn a size that is zero or
 * less into 12 points. The questions about faces go through drawnFamily, which maps a written name
 * to an installed family; the fonts built from the answers keep the written name.
 */
#include "Commands/CommandFonts.h"

#include "Document/Text/DocumentFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace tarno {

namespace {

constexpr qreal fallbackSize = 12;

QString familyOf(const QTextCharFormat& format)
{
    // The first name in the family list wins. The single-family property counts only where the
    // list gives no name, so the list that setFont writes takes precedence over it.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) {
        return families.first();
    }
    return format.property(QTextFormat::FontFamily).toString();
}

} // namespace

std::optional<QFont> fontOf(const QTextCharFormat& format)
{
    const QString family = familyOf(format);
    if (family.isEmpty()) {
        return std::nullopt;
    }
    QFont font(family);
    font.setPointSizeF(format.fontPointSize() > 0 ? format.fontPointSize() : fallbackSize);
    font.setWeight(format.hasProperty(QTextFormat::FontWeight) ? QFont::Weight(format.fontWeight())
                                                               : QFont::Normal);
    font.setItalic(format.fontItalic());
    return font;
}

void setFont(QTextCharFormat& format, const QFont& font)
{
    format.setFontFamilies(QStringList{font.family()});
    // A font sized in pixels reports a point size of -1, so it is written with the fallback size.
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : fallbackSize);
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
}

QFont fallbackReferenceFont()
{
    const QString helvetica = QStringLiteral("Helvetica");
    if (drawnFamily(helvetica).isEmpty()) {
        return systemFont(fallbackSize);
    }
    QFont font(helvetica);
    font.setPointSizeF(fallbackSize);
    font.setWeight(QFont::Normal);
    return font;
}

// The same limit as in hasFace, so a font that counts as bold here is matched with faces that
// count as bold there.
bool isBold(const QFont& font)
{
    return font.weight() >= QFont::DemiBold;
}

QFont withBold(QFont font, bool bold)
{
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QFont withItalic(QFont font, bool italic)
{
    font.setItalic(italic);
    return font;
}

QString drawnFamily(const QString& family)
{
    if (family.isEmpty()) {
        return {};
    }
    if (QFontDatabase::hasFamily(family)) {
        return family;
    }
    for (const QString& substitute : QFont::substitutes(family)) {
        if (QFontDatabase::hasFamily(substitute)) {
            return substitute;
        }
    }
    return {};
}

// Light and Medium faces count as not bold, so a true answer for a regular face does not promise
// one of exactly Normal weight.
bool hasFace(const QString& family, bool bold, bool italic)
{
    const QString drawn = drawnFamily(family);
    if (drawn.isEmpty()) {
        return false;
    }
    for (const QString& style : QFontDatabase::styles(drawn)) {
        const bool styleBold = QFontDatabase::weight(drawn, style) >= QFont::DemiBold;
        if (styleBold == bold && QFontDatabase::italic(drawn, style) == italic) {
            return true;
        }
    }
    return false;
}

std::optional<QFont> fontWithTraits(const QString& family, bool bold, bool italic, qreal pointSize)
{
    // Asked first because QFont itself does not fail on a missing face: it draws with the nearest
    // one it finds.
    if (!hasFace(family, bold, italic)) {
        return std::nullopt;
    }
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

} // namespace tarno
