#include "Commands/ListHelper.h"

#include "Document/Text/ListMarkers.h"
#include "Document/Text/TextAttributes.h"

#include <QRegularExpression>
#include <QTextDocument>

#include <cmath>
#include <map>

namespace tarno::ListHelper {

namespace {

// The bullets a list format writes, recognised in any text.
bool isFormatBullet(QChar c)
{
    return c == u'\u2022' || c == u'\u25A0' || c == u'\u2713' || c == u'\u2013';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QString trimmedLineEnds(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isLineEnd(text.at(from)))
        ++from;
    while (to > from && isLineEnd(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// The marker followed by a TAB at the start of a list paragraph's text, the
// only marker the editor rewrites or removes.
std::optional<QString> tabbedMarker(const QString& text)
{
    const std::optional<QString> marker = extractMarkerPrefix(text, MarkerContext::listParagraph);
    if (marker && text.startsWith(*marker + QLatin1Char('\t')))
        return marker;
    return std::nullopt;
}

QString listTypeValue(const QString& format, int level)
{
    return (isBulletFormat(format) ? QStringLiteral("bullet:") : QStringLiteral("numbered:")) +
           QString::number(level);
}

} // namespace

std::optional<QString> extractMarkerPrefix(const QString& text, MarkerContext context)
{
    const QString trimmed = trimmedLineEnds(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QChar first = trimmed.at(0);
    if (isFormatBullet(first))
        return QString(first);
    if (context == MarkerContext::listParagraph && isListGlyph(first) && trimmed.size() > 1 &&
        trimmed.at(1) == u'\t')
        return QString(first);
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]+[.\\)]|[a-zA-Z]+[.\\)]|[ivxlcdmIVXLCDM]+[.\\)])"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

bool isBulletFormat(const QString& format)
{
    static const QStringList bullets = {QStringLiteral("{disc}"),  QStringLiteral("{circle}"),
                                        QStringLiteral("{box}"),   QStringLiteral("{square}"),
                                        QStringLiteral("{check}"), QStringLiteral("{hyphen}")};
    return bullets.contains(format);
}

QString bulletMarker(const QString& format)
{
    if (format == QLatin1String("{box}") || format == QLatin1String("{square}"))
        return QStringLiteral("\u25A0");
    if (format == QLatin1String("{check}"))
        return QStringLiteral("\u2713");
    if (format == QLatin1String("{hyphen}"))
        return QStringLiteral("\u2013");
    return QStringLiteral("\u2022");
}

QString alphaLabel(int number, bool uppercase)
{
    if (number < 1)
        return QStringLiteral("?");
    const QString label = alphabeticLabel(number);
    return uppercase ? label.toUpper() : label;
}

QString romanNumeral(int number, bool uppercase)
{
    const QString numeral = toRoman(number);
    return uppercase ? numeral.toUpper() : numeral;
}

QString numberedMarker(const QString& format, int itemNumber)
{
    QString label;
    if (format == QLatin1String("{upper-alpha}"))
        label = alphaLabel(itemNumber, true);
    else if (format == QLatin1String("{lower-alpha}"))
        label = alphaLabel(itemNumber, false);
    else if (format == QLatin1String("{upper-roman}"))
        label = romanNumeral(itemNumber, true);
    else if (format == QLatin1String("{lower-roman}"))
        label = romanNumeral(itemNumber, false);
    else
        label = QString::number(itemNumber);
    return label + QLatin1Char('.');
}

const QStringList& numberedLevelFormats()
{
    static const QStringList formats = {QStringLiteral("{decimal}"), QStringLiteral("{lower-alpha}"),
                                        QStringLiteral("{lower-roman}")};
    return formats;
}

std::optional<QString> listFormat(const QTextBlock& block)
{
    if (!block.isValid())
        return std::nullopt;
    std::optional<QString> format = stringValue(block.blockFormat(), TextKeys::listMarkerFormat);
    if (format && format->isEmpty())
        return std::nullopt;
    return format;
}

int listLevel(const QTextBlock& block)
{
    // Halves round away from zero, as std::lround does.
    const long level = std::lround(block.blockFormat().leftMargin() / levelIndent);
    return int(std::max(level - 1, 0L));
}

QString markerForLevel(const QString& format, int level, int itemNumber)
{
    if (isBulletFormat(format)) {
        if (level == 0)
            return bulletMarker(format);
        static const QString glyphs[] = {QStringLiteral("\u2022"), QStringLiteral("\u25E6"),
                                         QStringLiteral("\u25AA")};
        return glyphs[level % 3];
    }
    // An item nested in a numbered list counts in the level's own format, so
    // "1." holds "a." holds "i.".
    const QString levelFormat = level == 0 ? format : numberedLevelFormats().at(level % 3);
    return numberedMarker(levelFormat, itemNumber);
}

int countListItems(const QTextDocument* document, int upTo, const QString& format)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid() && block.position() < upTo;
         block = block.next()) {
        if (listFormat(block) == format)
            ++count;
    }
    return count;
}

int countRunItems(const QTextBlock& block, const QString& format)
{
    int count = 0;
    for (QTextBlock item = block; item.isValid() && listFormat(item) == format; item = item.previous())
        ++count;
    return count;
}

void renumberList(QTextCursor& edit, int around)
{
    QTextDocument* document = edit.document();
    if (document->isEmpty())
        return;
    const QTextBlock at = document->findBlock(std::clamp(around, 0, document->characterCount() - 1));
    const std::optional<QString> format = listFormat(at);
    if (!format || isBulletFormat(*format))
        return;
    const int start = intValue(at.blockFormat(), TextKeys::listStart).value_or(1);
    QTextBlock block = at;
    while (block.previous().isValid() && listFormat(block.previous()) == format)
        block = block.previous();

    // Counters of the levels above and at the current one; a shallower item
    // ends the deeper levels' counts.
    std::map<int, int> counters;
    for (; block.isValid() && listFormat(block) == format; block = block.next()) {
        const int level = listLevel(block);
        counters.erase(counters.upper_bound(level), counters.end());
        const auto found = counters.find(level);
        const int number = found == counters.end() ? (level == 0 ? start : 1) : found->second + 1;
        counters[level] = number;
        // An opened file's items keep the numbers their file gave them.
        if (boolValue(block.blockFormat(), TextKeys::fileListMarker))
            continue;
        const QString text = block.text();
        const QString wanted = markerForLevel(*format, level, number);
        // Most items of a long run already show their number: tell so
        // without the pattern match, which would cost every Return a pass of
        // it over the whole run.
        if (text.size() > wanted.size() && text.startsWith(wanted) && text.at(wanted.size()) == u'\t')
            continue;
        const std::optional<QString> marker = tabbedMarker(text);
        if (!marker || *marker == wanted)
            continue;
        // The block object stays valid across an edit inside it.
        edit.setPosition(block.position());
        edit.setPosition(block.position() + int(marker->size()), QTextCursor::KeepAnchor);
        edit.insertText(wanted);
    }
}

void setListProperties(QTextBlockFormat& format, const QString& markerFormat, int level)
{
    const qreal indent = levelIndent * (level + 1);
    setValue(format, TextKeys::listMarkerFormat, markerFormat);
    // The editor's own markers from here on, not the file's label.
    clearValue(format, TextKeys::listLabel);
    clearValue(format, TextKeys::fileListMarker);
    format.setLeftMargin(indent);
    format.setTextIndent(-levelIndent * (level + 1));
    format.setTabPositions({QTextOption::Tab(indent, QTextOption::LeftTab)});
}

void clearListProperties(QTextBlockFormat& format)
{
    clearValue(format, TextKeys::listMarkerFormat);
    clearValue(format, TextKeys::listStart);
    clearValue(format, TextKeys::listLabel);
    clearValue(format, TextKeys::fileListMarker);
    format.setLeftMargin(0);
    format.setTextIndent(0);
}

void markListType(QTextCursor& edit, const QTextBlock& block, const std::optional<QString>& format, int level)
{
    edit.setPosition(block.position());
    edit.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    if (format)
        setParagraphValue(edit, TextKeys::tarnoListType, listTypeValue(*format, level));
    else
        clearParagraphValue(edit, TextKeys::tarnoListType);
}

void removeListFromParagraph(QTextCursor& edit, const QTextBlock& block)
{
    if (!block.isValid())
        return;
    if (const std::optional<QString> marker = tabbedMarker(block.text())) {
        edit.setPosition(block.position());
        edit.setPosition(block.position() + int(marker->size()) + 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
    resetListStyle(edit, block.position(), block.position() + block.length() - 1);
}

void resetListStyle(QTextCursor& edit, int from, int to)
{
    QTextDocument* document = edit.document();
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        clearListProperties(format);
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
        markListType(edit, block, std::nullopt, 0);
        if (block.position() + block.length() - 1 >= to)
            break;
    }
}

} // namespace tarno::ListHelper
