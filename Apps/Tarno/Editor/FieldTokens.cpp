/*
 * Fills the page, date and time tokens of a text in place, then has its file name fields filled.
 * The overload taking page numbers only builds a PageFields and passes it on, so both entry points
 * run the same code. The values are worked out once before the searches begin, date and time from
 * the one moment the caller gives.
 */
#include "Editor/FieldTokens.h"

#include "Document/Text/FieldSpans.h"
#include "Document/Text/ListMarkers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace tarno {

QString formatPageNumber(int number, const QString& format)
{
    if (format == QLatin1String("roman"))
        return toRoman(number).toUpper();
    if (format == QLatin1String("romanLower"))
        return toRoman(number);
    if (format == QLatin1String("alpha"))
        return alphabeticLabel(number).toUpper();
    if (format == QLatin1String("alphaLower"))
        return alphabeticLabel(number);
    return QString::number(number);
}

QString mediumDateText(const QDate& date, const QLocale& locale)
{
    // Qt has only short and long date formats; the medium style is the long
    // one with the month abbreviated and no weekday.
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    static const QRegularExpression fullMonth(QStringLiteral("M{4}"));
    // Only the run of four d goes, with its comma, so the day of the month stays: "dddd, MMMM d,
    // yyyy" ends as "MMM d, yyyy".
    pattern.remove(weekday);
    pattern.replace(fullMonth, QStringLiteral("MMM"));
    return locale.toString(date, pattern.trimmed());
}

QString shortTimeText(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, QLocale::ShortFormat);
}

PageFields PageFields::of(int pageIndex, int pageCount, int startAt, const QString& format)
{
    // With startAt 5 and pageCount 3, page index 0 gets number 5 and the last number is 7.
    return PageFields{pageIndex + startAt, pageCount + startAt - 1, format};
}

void substituteVariables(QTextDocument& text, int pageIndex, int pageCount, int startAt,
                         const QString& format, const QDateTime& now)
{
    substituteVariables(text, PageFields::of(pageIndex, pageCount, startAt, format), now);
}

void substituteVariables(QTextDocument& text, const PageFields& fields, const QDateTime& now)
{
    const QString current = formatPageNumber(fields.number, fields.format);
    const QString last = formatPageNumber(fields.lastNumber, fields.format);
    const QLocale locale;
    const std::pair<const QString&, QString> replacements[] = {
        {FieldTokens::page, current},
        {FieldTokens::pages, last},
        {FieldTokens::pageXofY, QStringLiteral("Page %1 of %2").arg(current, last)},
        {FieldTokens::date, mediumDateText(now.date(), locale)},
        {FieldTokens::time, shortTimeText(now.time(), locale)},
    };
    for (const auto& [token, value] : replacements) {
        QTextCursor found = text.find(token, 0, QTextDocument::FindCaseSensitively);
        while (!found.isNull()) {
            QTextCursor first(&text);
            // A cursor's charFormat is that of the character before it, so it must stand one past
            // the token's start.
            first.setPosition(found.selectionStart() + 1);
            const QTextCharFormat tokenFormat = first.charFormat();
            found.insertText(value, tokenFormat);
            found = text.find(token, found.position(), QTextDocument::FindCaseSensitively);
        }
    }
    // Comes after the token loop, so a file name containing "{page}" is not taken for a token.
    if (!fields.filePath.isEmpty())
        showFileName(text, fields.filePath);
}

} // namespace tarno
