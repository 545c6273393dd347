#pragma once

// Field tokens of header and footer bands: plain text in the zone, replaced
// by their values for each page only in the copy that is drawn.

#include <QDateTime>
#include <QString>

class QTextDocument;

namespace tarno {

namespace FieldTokens {

inline const QString page = QStringLiteral("{page}");
inline const QString pages = QStringLiteral("{pages}");
inline const QString pageXofY = QStringLiteral("{pageXofY}");
inline const QString date = QStringLiteral("{date}");
inline const QString time = QStringLiteral("{time}");

} // namespace FieldTokens

// A page number in a numbering format: "roman" and "romanLower" roman
// numerals, "alpha" and "alphaLower" letters in bijective base 26 (both
// empty below 1), any other format the decimal number with its sign.
QString formatPageNumber(int number, const QString& format);

// The date in the locale's medium style (its long date format with the
// month abbreviated and without the weekday: "Dec 14, 2026") and the time
// in its short style.
QString mediumDateText(const QDate& date, const QLocale& locale);
QString shortTimeText(const QTime& time, const QLocale& locale);

// What the page fields of one page show: its own number and the last
// page's, both in the page's numbering format; and the file the document
// is in, whose name its FILENAME fields show (none: they keep their text).
struct PageFields
{
    int number = 1;
    int lastNumber = 1;
    QString format = QStringLiteral("decimal");
    QString filePath = {};

    // Page `pageIndex` (from 0) of `pageCount` numbered from `startAt`.
    static PageFields of(int pageIndex, int pageCount, int startAt, const QString& format);
};

// Replaces every token of the text, in the order page, pages, pageXofY,
// date, time, and gives its FILENAME fields the file's name; each value
// takes the format of its token's first character.
// Matches are exact and case-sensitive ("{Page}" stays), and the search
// goes on after each inserted value, so a value is never searched again.
void substituteVariables(QTextDocument& text, const PageFields& fields, const QDateTime& now);
// pageIndex counts from 0; startAt is the first page's number.
void substituteVariables(QTextDocument& text, int pageIndex, int pageCount, int startAt,
                         const QString& format, const QDateTime& now);

} // namespace tarno
