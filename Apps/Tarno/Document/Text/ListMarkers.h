#pragma once

// List markers and quote bars as the renderer and the importers type them
// and the conversions back read them, and the marker formats stored on list
// blocks.

#include "TarnoEngine/RichDocument.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace tarno {

// The first of the full-width digits "０" to "９".
inline constexpr char16_t fullWidthZero = u'\uFF10';
// The number in full-width digits (12 "１２").
QString fullWidthDigits(int number);
// Lower-case roman numeral by the standard table (4 "iv", 40 "xl", 1999
// "mcmxcix"); empty for numbers below 1.
QString toRoman(int number);
// Letters in bijective base 26: 1 "a", 26 "z", 27 "aa", 28 "ab"; empty below 1.
QString alphabeticLabel(int number);

// The marker text without the space after it: the bullet glyph of the level
// ("•", "◦", "▪", then "‣") or the item's label with a full stop.
QString listMarker(ParagraphStyle::ListType type, int level, int number);
// Whether the character is one of the bullets listMarker writes.
bool isBulletGlyph(QChar c);
// Whether the character is a bullet the editor draws for some bullet
// format: those of listMarker and those of the square, check and hyphen
// formats.
bool isListGlyph(QChar c);
// The glyph the editor draws for a bullet marker format ("{square}" "■");
// empty for "{disc}" and others, which take the level's bullet.
QString glyphForMarkerFormat(const QString& format);
// The bullet format a glyph stands for: the format whose glyph it is,
// "{disc}" for every other.
QString markerFormatForGlyph(const QString& glyph);

// The bar typed once per quote level in front of quoted text.
inline constexpr char16_t quoteBar = u'\u2503';
// The quote bar, or its light form, which reads as one too.
inline bool isQuoteBar(QChar c)
{
    return c.unicode() == quoteBar || c.unicode() == u'\u2502';
}

// The numbering an item the editor made shows at a nesting level: a
// numbered list keeps its own at the first level, and its nested items
// count in decimals, letters and roman numerals in turn ("1." holds "a."
// holds "i." holds "1."); bullets stay bullets.
ParagraphStyle::ListType nestedListType(ParagraphStyle::ListType type, int level);

// The length of a marker the editor writes in front of a list item (a list
// bullet, or digits or letters with "." or ")") together with the TAB after
// it; 0 when the text does not start with one.
int tabbedMarkerLength(QStringView text);

// The number as an item of the type shows it, without punctuation ("iv",
// "AA", "12"); empty for a bullet.
QString numberText(ParagraphStyle::ListType type, int number);

// A file's label filled in ("%1.%2." with 3 and 1 reads "3.1."; see
// ParagraphStyle::listLabel): `numberAt` gives the type and number a level
// at or above `level` shows; a placeholder of a deeper level shows nothing.
QString filledListLabel(QStringView label, int level,
                        const std::function<std::pair<ParagraphStyle::ListType, int>(int)>& numberAt);

// A filled label at the start of a text: its length and the number it shows
// at `level` (none where that reads as no number of the type; a list may
// count from 0), and the numbers it shows in digits for the levels above,
// by level.
struct ListLabelMatch
{
    int length = 0; // 0: the text does not start with the label
    std::optional<int> number;
    std::map<int, int> above;
};
ListLabelMatch matchListLabel(QStringView label, int level, ParagraphStyle::ListType type, QStringView text);

// "{disc}", "{decimal}", "{lower-alpha}", "{upper-alpha}", "{lower-roman}",
// "{upper-roman}", "{decimal-full-width}".
QString listMarkerFormatName(ParagraphStyle::ListType type);
// The list type a marker format stands for; bullet formats ("{disc}",
// "{circle}", "{box}", "{square}", "{check}", "{hyphen}") give bullet.
std::optional<ParagraphStyle::ListType> listTypeForMarkerFormat(const QString& format);

// The length of the marker label at the start of the text for a numbered
// type (e.g. "xiv." for lowerRoman, "aa." for lowerAlpha), 0 when the text
// does not start with one.
int numberedMarkerLength(ParagraphStyle::ListType type, QStringView text);
// The number a lettered, roman or full-width label stands for ("iv" 4, "aa"
// 27, "１２" 12); 0 when the label is not one listMarker writes for that
// type.
int labelValue(ParagraphStyle::ListType type, QStringView label);

} // namespace tarno
