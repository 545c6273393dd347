/*
 * Packs a font into one string property of a block format and unpacks it again, so both functions
 * must agree on the field order: size, weight, italic flag, then the families.
 */
#include "Document/Text/StyleFontValue.h"

#include "Document/Text/TextAttributes.h"

#include <QStringList>
#include <QTextBlockFormat>

namespace tarno {

namespace {

// "size;weight;italic;family;family...", the size in points.
constexpr QChar separator(u';');

} // namespace

std::optional<QFont> blockStyleFont(const QTextBlockFormat& format)
{
    const std::optional<QString> value = stringValue(format, TextKeys::styleFont);
    if (!value)
        return std::nullopt;
    const QStringList fields = value->split(separator);
    // At least one family is needed: a font with an empty family list is written as three fields
    // and reads back as absent.
    if (fields.size() < 4)
        return std::nullopt;
    bool sizeRead = false;
    bool weightRead = false;
    const double size = fields[0].toDouble(&sizeRead);
    const int weight = fields[1].toInt(&weightRead);
    // The negated test also turns away NaN; a font sized in pixels reports point size -1 and fails
    // here too.
    if (!sizeRead || !(size > 0) || !weightRead || weight < 1 || weight > 1000)
        return std::nullopt;
    QFont font;
    font.setFamilies(fields.mid(3));
    font.setPointSizeF(size);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(fields[2] == QLatin1String("1"));
    return font;
}

void setBlockStyleFont(QTextBlockFormat& format, const QFont& font)
{
    QStringList fields{QString::number(font.pointSizeF()), QString::number(font.weight()),
                       font.italic() ? QStringLiteral("1") : QStringLiteral("0")};
    fields += font.families();
    setValue(format, TextKeys::styleFont, fields.join(separator));
}

} // namespace tarno
