#include "Commands/ListHelper.h"

#include "Document/Text/ListMarkers.h"
#include "Document/Text/TextAttributes.h"

#include <QRegularExpression>
#include <QTextDocument>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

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

namespace {

// The nesting level of an item the editor did not make: as its file (or
// the Markdown reader) stated it, since such an item's indent follows the
// file's measures rather than the editor's 36 points a level.
int foreignLevel(const QTextBlock& block)
{
    if (const std::optional<QString> type = paragraphString(block, TextKeys::tarnoListType)) {
        if (const std::optional<ListTypeValue> value = parseListType(*type))
            return std::max(value->level, 0);
    }
    return listLevel(block);
}

// Whether the item's marker is one the editor wrote and keeps numbered.
bool hasEditorMarker(const QTextBlock& block)
{
    return !boolValue(block.blockFormat(), TextKeys::fileListMarker) && tabbedMarker(block.text());
}

// The marker an item of an opened file shows, in its own form: the length
// of its label at the start of the text (0 when there is none) and the
// number it shows at its own level.
struct ForeignMarker
{
    int length = 0;
    int number = 0;
};

ForeignMarker foreignMarker(const QString& text, const std::optional<QString>& label, int level,
                            ParagraphStyle::ListType type)
{
    if (label) {
        const ListLabelMatch match = matchListLabel(*label, level, type, text);
        return {match.length, match.number.value_or(0)};
    }
    const int length = numberedMarkerLength(type, text);
    if (length == 0)
        return {};
    const QStringView shown = QStringView(text).left(length - 1);
    return {length, type == ParagraphStyle::ListType::numbered ? shown.toInt() : labelValue(type, shown)};
}

class RunNumbering
{
public:
    // `counters` holds the numbers each level showed last where the run goes
    // on from the items of its list before it.
    RunNumbering(QTextCursor& edit, const QString& format, int start, int firstLevel,
                 std::map<int, int> counters = {})
        : m_edit(edit), m_format(format), m_start(start), m_firstLevel(firstLevel),
          m_counters(std::move(counters))
    {
    }

    const std::map<int, int>& counters() const { return m_counters; }

    // The number an item at a level takes next; the levels below it count
    // afresh under it.
    int next(int level)
    {
        m_counters.erase(m_counters.upper_bound(level), m_counters.end());
        const auto found = m_counters.find(level);
        const int number =
            found == m_counters.end() ? (level == m_firstLevel ? m_start : 1) : found->second + 1;
        m_counters[level] = number;
        return number;
    }

    void editorItem(const QTextBlock& block, bool rewrite)
    {
        const int level = listLevel(block);
        const int number = next(level);
        if (!rewrite)
            return;
        const QString text = block.text();
        const QString wanted = markerForLevel(m_format, level, number);
        // Most items of a long run already show their number: tell so
        // without the pattern match, which would cost every Return a pass of
        // it over the whole run.
        if (text.size() > wanted.size() && text.startsWith(wanted) && text.at(wanted.size()) == u'\t')
            return;
        const std::optional<QString> marker = tabbedMarker(text);
        if (!marker || *marker == wanted)
            return;
        replaceMarker(block, int(marker->size()), wanted);
    }

    void foreignItem(const QTextBlock& block)
    {
        const QTextBlockFormat format = block.blockFormat();
        const std::optional<QString> label = stringValue(format, TextKeys::listLabel);
        // An item its file shows without a label takes no number.
        if (label && label->isEmpty())
            return;
        const int level = foreignLevel(block);
        const ParagraphStyle::ListType type =
            listTypeForMarkerFormat(m_format).value_or(ParagraphStyle::ListType::numbered);
        const QString text = block.text();
        const ForeignMarker shown = foreignMarker(text, label, level, type);
        int number = next(level);
        if (level != m_firstLevel && shown.number > 0)
            number = m_counters[level] = shown.number;
        if (shown.length == 0)
            return;
        const QString wanted =
            label ? filledListLabel(*label, level,
                                    [&](int at) -> std::pair<ParagraphStyle::ListType, int> {
                                        const auto found = m_counters.find(at);
                                        return {type, found != m_counters.end() ? found->second : 1};
                                    })
                  : listMarker(type, level, number);
        if (QStringView(text).left(shown.length) != wanted)
            replaceMarker(block, shown.length, wanted);
    }

private:
    void replaceMarker(const QTextBlock& block, int length, const QString& wanted)
    {
        // The block object stays valid across an edit inside it.
        m_edit.setPosition(block.position());
        m_edit.setPosition(block.position() + length, QTextCursor::KeepAnchor);
        m_edit.insertText(wanted);
    }

    QTextCursor& m_edit;
    QString m_format;
    int m_start;
    int m_firstLevel;
    std::map<int, int> m_counters; // the number last shown at each level
};

} // namespace

namespace {

QTextBlock runStart(const QTextBlock& block, const QString& format)
{
    QTextBlock first = block;
    while (first.previous().isValid() && listFormat(first.previous()) == format)
        first = first.previous();
    return first;
}

// The nearest item of the format before `first`, past paragraphs and items
// of other lists, where the run `first` opens goes on from it.
std::optional<QTextBlock> continuedItem(const QTextBlock& first, const QString& format)
{
    if (!boolValue(first.blockFormat(), TextKeys::listContinues))
        return std::nullopt;
    for (QTextBlock block = first.previous(); block.isValid(); block = block.previous()) {
        if (listFormat(block) == format)
            return block;
    }
    return std::nullopt;
}

// The nearest item of the format after `last`, past paragraphs and items of
// other lists, where it opens a run that goes on from `last`'s.
std::optional<QTextBlock> continuingItem(const QTextBlock& last, const QString& format)
{
    for (QTextBlock block = last.next(); block.isValid(); block = block.next()) {
        if (listFormat(block) == format) {
            if (boolValue(block.blockFormat(), TextKeys::listContinues))
                return block;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The number each level showed last at `last`, counted from the first run
// of the chain of runs that `last`'s goes on from.
std::map<int, int> countersAt(QTextCursor& edit, const QTextBlock& last, const QString& format)
{
    std::vector<std::pair<QTextBlock, QTextBlock>> runs; // first and last items, the latest first
    for (std::optional<QTextBlock> end = last; end;) {
        const QTextBlock first = runStart(*end, format);
        runs.emplace_back(first, *end);
        end = continuedItem(first, format);
    }
    std::map<int, int> counters;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const int start = intValue(run->first.blockFormat(), TextKeys::listStart).value_or(1);
        RunNumbering numbering(edit, format, start, 0, counters);
        for (QTextBlock block = run->first; block.isValid(); block = block.next()) {
            numbering.editorItem(block, false);
            if (block == run->second)
                break;
        }
        counters = numbering.counters();
    }
    return counters;
}

} // namespace

void renumberList(QTextCursor& edit, int around, Renumbering which)
{
    QTextDocument* document = edit.document();
    if (document->isEmpty())
        return;
    const QTextBlock at = document->findBlock(std::clamp(around, 0, document->characterCount() - 1));
    const std::optional<QString> format = listFormat(at);
    if (!format || isBulletFormat(*format))
        return;
    const QTextBlock first = runStart(at, *format);
    // The list counts from its first item's start: an item added to it in
    // the editor carries none of its own. A run that goes on from the
    // list's items before it counts on from theirs.
    const int start = intValue(first.blockFormat(), TextKeys::listStart).value_or(1);
    const std::optional<QTextBlock> continued = continuedItem(first, *format);
    std::map<int, int> counters = continued ? countersAt(edit, *continued, *format) : std::map<int, int>();

    const bool all = which == Renumbering::allMarkers;
    // A restarted file list starts at its own first level, which a file
    // may nest below the editor's.
    int firstLevel = 0;
    if (all) {
        firstLevel = std::numeric_limits<int>::max();
        for (QTextBlock block = first; block.isValid() && listFormat(block) == format; block = block.next())
            firstLevel =
                std::min(firstLevel, hasEditorMarker(block) ? listLevel(block) : foreignLevel(block));
    }
    RunNumbering numbering(edit, *format, start, firstLevel, std::move(counters));
    QTextBlock last = first;
    for (QTextBlock block = first; block.isValid() && listFormat(block) == format; block = block.next()) {
        const bool fileMarker = boolValue(block.blockFormat(), TextKeys::fileListMarker);
        if (all && !hasEditorMarker(block))
            numbering.foreignItem(block);
        else
            // An opened file's items keep the numbers their file gave them.
            numbering.editorItem(block, !fileMarker);
        last = block;
    }
    // The run after the paragraphs that interrupt the list counts on from
    // this one.
    if (const std::optional<QTextBlock> next = continuingItem(last, *format))
        renumberList(edit, next->position(), which);
}

void setListProperties(QTextBlockFormat& format, const QString& markerFormat, int level)
{
    const qreal indent = levelIndent * (level + 1);
    setValue(format, TextKeys::listMarkerFormat, markerFormat);
    // The editor's own markers from here on, not the file's label.
    clearValue(format, TextKeys::listLabel);
    clearValue(format, TextKeys::fileListMarker);
    clearValue(format, TextKeys::listLegal);
    clearValue(format, TextKeys::listLabelFont);
    format.setLeftMargin(indent);
    format.setTextIndent(-levelIndent * (level + 1));
    format.setTabPositions({QTextOption::Tab(indent, QTextOption::LeftTab)});
}

void clearListProperties(QTextBlockFormat& format)
{
    clearValue(format, TextKeys::listMarkerFormat);
    clearValue(format, TextKeys::listStart);
    clearValue(format, TextKeys::listContinues);
    clearValue(format, TextKeys::listLabel);
    clearValue(format, TextKeys::fileListMarker);
    clearValue(format, TextKeys::listLegal);
    clearValue(format, TextKeys::listLabelFont);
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
    const std::optional<QString> format = listFormat(block);
    // A paragraph taken out between items of a numbered list interrupts
    // it: the items after it count on from those before it.
    const QTextBlock next = block.next();
    const bool interrupts =
        format && !isBulletFormat(*format) && listFormat(next) == format &&
        (listFormat(block.previous()) == format || boolValue(block.blockFormat(), TextKeys::listContinues));
    if (const std::optional<QString> marker = tabbedMarker(block.text())) {
        edit.setPosition(block.position());
        edit.setPosition(block.position() + int(marker->size()) + 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
    resetListStyle(edit, block.position(), block.position() + block.length() - 1);
    if (format && listFormat(next) == format) {
        if (interrupts) {
            QTextBlockFormat continues = next.blockFormat();
            setValue(continues, TextKeys::listContinues, true);
            edit.setPosition(next.position());
            edit.setBlockFormat(continues);
        }
        renumberList(edit, next.position());
    }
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
