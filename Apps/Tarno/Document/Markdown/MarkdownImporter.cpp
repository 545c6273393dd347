#include "Document/Markdown/MarkdownImporter.h"

#include "Document/Markdown/MarkdownBlockBuilder.h"
#include "Document/Markdown/MarkdownInlineScanner.h"
#include "Document/Text/ListMarkers.h"
#include "Platform/TextFill.h"

#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <optional>

namespace tarno {

namespace {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Trimming removes the Unicode space separators and the tab, nothing else.
QStringView trimmed(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.mid(begin, end - begin);
}

struct Heading
{
    QString text;
    QString styleName;
};

std::optional<Heading> parseHeading(QStringView line)
{
    qsizetype count = 0;
    while (count < line.size() && line[count] == u'#')
        ++count;
    if (count < 1 || count > 6)
        return std::nullopt;
    QString text = trimmed(line.mid(count)).toString();
    if (text.isEmpty())
        return std::nullopt;
    static const char* const names[] = {"Title",     "Heading 1", "Heading 2",
                                        "Heading 3", "Heading 4", "Heading 4"};
    return Heading{std::move(text), QString::fromLatin1(names[count - 1])};
}

// The number of backticks, or of tildes, the line starts with.
qsizetype fenceRun(QStringView line)
{
    if (line.isEmpty() || (line[0] != u'`' && line[0] != u'~'))
        return 0;
    qsizetype count = 0;
    while (count < line.size() && line[count] == line[0])
        ++count;
    return count;
}

bool isHorizontalRule(QStringView line)
{
    // Spaces do not count; what is left must be three or more of one of "-", "*", "_".
    QChar first;
    qsizetype count = 0;
    for (const QChar c : line) {
        if (c == u' ')
            continue;
        if (count == 0) {
            if (c != u'-' && c != u'*' && c != u'_')
                return false;
            first = c;
        } else if (c != first) {
            return false;
        }
        ++count;
    }
    return count >= 3;
}

bool isTableRow(QStringView line)
{
    return line.size() >= 3 && line.startsWith(u'|') && line.endsWith(u'|');
}

// The largest number a list item shows; larger written numbers are cut.
constexpr int maxListNumber = 999'999'999;
constexpr qsizetype maxListLabelDigits = 9;

const QLatin1String bulletMarkers[] = {QLatin1String("- "), QLatin1String("* "), QLatin1String("+ ")};

std::optional<QStringView> parseUnorderedListItem(QStringView line)
{
    for (const QLatin1String marker : bulletMarkers)
        if (line.startsWith(marker))
            return line.mid(2);
    return std::nullopt;
}

struct TaskItem
{
    QStringView text;
    bool checked = false;
};

std::optional<TaskItem> parseTaskItem(QStringView line)
{
    for (const QLatin1String marker : bulletMarkers) {
        if (!line.startsWith(marker))
            continue;
        const QStringView rest = line.mid(2);
        if (rest.startsWith(QLatin1String("[ ] ")))
            return TaskItem{rest.mid(4), false};
        if (rest.startsWith(QLatin1String("[x] ")) || rest.startsWith(QLatin1String("[X] ")))
            return TaskItem{rest.mid(4), true};
    }
    return std::nullopt;
}

struct OrderedItem
{
    QStringView text;
    int number = 1; // as written
    ParagraphStyle::ListType type = ParagraphStyle::ListType::numbered;
};

// The readings of a lettered or roman item ("a. ", "iv. ", "B.  "): "i."
// reads as roman one and as the ninth letter, the list around it decides. A
// lone capital needs two spaces after its full stop, so that an initial
// opening a sentence ("A. Smith said") stays text.
std::vector<OrderedItem> parseLabelledListItem(QStringView line)
{
    using T = ParagraphStyle::ListType;
    qsizetype stop = 0;
    while (stop < line.size() && line[stop].isLetter() && line[stop].unicode() < 0x80)
        ++stop;
    if (stop == 0 || stop + 1 >= line.size() || line[stop] != u'.' || line[stop + 1] != u' ')
        return {};
    const QStringView label = line.left(stop);
    qsizetype textStart = stop + 2;
    if (stop == 1 && label[0].isUpper()) {
        if (textStart >= line.size() || line[textStart] != u' ')
            return {};
        ++textStart;
    }
    const bool lower = label.toString() == label.toString().toLower();
    const bool upper = label.toString() == label.toString().toUpper();
    std::vector<OrderedItem> readings;
    for (const T type : {T::lowerAlpha, T::upperAlpha, T::lowerRoman, T::upperRoman}) {
        const bool lowerType = type == T::lowerAlpha || type == T::lowerRoman;
        if (lowerType ? !lower : !upper)
            continue;
        if (const int value = labelValue(type, label); value > 0)
            readings.push_back({line.mid(textStart), std::min(value, maxListNumber), type});
    }
    return readings;
}

std::optional<OrderedItem> parseOrderedListItem(QStringView line)
{
    qsizetype marker = 0;
    while (marker < line.size() && line[marker] != u'.' && line[marker] != u')')
        ++marker;
    if (marker == 0 || marker >= line.size())
        return std::nullopt;
    QStringView number = line.left(marker);
    if (number.startsWith(u'+') || number.startsWith(u'-'))
        number = number.mid(1);
    // Longer numbers are no list label to any reader: the line is text.
    if (number.isEmpty() || number.size() > maxListLabelDigits ||
        !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const long long written = line.left(marker).toLongLong();
    if (marker + 1 >= line.size() || line[marker + 1] != u' ')
        return std::nullopt;
    // Shown numbers stay within what a list can count to.
    return OrderedItem{line.mid(marker + 2), int(std::clamp<long long>(written, 0, maxListNumber))};
}

// A line that ends in a backslash (not itself escaped) breaks the line
// there, inside its block.
bool endsWithBackslashBreak(QStringView line)
{
    qsizetype backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == u'\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// "[^label]: text", a footnote's definition: the label and the text.
std::optional<std::pair<QString, QString>> parseFootnoteDefinition(QStringView line)
{
    if (!line.startsWith(QLatin1String("[^")))
        return std::nullopt;
    const qsizetype close = line.indexOf(QLatin1String("]:"));
    if (close <= 2)
        return std::nullopt;
    const QStringView label = line.mid(2, close - 2);
    if (std::any_of(label.begin(), label.end(),
                    [](QChar c) { return c.isSpace() || c == u'[' || c == u']'; }))
        return std::nullopt;
    return std::pair{label.toString(), trimmed(line.mid(close + 2)).toString()};
}

bool isQuoteLine(QStringView line)
{
    return line.startsWith(u'>') || line.startsWith(QLatin1String(" >"));
}

// The column the line's text starts at, a tab reaching the next multiple
// of four.
int indentOf(QStringView line)
{
    int column = 0;
    for (const QChar c : line) {
        if (c == u'\t')
            column += 4 - column % 4;
        else if (isBlank(c))
            ++column;
        else
            break;
    }
    return column;
}

// How far an item's content stands from its marker's start: past the
// marker and the one to four spaces after it; more spaces, or none before
// the line's end, count as one, the rest being the content's own.
int itemContentOffset(QStringView item)
{
    qsizetype marker = 0;
    while (marker < item.size() && item[marker] != u' ')
        ++marker;
    qsizetype spaces = 0;
    while (marker + spaces < item.size() && item[marker + spaces] == u' ')
        ++spaces;
    const bool rest = marker + spaces < item.size();
    return int(marker + (rest && spaces <= 4 ? spaces : 1));
}

// Whether a trimmed line ends a gathered body paragraph.
bool endsParagraph(QStringView line)
{
    return line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'>') || fenceRun(line) >= 3 ||
           isHorizontalRule(line) || isTableRow(line) || line.startsWith(QLatin1String(": ")) ||
           parseTaskItem(line) || parseUnorderedListItem(line) || parseOrderedListItem(line);
}

struct CalloutMarker
{
    QLatin1String marker;
    const char* kind;
};

const CalloutMarker calloutMarkers[] = {
    {QLatin1String("[!NOTE]"), "info"},       {QLatin1String("[!INFO]"), "info"},
    {QLatin1String("[!WARNING]"), "warning"}, {QLatin1String("[!CAUTION]"), "warning"},
    {QLatin1String("[!TIP]"), "success"},     {QLatin1String("[!SUCCESS]"), "success"},
    {QLatin1String("[!DANGER]"), "danger"},   {QLatin1String("[!IMPORTANT]"), "danger"},
};

// The state of one parse; nothing outlives the call.
class BlockParser
{
public:
    BlockParser(const QList<QStringView>& lines, QTextDocument& document, const QString& pictureFolder)
        : m_lines(lines), m_out(document)
    {
        m_out.setPictureFolder(pictureFolder);
    }

    void run()
    {
        collectFootnotes();
        parseUntil(m_lines.size());
    }

    // Footnote definitions first, as run() reads them, then parts.
    void start() { collectFootnotes(); }
    bool atEnd() const { return m_next >= m_lines.size(); }
    qsizetype nextLine() const { return m_next; }
    // Goes on in `document` after its last block.
    void setDocument(QTextDocument& document) { m_out.setDocument(document); }
    // Reads on from where the last call stopped, up to the first place at
    // or after line `minimumEnd` where the text may be cut, or to the end.
    // At the end, an unclosed fence keeps its code, as in a whole read.
    void parseUntil(qsizetype minimumEnd)
    {
        while (m_next < m_lines.size()) {
            m_next = handleLine(m_next);
            if (m_next >= minimumEnd && mayCutBefore(m_next))
                return;
        }
        if (m_inCode && !m_codeText.isEmpty())
            m_out.codeBlock(m_codeText, m_codeLanguage);
        m_inCode = false;
    }

private:
    // Between two paragraphs that nothing joins: after a blank line that
    // ends a heading or body paragraph, before another one, with no fence,
    // quote, list or table open. The blocks on either side read alike
    // whether the text is read whole or cut there.
    bool mayCutBefore(qsizetype index) const
    {
        if (index <= 0 || index >= m_lines.size() || m_inCode || m_quotePending || !m_lastBlockIsPlain ||
            !m_counters.empty() || !trimmed(m_lines[index - 1]).isEmpty())
            return false;
        const QStringView line = m_lines[index];
        const QStringView trim = trimmed(line);
        if (trim.isEmpty() || indentOf(line) > 1 || (!parseHeading(trim) && endsParagraph(trim)) ||
            m_footnoteLines.contains(index) || !parseLabelledListItem(trim).empty())
            return false;
        // A line before ": " is a definition's term.
        return !(index + 1 < m_lines.size() && trimmed(m_lines[index + 1]).startsWith(QLatin1String(": ")));
    }

    // Handles the line at `index`; returns the index of the next line to handle.
    qsizetype handleLine(qsizetype index)
    {
        const QStringView line = m_lines[index];
        const QStringView trim = trimmed(line);
        if (!trim.isEmpty())
            m_lastBlockIsPlain = false;
        // A line ends the list items whose content starts right of it.
        if (!m_inCode && !trim.isEmpty()) {
            while (!m_itemColumns.empty() && m_itemColumns.back() > indentOf(line))
                m_itemColumns.pop_back();
        }

        const qsizetype fence = fenceRun(trim);
        // A fence closes only with a run of its own character at least as
        // long as its opener, so code lines that start with backticks can be
        // written inside a longer one, or inside a tilde fence.
        if (fence >= 3 && (!m_inCode || (fence >= m_fenceLength && trim[0] == m_fenceCharacter))) {
            if (m_inCode) {
                m_out.codeBlock(m_codeText, m_codeLanguage);
                m_codeText.clear();
                m_codeLanguage.reset();
                m_inCode = false;
            } else {
                const QStringView word = trimmed(trim.mid(fence));
                m_codeLanguage = word.isEmpty() ? std::nullopt : std::optional<QString>(word.toString());
                m_inCode = true;
                m_fenceLength = fence;
                m_fenceCharacter = trim[0];
            }
            return index + 1;
        }
        if (m_inCode) {
            if (!m_codeText.isEmpty())
                m_codeText += u'\n';
            m_codeText += line;
            return index + 1;
        }
        if (m_footnoteLines.contains(index))
            return index + 1; // its text went to the references
        if (isQuoteLine(line)) {
            quoteLine(index);
            return index + 1;
        }
        if (trim.isEmpty()) {
            m_counters.clear();
            return index + 1;
        }
        if (const auto heading = parseHeading(trim)) {
            m_out.styledParagraph(heading->text, heading->styleName);
            m_counters.clear();
            m_lastBlockIsPlain = true;
            return index + 1;
        }
        if (isHorizontalRule(trim)) {
            m_out.horizontalRule();
            m_counters.clear();
            return index + 1;
        }
        if (isTableRow(trim)) {
            QStringList rows;
            qsizetype next = index;
            while (next < m_lines.size()) {
                const QStringView row = trimmed(m_lines[next]);
                if (!isTableRow(row))
                    break;
                rows.push_back(row.toString());
                ++next;
            }
            m_out.table(rows);
            m_counters.clear();
            return next;
        }
        // An item nests in those still open: the ones whose content starts
        // at or left of its marker.
        const int level = int(m_itemColumns.size());
        const bool isItem = parseTaskItem(trim) || parseUnorderedListItem(trim) ||
                            parseOrderedListItem(trim) || labelledItem(trim, level);
        if (isItem)
            m_itemColumns.push_back(indentOf(line) + itemContentOffset(trim));
        if (const auto task = parseTaskItem(trim)) {
            m_out.taskItem(task->text.toString(), task->checked, level);
            m_counters.clear();
            return index + 1;
        }
        if (const auto bullet = parseUnorderedListItem(trim)) {
            qsizetype next = index + 1;
            m_out.bulletItem(withBrokenLines(bullet->toString(), next), level);
            m_counters.clear();
            return next;
        }
        if (const auto item = parseOrderedListItem(trim)) {
            // A list starts at its first item's number, then counts.
            const auto counter = m_counters.find(level);
            const int number = counter == m_counters.end() || counter->second.type != item->type
                                   ? item->number
                                   : std::min(counter->second.number + 1, maxListNumber);
            m_counters[level] = {number, item->type};
            qsizetype next = index + 1;
            m_out.numberedItem(withBrokenLines(item->text.toString(), next), number, level);
            return next;
        }
        if (const auto item = labelledItem(trim, level)) {
            m_counters[level] = {item->number, item->type};
            qsizetype next = index + 1;
            m_out.numberedItem(withBrokenLines(item->text.toString(), next), item->number, level, item->type);
            return next;
        }
        if (trim.startsWith(QLatin1String(": "))) {
            m_out.definition(trim.mid(2).toString());
            return index + 1;
        }

        m_counters.clear();
        if (index + 1 < m_lines.size() && trimmed(m_lines[index + 1]).startsWith(QLatin1String(": "))) {
            m_out.term(trim.toString());
            return index + 1;
        }
        QString text = trim.toString();
        qsizetype next = index + 1;
        while (next < m_lines.size()) {
            const QStringView previous = m_lines[next - 1];
            if (endsWithBackslashBreak(previous)) {
                const qsizetype before = next;
                text = withBrokenLines(std::move(text), next);
                if (next == before)
                    break; // a blank line: the paragraph ends with its backslash
                continue;
            }
            const QStringView more = trimmed(m_lines[next]);
            if (endsParagraph(more))
                break;
            // Two spaces ending a line break it, where the paragraph goes on.
            text += previous.endsWith(QLatin1String("  ")) ? QChar(QChar::LineSeparator) : QChar(u' ');
            text += more;
            ++next;
        }
        m_out.body(text);
        m_lastBlockIsPlain = true;
        return next;
    }

    // The lines after a backslash break belong to the block whatever they
    // start with, up to a blank line: each break becomes U+2028. `next` is
    // the line after `text`'s last and moves past the lines taken.
    QString withBrokenLines(QString text, qsizetype& next) const
    {
        while (next < m_lines.size() && endsWithBackslashBreak(m_lines[next - 1])) {
            const QStringView more = trimmed(m_lines[next]);
            if (more.isEmpty())
                break;
            if (text.endsWith(u'\\'))
                text.chop(1);
            text += QChar::LineSeparator;
            text += more;
            ++next;
        }
        return text;
    }

    // Footnote definitions may follow their references: they are read
    // first, outside code fences.
    void collectFootnotes()
    {
        QHash<QString, QString> texts;
        QChar fenceCharacter;
        qsizetype fenceLength = 0;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QStringView trim = trimmed(m_lines[i]);
            const qsizetype fence = fenceRun(trim);
            if (fence >= 3 && (fenceLength == 0 || (fence >= fenceLength && trim[0] == fenceCharacter))) {
                fenceLength = fenceLength == 0 ? fence : 0;
                fenceCharacter = trim[0];
                continue;
            }
            if (fenceLength > 0)
                continue;
            if (auto definition = parseFootnoteDefinition(trim)) {
                // A note holds plain text: the definition's markup is read away.
                QString text;
                for (const InlineRun& run : scanInlineMarkdown(definition->second))
                    text += run.text;
                texts.insert(definition->first, text); // the last one holds
                m_footnoteLines.insert(i);
            }
        }
        m_out.setFootnotes(std::move(texts));
    }

    void quoteLine(qsizetype index)
    {
        const QStringView line = m_lines[index];
        qsizetype p = 0;
        while (p < line.size() && line[p] == u' ')
            ++p;
        int level = 0;
        while (p < line.size()) {
            if (line[p] == u'>')
                ++level;
            else if (!(line[p] == u' ' && level > 0))
                break;
            ++p;
        }
        level = std::max(level, 1);
        // The content follows the leading run of ">" and spaces.
        qsizetype contentStart = 0;
        while (contentStart < line.size() && (line[contentStart] == u'>' || line[contentStart] == u' '))
            ++contentStart;
        const QStringView content = trimmed(line.mid(contentStart));

        if (m_quotePending && level != m_quoteLevel) {
            emitQuote(m_quoteLevel);
            m_quoteText.clear();
        }
        if (!m_quoteText.isEmpty()) {
            m_quoteText += u' ';
            m_quoteText += content;
        } else {
            bool matched = false;
            // Every marker starts with "[!", which upper-casing leaves alone.
            const QString upper =
                content.startsWith(QLatin1String("[!")) ? content.toString().toUpper() : QString();
            for (const CalloutMarker& marker : calloutMarkers) {
                if (upper.startsWith(marker.marker)) {
                    m_calloutKind = QString::fromLatin1(marker.kind);
                    m_quoteText = trimmed(content.mid(marker.marker.size())).toString();
                    matched = true;
                    break;
                }
            }
            if (!matched)
                m_quoteText = content.toString();
        }

        if (index + 1 < m_lines.size() && isQuoteLine(m_lines[index + 1])) {
            m_quotePending = true;
            m_quoteLevel = level;
            return;
        }
        emitQuote(level);
        m_quoteText.clear();
        m_calloutKind.reset();
        m_quoteLevel = 1;
        m_quotePending = false;
    }

    void emitQuote(int level)
    {
        if (m_calloutKind)
            m_out.callout(m_quoteText, *m_calloutKind);
        else
            m_out.blockquote(m_quoteText, level);
    }

    const QList<QStringView>& m_lines;
    MarkdownBlockBuilder m_out;

    QString m_codeText;
    std::optional<QString> m_codeLanguage;
    bool m_inCode = false;
    qsizetype m_fenceLength = 0;
    QChar m_fenceCharacter;
    QString m_quoteText;
    int m_quoteLevel = 1;
    std::optional<QString> m_calloutKind;
    bool m_quotePending = false;
    struct Counter
    {
        int number = 0;
        ParagraphStyle::ListType type = ParagraphStyle::ListType::numbered;
    };
    std::map<int, Counter> m_counters; // the last number shown by level
    // The column where the content of each open list item starts, by level.
    std::vector<int> m_itemColumns;

    // A lettered or roman item goes on with the list of its kind at its
    // level, or starts one at its first label; any other label is text.
    std::optional<OrderedItem> labelledItem(QStringView line, int level) const
    {
        const std::vector<OrderedItem> readings = parseLabelledListItem(line);
        const auto counter = m_counters.find(level);
        for (const OrderedItem& reading : readings) {
            if (counter != m_counters.end() && counter->second.type == reading.type &&
                counter->second.number + 1 == reading.number)
                return reading;
        }
        // "i." opens a roman list, "a." a lettered one.
        for (const OrderedItem& reading : readings) {
            if (reading.number == 1)
                return reading;
        }
        return std::nullopt;
    }
    QSet<qsizetype> m_footnoteLines;
    // The line to read next, and whether the last block read was a heading
    // or body paragraph.
    qsizetype m_next = 0;
    bool m_lastBlockIsPlain = false;
};

// CRLF and lone CR files read exactly like their LF twins.
QString withLineFeeds(const QString& markdown)
{
    QString text = markdown;
    if (text.contains(u'\r')) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
    }
    return text;
}

} // namespace

std::unique_ptr<QTextDocument> MarkdownImporter::parse(const QString& markdown, const QString& pictureFolder)
{
    auto document = std::make_unique<QTextDocument>();
    parse(markdown, *document, pictureFolder);
    return document;
}

void MarkdownImporter::parse(const QString& markdown, QTextDocument& document, const QString& pictureFolder)
{
    const QString text = withLineFeeds(markdown);

    // Inside one edit block the cursors skip their per-insert layout work,
    // which would otherwise make a paragraph of many runs quadratic.
    const TextFill fill(document);
    // The lines are views into `text`, which outlives the parse.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    BlockParser(lines, document, pictureFolder).run();
}

} // namespace tarno

namespace tarno {

struct MarkdownPartReader::Reader
{
    Reader(const QString& markdown, const QString& pictureFolder)
        : text(withLineFeeds(markdown)), lines(QStringView(text).split(u'\n')),
          first(std::make_unique<QTextDocument>()), parser(lines, *first, pictureFolder)
    {
        parser.start();
    }

    // Where a line starts in the text.
    qsizetype offsetOf(qsizetype line) const
    {
        return line < lines.size() ? qsizetype(lines[line].data() - text.constData()) : text.size();
    }

    const QString text;
    // Views into `text`, which outlives them.
    const QList<QStringView> lines;
    // The first part's document, until the first part is taken.
    std::unique_ptr<QTextDocument> first;
    BlockParser parser;
};

MarkdownPartReader::MarkdownPartReader(const QString& markdown, const QString& pictureFolder)
    : m_reader(std::make_unique<Reader>(markdown, pictureFolder))
{
}

MarkdownPartReader::~MarkdownPartReader() = default;

bool MarkdownPartReader::atEnd() const
{
    return !m_reader->first && m_reader->parser.atEnd();
}

std::unique_ptr<QTextDocument> MarkdownPartReader::nextPart(qsizetype characters)
{
    if (atEnd())
        return nullptr;
    std::unique_ptr<QTextDocument> part = std::move(m_reader->first);
    if (!part) {
        part = std::make_unique<QTextDocument>();
        m_reader->parser.setDocument(*part);
    }
    // The line where `characters` more of the text have been read.
    BlockParser& parser = m_reader->parser;
    const qsizetype target = m_reader->offsetOf(parser.nextLine()) + std::max<qsizetype>(characters, 1);
    const auto& lines = m_reader->lines;
    const auto end = std::lower_bound(lines.begin() + parser.nextLine(), lines.end(), target,
                                      [this](QStringView line, qsizetype offset) {
                                          return line.data() - m_reader->text.constData() < offset;
                                      });
    const TextFill fill(*part);
    parser.parseUntil(qsizetype(end - lines.begin()));
    return part;
}

} // namespace tarno
