/*
 * Turns a hex string into a colour: the text is trimmed and its length checked first, then scanned
 * into one integer whose bytes become the channels.
 */
#include "Themes/HexColor.h"

#include <cstdint>

namespace tarno {
namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Lenient hexadecimal read: leading white space skipped, optional 0x/0X,
// digits up to the first non-digit, 0 when there are none.
std::uint64_t scanHex(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // The prefix is skipped only when a hex digit follows. It still counts towards the caller's
    // length check, so "0x12AB" passes as six characters and gives red 0, green 0x12, blue 0xAB.
    if (i + 1 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X') &&
        i + 2 < text.size() && hexDigitValue(text.at(i + 2)) >= 0)
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text.at(i));
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

} // namespace

std::optional<QColor> colorFromHexString(const QString& input)
{
    QString text = input.trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    // "00FF8000" becomes "FF8000" here and so ends up with alpha 255, not 0.
    if (text.size() == 8 && text.startsWith(QStringLiteral("00")))
        text.remove(0, 2);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;

    const std::uint64_t v = scanHex(text);
    const int red = static_cast<int>((v >> 16) & 0xFF);
    const int green = static_cast<int>((v >> 8) & 0xFF);
    const int blue = static_cast<int>(v & 0xFF);
    // The text's length decides, not the digits read: "FF00G000" scans to 0xFF00, giving green 255
    // and alpha 0.
    const int alpha = text.size() == 8 ? static_cast<int>((v >> 24) & 0xFF) : 255;
    return QColor(red, green, blue, alpha);
}

} // namespace tarno
