/*
 * Turns a path and its file facts into the texts and badge colour of a row. readFileFacts alone
 * asks the file system about the file; the name and extension come from the path string, and the
 * other functions work from their arguments. The upper-cased result of extension() is the form
 * fileTypeBadge compares against.
 */
#include "Shell/RecentFileItem.h"

#include <QFileInfo>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>

namespace tarno {

FileFacts readFileFacts(const QString& path)
{
    FileFacts facts;
    const QFileInfo info(path);
    // A missing file leaves both facts unset, which stays distinct from a size of 0.
    if (!info.exists())
        return facts;
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        facts.modified = modified;
    // A folder keeps its date but gets no size.
    if (info.isFile())
        facts.size = quint64(info.size());
    return facts;
}

QString RecentFileItem::displayName() const
{
    return QFileInfo(path).completeBaseName();
}

QString RecentFileItem::extension() const
{
    // Splits at the last dot, as displayName() does: "a.tar.gz" gives "GZ" here and "a.tar" there.
    return QFileInfo(path).suffix().toUpper();
}

QString sizeString(quint64 bytes)
{
    constexpr quint64 kilobyte = 1024;
    constexpr quint64 megabyte = 1024 * 1024;
    if (bytes < kilobyte)
        return QString::number(bytes) + QStringLiteral(" B");
    // Integer division rounds down, so 1048575 bytes read "1023 KB". Megabytes are the largest
    // unit, however big the file.
    if (bytes < megabyte)
        return QString::number(bytes / kilobyte) + QStringLiteral(" KB");
    // QString::number ignores the locale: always a full stop.
    return QString::number(double(bytes) / double(megabyte), 'f', 1) + QStringLiteral(" MB");
}

FileTypeBadge fileTypeBadge(const QString& extension)
{
    using C = FileTypeBadge::Color;
    // An unlisted extension keeps its own text in the secondary colour.
    const QString text = extension.isEmpty() ? QStringLiteral("DOC") : extension;
    static const QStringList code = {
        QStringLiteral("SWIFT"), QStringLiteral("PY"),  QStringLiteral("JS"),   QStringLiteral("TS"),
        QStringLiteral("HTML"),  QStringLiteral("CSS"), QStringLiteral("JSON"),
    };
    C color = C::secondary;
    if (extension == QLatin1String("DOCX"))
        color = C::blue;
    else if (extension == QLatin1String("RTF"))
        color = C::orange;
    else if (extension == QLatin1String("ODT"))
        color = C::green;
    else if (extension == QLatin1String("TXT"))
        color = C::grey;
    else if (code.contains(extension))
        color = C::purple;
    return {text, color};
}

QString relativeDateText(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    const double seconds = double(now.msecsTo(date)) / 1000.0; // negative in the past
    const double magnitude = std::abs(seconds);
    struct Step
    {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // The largest unit that fits at least once.
    static constexpr Step steps[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH},
        {7.0 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
        {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
    };
    double amount = seconds;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    // The steps run from largest to smallest, so the first match wins: 5400 seconds ago stops at
    // the hour with amount -1.5.
    for (const Step& step : steps) {
        if (magnitude >= step.seconds) {
            amount = seconds / step.seconds;
            unit = step.unit;
            break;
        }
    }
    // Truncating goes toward zero, so -1.5 hours becomes -1 and an age is never overstated.
    amount = std::trunc(amount);
    // Within the unit counts as past: a file saved a moment ago (or stamped a
    // little ahead by another clock) reads "0 sec. ago", not "in 0 sec.".
    if (amount == 0)
        amount = -0.0;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    icu::RelativeDateTimeFormatter formatter(icuLocale, nullptr, UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    // The sign of the amount picks past or future wording, and ICU tells -0.0 from 0.0.
    formatter.formatNumeric(amount, unit, text, status);
    if (U_FAILURE(status))
        return {};
    // Both sides hold UTF-16, so the units are copied unconverted, and the result outlives the ICU
    // string.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace tarno
