/*
 * Turns colours into RRGGBB strings and back, and flattens translucent colours onto white. Writing
 * truncates each component, with separate paths for extended and ordinary colours. Reading is
 * lenient about content but strict about length. A colour read from six digits is written back as
 * the same digits, in upper case.
 */
#include "Document/Text/ColorHex.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <cstdint>

namespace tarno {

namespace {

// NaN counts as full intensity; it has to be caught here because converting it to int is
// undefined.
int componentByte(float component)
{
    if (std::isnan(component) || component >= 1.0f)
        return 255;
    if (component <= 0.0f)
        return 0;
    return int(255.0 * double(component));
}

// Counts what a reader sees as characters, so a letter with a combining accent is one.
int graphemeCount(const QString& string)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString hexString(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("000000");
    int bytes[3] = {0, 0, 0};
    if (color.spec() == QColor::ExtendedRgb) {
        // Components may lie outside 0...1 here: clamp them.
        float r = 0, g = 0, b = 0;
        color.getRgbF(&r, &g, &b);
        bytes[0] = componentByte(r);
        bytes[1] = componentByte(g);
        bytes[2] = componentByte(b);
    } else {
        // QColor keeps 16-bit components; integer arithmetic makes every
        // 8-bit value come back exactly (v * 257 * 255 / 65535 == v).
        const QRgba64 rgb = color.toRgb().rgba64();
        // For 7F the stored component is 127 * 257 = 32639, and 255 * 32639 / 65535 is exactly
        // 127. The product fits in 32 bits.
        bytes[0] = int(255u * rgb.red() / 65535u);
        bytes[1] = int(255u * rgb.green() / 65535u);
        bytes[2] = int(255u * rgb.blue() / 65535u);
    }
    return QStringLiteral("%1%2%3")
        .arg(bytes[0], 2, 16, QLatin1Char('0'))
        .arg(bytes[1], 2, 16, QLatin1Char('0'))
        .arg(bytes[2], 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor shownOnWhite(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const double alpha = rgb.alphaF();
    if (!rgb.isValid() || alpha >= 1.0)
        return rgb;
    // Black at alpha 0.25 gives 0 * 0.25 + 0.75 = 0.75 in each component, a light grey.
    const auto over = [alpha](double component) { return component * alpha + (1.0 - alpha); };
    return QColor::fromRgbF(float(over(rgb.redF())), float(over(rgb.greenF())), float(over(rgb.blueF())));
}

std::optional<QColor> colorFromHexString(QStringView string)
{
    QString trimmed = string.trimmed().toString();
    if (trimmed.startsWith(QLatin1Char('#')))
        trimmed.remove(0, 1);
    if (graphemeCount(trimmed) != 6)
        return std::nullopt;

    qsizetype i = 0;
    // White space can still lead here when it followed the "#".
    while (i < trimmed.size() && trimmed.at(i).isSpace())
        ++i;
    // The prefix counts toward the six characters, so "0x1234" reads as 0x001234.
    if (i + 1 < trimmed.size() && trimmed.at(i) == QLatin1Char('0') &&
        (trimmed.at(i + 1) == QLatin1Char('x') || trimmed.at(i + 1) == QLatin1Char('X')))
        i += 2;
    std::uint64_t value = 0;
    for (; i < trimmed.size(); ++i) {
        const int digit = hexDigit(trimmed.at(i));
        // Stops at the first other character and keeps the digits before it. A combining mark also
        // stops here, so at most six digits, 24 bits, are gathered.
        if (digit < 0)
            break;
        value = (value << 4) | std::uint64_t(digit);
    }
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace tarno
