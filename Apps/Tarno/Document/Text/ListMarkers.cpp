/*
 * Turns list numbers into label text and back, and measures labels that stand at the start of a
 * paragraph. Writing goes from a list type and number through toRoman, alphabeticLabel or
 * fullWidthDigits to listMarker, which adds a full stop, or to numberText, which does not. Reading
 * runs the other way: labelValue computes a number and accepts a lettered or roman label only if
 * the writing function gives the same label back. Labels with "%N" placeholders are filled by
 * filledListLabel and recognised by matchListLabel, and both must treat placeholders alike.
 */
#include "Document/Text/ListMarkers.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <vector>

#include <QRegularExpression>

namespace tarno {

namespace {

// Tests membership of the letter set only; whether the letters form a proper numeral is decided in
// labelValue.
bool isRomanLetter(QChar c, bool upper)
{
    const QString letters = upper ? QStringLiteral("IVXLCDM") : QStringLiteral("ivxlcdm");
    return letters.contains(c);
}

} // namespace

QString fullWidthDigits(int number)
{
    QString digits = QString::number(number);
    for (QChar& c : digits) {
        // Characters other than digits stay as they are, so the minus sign of a negative number is
        // kept.
        if (c >= u'0' && c <= u'9')
            c = QChar(c.unicode() - u'0' + fullWidthZero);
    }
    return digits;
}

QString toRoman(int number)
{
    // Values must fall from entry to entry, with the subtractive pairs in their place, because
    // toRoman takes the largest value that fits first. For 14 it takes "x", then "iv" for the
    // remaining 4; without the pair it would write "iiii".
    static constexpr std::array<std::pair<int, const char*>, 13> table{{{1000, "m"},
                                                                        {900, "cm"},
                                                                        {500, "d"},
                                                                        {400, "cd"},
                                                                        {100, "c"},
                                                                        {90, "xc"},
                                                                        {50, "l"},
                                                                        {40, "xl"},
                                                                        {10, "x"},
                                                                        {9, "ix"},
                                                                        {5, "v"},
                                                                        {4, "iv"},
                                                                        {1, "i"}}};
    QString result;
    for (const auto& [value, letters] : table) {
        while (number >= value) {
            result += QLatin1String(letters);
            number -= value;
        }
    }
    return result;
}

QString alphabeticLabel(int number)
{
    QString result;
    while (number > 0) {
        // Subtracting 1 before both the remainder and the division is what makes the count
        // bijective, with no zero digit. For 28 the remainder of 27 is 1, giving "b", and 27 / 26
        // leaves 1, which prepends "a": "ab".
        const int digit = (number - 1) % 26;
        result.prepend(QChar(u'a' + digit));
        number = (number - 1) / 26;
    }
    return result;
}

namespace {
// The bullet of each level, the last one for every deeper level.
constexpr char16_t bulletGlyphs[] = {u'\u2022', u'\u25E6', u'\u25AA', u'\u2023'};

// The bullet formats with a glyph of their own, whatever the level.
struct FormatGlyph
{
    char16_t glyph;
    const char* format;
};
constexpr FormatGlyph formatGlyphs[] = {
    {u'\u25A0', "{square}"}, {u'\u2713', "{check}"}, {u'\u2013', "{hyphen}"}};
} // namespace

bool isBulletGlyph(QChar c)
{
    // Looks at the level bullets alone; the square, check and hyphen glyphs are added by
    // isListGlyph.
    return std::find(std::begin(bulletGlyphs), std::end(bulletGlyphs), c.unicode()) != std::end(bulletGlyphs);
}

bool isListGlyph(QChar c)
{
    return isBulletGlyph(c) || std::any_of(std::begin(formatGlyphs), std::end(formatGlyphs),
                                           [c](const FormatGlyph& f) { return f.glyph == c.unicode(); });
}

QString glyphForMarkerFormat(const QString& format)
{
    for (const FormatGlyph& f : formatGlyphs) {
        if (format == QLatin1String(f.format))
            return QString(QChar(f.glyph));
    }
    return {};
}

QString markerFormatForGlyph(const QString& glyph)
{
    for (const FormatGlyph& f : formatGlyphs) {
        if (glyph == QString(QChar(f.glyph)))
            return QString::fromLatin1(f.format);
    }
    return QStringLiteral("{disc}");
}

QString listMarker(ParagraphStyle::ListType type, int level, int number)
{
    using T = ParagraphStyle::ListType;
    switch (type) {
    case T::bullet:
        // The clamp keeps the index inside the table: level 7 uses the last glyph, index 3, and a
        // negative level uses the first.
        return QString(QChar(bulletGlyphs[std::clamp(level, 0, int(std::size(bulletGlyphs)) - 1)]));
    case T::numbered:
        return QString::number(number) + QLatin1Char('.');
    case T::lowerAlpha:
        return alphabeticLabel(number) + QLatin1Char('.');
    case T::upperAlpha:
        return alphabeticLabel(number).toUpper() + QLatin1Char('.');
    case T::lowerRoman:
        return toRoman(number) + QLatin1Char('.');
    case T::upperRoman:
        return toRoman(number).toUpper() + QLatin1Char('.');
    case T::fullWidthNumbered:
        return fullWidthDigits(number) + QLatin1Char('.');
    }
    return {};
}

QString numberText(ParagraphStyle::ListType type, int number)
{
    using T = ParagraphStyle::ListType;
    switch (type) {
    case T::bullet:
        return {};
    case T::numbered:
        return QString::number(number);
    case T::lowerAlpha:
        return alphabeticLabel(number);
    case T::upperAlpha:
        return alphabeticLabel(number).toUpper();
    case T::lowerRoman:
        return toRoman(number);
    case T::upperRoman:
        return toRoman(number).toUpper();
    case T::fullWidthNumbered:
        return fullWidthDigits(number);
    }
    return {};
}

namespace {

// The level a "%N" at `i` stands for, or -1 where none stands there.
int placeholderLevel(QStringView label, qsizetype i)
{
    // A "%" as the last character has no digit after it, so it counts as literal text. The size is
    // tested here because the next line reads one character further.
    if (label.at(i) != u'%' || i + 1 >= label.size())
        return -1;
    const QChar digit = label.at(i + 1);
    // Labels count levels from 1 and the code from 0, so "%1" gives 0 and "%9" gives 8. "%0" is no
    // placeholder and stays literal.
    return digit >= u'1' && digit <= u'9' ? digit.unicode() - u'1' : -1;
}

} // namespace

QString filledListLabel(QStringView label, int level,
                        const std::function<std::pair<ParagraphStyle::ListType, int>(int)>& numberAt)
{
    QString result;
    for (qsizetype i = 0; i < label.size(); ++i) {
        const int shown = placeholderLevel(label, i);
        if (shown < 0) {
            result += label.at(i);
            continue;
        }
        // Skips the digit even when the placeholder is too deep to be shown; otherwise the digit
        // would be copied into the label as text.
        ++i;
        if (shown <= level) {
            const auto [type, number] = numberAt(shown);
            result += numberText(type, number);
        }
    }
    return result;
}

// Turns the label into a regular expression anchored at the start of the text, with one group for
// each placeholder up to `level`, then sorts the captured numbers by level. With label "%1.%2.",
// level 1 and text "3.1. Scope", the length is 4, the number is 1 for a numbered type, and `above`
// maps level 0 to 3.
ListLabelMatch matchListLabel(QStringView label, int level, ParagraphStyle::ListType type, QStringView text)
{
    QString pattern = QStringLiteral("^");
    std::vector<int> groupLevels; // the level each captured group shows
    for (qsizetype i = 0; i < label.size(); ++i) {
        const int shown = placeholderLevel(label, i);
        if (shown < 0) {
            // Literal characters are escaped so that the full stop of "%1." matches a full stop
            // and not any character.
            pattern += QRegularExpression::escape(label.mid(i, 1));
            continue;
        }
        ++i;
        // filledListLabel writes nothing for a deeper placeholder, so the pattern expects nothing
        // there either.
        if (shown > level)
            continue;
        pattern += QStringLiteral("([0-9]+|[A-Za-z]+|[\uFF10-\uFF19]+)");
        // Entry n belongs to capture n + 1, since capture 0 is the whole match. A group added to
        // the pattern without an entry here would shift the levels of those after it.
        groupLevels.push_back(shown);
    }
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text.toString());
    if (!match.hasMatch())
        return {};
    ListLabelMatch result{int(match.capturedLength(0)), 0, {}};
    // Numbers past this are read as this: no list counts so far.
    constexpr int largestNumber = 32767;
    QString own;
    for (std::size_t group = 0; group < groupLevels.size(); ++group) {
        const int shown = groupLevels[group];
        const QString captured = match.captured(int(group) + 1);
        if (shown == level) {
            // If the label shows its own level twice, the first capture counts.
            if (own.isEmpty())
                own = captured;
            continue;
        }
        // The levels above count in digits where the label shows them so
        // (letters could be either kind).
        bool ok = false;
        int number = captured.toInt(&ok);
        // toInt does not read full-width digits, so these get a second try. Letters fail both ways
        // and leave this level out of `above`.
        if (!ok)
            number = labelValue(ParagraphStyle::ListType::fullWidthNumbered, captured);
        // A 0 from toInt is a real number, while a 0 from labelValue means unreadable, so `ok` is
        // what tells them apart. A level that is shown twice keeps its first number.
        if ((ok || number > 0) && !result.above.contains(shown))
            result.above[shown] = std::clamp(number, 0, largestNumber);
    }
    // A label without a placeholder for its own level still matches by length, but gives no
    // number.
    if (own.isEmpty())
        return result;
    // Decimal labels are read here because labelValue does not handle them, and because its 0 for
    // "no number" would hide a list that starts at 0.
    if (type == ParagraphStyle::ListType::numbered) {
        bool ok = false;
        const int number = own.toInt(&ok);
        if (ok)
            result.number = std::clamp(number, 0, largestNumber);
    } else if (const int value = labelValue(type, own); value > 0) {
        result.number = value;
    }
    return result;
}

ParagraphStyle::ListType nestedListType(ParagraphStyle::ListType type, int level)
{
    using T = ParagraphStyle::ListType;
    if (level <= 0 || !isNumbered(type))
        return type;
    constexpr T cycle[] = {T::numbered, T::lowerAlpha, T::lowerRoman};
    // Level 1 gives letters, level 2 roman numerals and level 3 decimals again, since 3 % 3 is 0.
    return cycle[level % 3];
}

// Needs no list type, because the tab after the punctuation is what identifies the marker. For
// "12)" followed by a tab the scan stops at 2 and the result is 4.
int tabbedMarkerLength(QStringView text)
{
    if (text.size() >= 2 && isListGlyph(text.at(0)) && text.at(1) == u'\t')
        return 2;
    qsizetype i = 0;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    // The first character decides between digits and letters, and the two never mix: "1a." before
    // a tab stops at the "a" and gives 0.
    if (!text.isEmpty() && isDigit(text.at(0))) {
        while (i < text.size() && isDigit(text.at(i)))
            ++i;
    } else {
        while (i < text.size() && isLetter(text.at(i)))
            ++i;
    }
    if (i == 0 || i + 1 >= text.size() || (text.at(i) != u'.' && text.at(i) != u')') ||
        text.at(i + 1) != u'\t')
        return 0;
    return int(i + 2);
}

QString listMarkerFormatName(ParagraphStyle::ListType type)
{
    using T = ParagraphStyle::ListType;
    switch (type) {
    case T::bullet:
        return QStringLiteral("{disc}");
    case T::numbered:
        return QStringLiteral("{decimal}");
    case T::lowerAlpha:
        return QStringLiteral("{lower-alpha}");
    case T::upperAlpha:
        return QStringLiteral("{upper-alpha}");
    case T::lowerRoman:
        return QStringLiteral("{lower-roman}");
    case T::upperRoman:
        return QStringLiteral("{upper-roman}");
    case T::fullWidthNumbered:
        return QStringLiteral("{decimal-full-width}");
    }
    return {};
}

std::optional<ParagraphStyle::ListType> listTypeForMarkerFormat(const QString& format)
{
    using T = ParagraphStyle::ListType;
    // More formats read as bullet than listMarkerFormatName writes, so a format does not survive
    // the trip through the type: "{square}" becomes bullet, which is written as "{disc}".
    static const char* const bullets[] = {"{disc}", "{circle}", "{box}", "{square}", "{check}", "{hyphen}"};
    for (const char* bullet : bullets) {
        if (format == QLatin1String(bullet))
            return T::bullet;
    }
    if (format == QLatin1String("{decimal}"))
        return T::numbered;
    if (format == QLatin1String("{lower-alpha}"))
        return T::lowerAlpha;
    if (format == QLatin1String("{upper-alpha}"))
        return T::upperAlpha;
    if (format == QLatin1String("{lower-roman}"))
        return T::lowerRoman;
    if (format == QLatin1String("{upper-roman}"))
        return T::upperRoman;
    if (format == QLatin1String("{decimal-full-width}"))
        return T::fullWidthNumbered;
    return std::nullopt;
}

int numberedMarkerLength(ParagraphStyle::ListType type, QStringView text)
{
    using T = ParagraphStyle::ListType;
    qsizetype i = 0;
    // Advances the shared index `i` over the leading characters the predicate takes, so the check
    // after the switch is the same for all numbered types.
    auto accept = [&](auto predicate) {
        while (i < text.size() && predicate(text.at(i)))
            ++i;
    };
    switch (type) {
    case T::bullet:
        return 0;
    case T::numbered:
        accept([](QChar c) { return c >= u'0' && c <= u'9'; });
        break;
    case T::lowerAlpha:
        accept([](QChar c) { return c >= u'a' && c <= u'z'; });
        break;
    case T::upperAlpha:
        accept([](QChar c) { return c >= u'A' && c <= u'Z'; });
        break;
    case T::lowerRoman:
        accept([](QChar c) { return isRomanLetter(c, false); });
        break;
    case T::upperRoman:
        accept([](QChar c) { return isRomanLetter(c, true); });
        break;
    case T::fullWidthNumbered:
        accept([](QChar c) { return c >= QChar(fullWidthZero) && c <= QChar(fullWidthZero + 9); });
        break;
    }
    // At least one character must come before the full stop, and the full stop must be there:
    // "12." gives 3, while "12" and "." give 0.
    if (i == 0 || i >= text.size() || text.at(i) != QLatin1Char('.'))
        return 0;
    return int(i + 1);
}

int labelValue(ParagraphStyle::ListType type, QStringView label)
{
    using T = ParagraphStyle::ListType;
    // Labels longer than this name no item anyone numbers.
    constexpr qsizetype longestLabel = 16;
    if (label.isEmpty() || label.size() > longestLabel)
        return 0;
    // Case is folded first, so "IV" and "iv" give 4 for either roman type, and lettered labels
    // behave alike.
    const QString lower = label.toString().toLower();
    int value = 0;
    if (type == T::fullWidthNumbered) {
        long long wide = 0;
        for (const QChar c : label) {
            if (c < QChar(fullWidthZero) || c > QChar(fullWidthZero + 9))
                return 0;
            wide = wide * 10 + (c.unicode() - fullWidthZero);
            // Checked after each digit, so the wide total stops growing long before it could
            // overflow itself.
            if (wide > std::numeric_limits<int>::max())
                return 0;
        }
        return int(wide);
    }
    if (type == T::lowerAlpha || type == T::upperAlpha) {
        // Counted wide and stopped where an int ends: "zzzzzzzz" names no item.
        long long wide = 0;
        for (const QChar c : lower) {
            // Adds the letter's place from 1 to 26: "ab" is 1, then 1 * 26 + 2 = 28.
            wide = wide * 26 + (c.unicode() - u'a' + 1);
            if (wide <= 0 || wide > std::numeric_limits<int>::max())
                return 0;
        }
        value = int(wide);
        // Writing the value back catches characters that are no letters. "b1" computes to 2 * 26 -
        // 47 = 5, which is written "e", so it is refused.
        return alphabeticLabel(value) == lower ? value : 0;
    }
    if (type == T::lowerRoman || type == T::upperRoman) {
        const auto digit = [](QChar c) {
            switch (c.unicode()) {
            case u'i':
                return 1;
            case u'v':
                return 5;
            case u'x':
                return 10;
            case u'l':
                return 50;
            case u'c':
                return 100;
            case u'd':
                return 500;
            case u'm':
                return 1000;
            default:
                return 0;
            }
        };
        for (qsizetype i = 0; i < lower.size(); ++i) {
            const int d = digit(lower[i]);
            // A digit smaller than the one after it is subtracted: "xiv" is 10 - 1 + 5 = 14.
            value += i + 1 < lower.size() && d < digit(lower[i + 1]) ? -d : d;
        }
        // The sum alone would accept irregular spellings. "iiii" adds up to 4, but toRoman(4) is
        // "iv", so the result is 0.
        return value > 0 && toRoman(value) == lower ? value : 0;
    }
    // Bullets and plain decimal numbers end here, which is why matchListLabel reads decimals
    // itself.
    return 0;
}

} // namespace tarno
