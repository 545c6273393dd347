#include "Document/MarkdownWriter.h"

#include "Document/Attachments.h"
#include "Document/ParagraphStyleCatalog.h"
#include "Document/TextAttributes.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tarno {

namespace {

constexpr char16_t ruleCharacter = 0x2500;
constexpr int minimumRuleLength = 20;

const char* const monospaceFragments[] = {"menlo",  "courier",     "consolas",  "monaco",         "sf mono",
                                          "sfmono", "source code", "fira code", "jetbrains mono", "iosevka",
                                          "hack",   "inconsolata", "monospace", "andale mono"};

bool isHorizontalBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimHorizontal(QStringView text)
{
    while (!text.isEmpty() && isHorizontalBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isHorizontalBlank(text.back()))
        text.chop(1);
    return text;
}

bool isMonoFont(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return std::any_of(families.begin(), families.end(), [](const QString& family) {
        const QString lower = family.toLower();
        return std::any_of(
            std::begin(monospaceFragments), std::end(monospaceFragments),
            [&lower](const char* fragment) { return lower.contains(QLatin1String(fragment)); });
    });
}

bool isBold(const QTextCharFormat& format)
{
    return format.fontWeight() >= QFont::DemiBold;
}

// One stretch of a paragraph with one format: adjacent fragments of equal
// formats are merged, so "**ab**" is not written as "**a****b**".
struct Run
{
    QString text;
    QTextCharFormat format;
};

std::vector<Run> runsOf(const QTextBlock& block)
{
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.text().isEmpty())
            continue;
        if (!runs.empty() && runs.back().format == fragment.charFormat())
            runs.back().text += fragment.text();
        else
            runs.push_back({fragment.text(), fragment.charFormat()});
    }
    return runs;
}

// Code spans carry a background; a paragraph of them is text, not a code block.
bool isAllMonospace(const std::vector<Run>& runs)
{
    return !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const Run& run) {
        return isMonoFont(run.format) && !run.format.hasProperty(QTextFormat::BackgroundBrush);
    });
}

enum class Escape
{
    text,
    tableCell,
    linkText
};

QString escapeMarkdown(QStringView text, Escape context)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
        case u'*':
        case u'_':
        case u'`':
        case u'[':
        case u'~':
            result += u'\\';
            break;
        case u'|':
            if (context == Escape::tableCell)
                result += u'\\';
            break;
        case u']':
            if (context == Escape::linkText)
                result += u'\\';
            break;
        default:
            break;
        }
        result += c;
    }
    return result;
}

// Escapes a character at the start of a line's text that would make the
// line another block when read back: "#", ">", "-", "+", "|", ": " and an
// ordered-list marker such as "3. " or "3) ".
QString escapeLineStart(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && isHorizontalBlank(text[first]))
        ++first;
    if (first >= text.size())
        return text;
    const QChar c = text[first];
    if (c == u'#' || c == u'>' || c == u'-' || c == u'+' || c == u'|' ||
        (c == u':' && first + 1 < text.size() && text[first + 1] == u' ')) {
        QString result = text;
        result.insert(first, u'\\');
        return result;
    }
    qsizetype marker = first;
    while (marker < text.size() && text[marker].isDigit() && text[marker].unicode() < 128)
        ++marker;
    if (marker > first && marker + 1 < text.size() && (text[marker] == u'.' || text[marker] == u')') &&
        text[marker + 1] == u' ') {
        QString result = text;
        result.insert(marker, u'\\');
        return result;
    }
    return text;
}

struct Footnote
{
    int id;
    QString text;
};

struct InlineOptions
{
    bool suppressBold = false;
    Escape escape = Escape::text;
    qsizetype skip = 0; // UTF-16 units cut off the paragraph's start
    bool suppressItalic = false;
};

// A named style's own bold or italic face is the style's, not emphasis: the
// reader gives it back from the style name.
InlineOptions styledOptions(const QString& styleName, bool suppressBold = false)
{
    InlineOptions options;
    options.suppressBold = suppressBold;
    if (const ParagraphStyleDef* def = paragraphStyleNamed(styleName)) {
        options.suppressBold = options.suppressBold || def->isBold;
        options.suppressItalic = def->isItalic;
    }
    return options;
}

class InlineWriter
{
public:
    explicit InlineWriter(std::vector<Footnote>& footnotes) : m_footnotes(footnotes) {}

    QString write(const std::vector<Run>& allRuns, const InlineOptions& options)
    {
        std::vector<Run> runs = cut(allRuns, options.skip);
        const bool onlyObject =
            runs.size() == 1 && runs.front().text == QString(QChar::ObjectReplacementCharacter);
        QString out;
        bool atStart = true;
        for (const Run& run : runs) {
            const QTextCharFormat& f = run.format;
            if (const auto id = intValue(f, TextKeys::footnoteId)) {
                out += QStringLiteral("[^%1]").arg(*id);
                noteFootnote(*id, stringValue(f, TextKeys::footnoteText).value_or(QString()));
                atStart = false;
                continue;
            }
            if (f.objectType() != QTextFormat::NoObject ||
                run.text.contains(QChar::ObjectReplacementCharacter)) {
                for (const QChar c : run.text) {
                    if (c != QChar::ObjectReplacementCharacter)
                        continue;
                    if (isHorizontalRule(f))
                        continue;
                    if (const auto latex = stringValue(f, TextKeys::mathLatex))
                        out += onlyObject ? QStringLiteral("$$%1$$").arg(*latex)
                                          : QStringLiteral("$%1$").arg(*latex);
                    else
                        out += QStringLiteral("![image]()");
                }
                atStart = false;
                continue;
            }
            const bool bold = isBold(f) && !options.suppressBold;
            const bool italic = f.fontItalic() && !options.suppressItalic;
            const bool strike = f.fontStrikeOut();
            const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
            if (isMonoFont(f)) {
                out += u'`' + run.text + u'`';
                atStart = false;
                continue;
            }
            QString t = escapeMarkdown(run.text, link ? Escape::linkText : options.escape);
            const bool wrapped = strike || bold || italic || link;
            if (atStart && !wrapped)
                t = escapeLineStart(t);
            if (strike)
                t = QStringLiteral("~~") + t + QStringLiteral("~~");
            if (bold && italic)
                t = QStringLiteral("***") + t + QStringLiteral("***");
            else if (bold)
                t = QStringLiteral("**") + t + QStringLiteral("**");
            else if (italic)
                t = u'*' + t + u'*';
            if (link)
                t = u'[' + t + QStringLiteral("](") + f.anchorHref() + u')';
            out += t;
            atStart = false;
        }
        return out;
    }

private:
    static std::vector<Run> cut(const std::vector<Run>& runs, qsizetype skip)
    {
        std::vector<Run> result;
        for (const Run& run : runs) {
            if (skip >= run.text.size()) {
                skip -= run.text.size();
                continue;
            }
            result.push_back({run.text.mid(skip), run.format});
            skip = 0;
        }
        return result;
    }

    void noteFootnote(int id, const QString& text)
    {
        const bool known = std::any_of(m_footnotes.begin(), m_footnotes.end(),
                                       [id](const Footnote& f) { return f.id == id; });
        if (!known)
            m_footnotes.push_back({id, text});
    }

    std::vector<Footnote>& m_footnotes;
};

enum class BlockType
{
    heading,
    bullet,
    numbered,
    taskList,
    blockquote,
    callout,
    codeBlock,
    tableCell,
    term,
    definition,
    horizontalRule,
    body,
    empty
};

struct ParaInfo
{
    BlockType type = BlockType::empty;
    QString text;
    int level = 0;
    std::optional<QString> language;
    const QTextTable* table = nullptr;
    int row = 0;
    int column = 0;
    int shownNumber = 0;   // the number in a numbered item's visible marker, 0 when none
    bool codeLike = false; // an empty paragraph that may stand inside a code fence
};

std::optional<int> parseDecimal(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The visible list marker's length, spaces after it included.
qsizetype listPrefixLength(const QString& text, int* shownNumber)
{
    if (text.isEmpty())
        return 0;
    const auto skipSpaces = [&text](qsizetype from) {
        while (from < text.size() && text[from] == u' ')
            ++from;
        return from;
    };
    const char16_t first = text[0].unicode();
    if (first == 0x2610 || first == 0x2611 || first == 0x2022 || first == 0x25E6 || first == 0x25AA)
        return skipSpaces(1);
    const qsizetype dot = text.indexOf(u'.');
    if (dot > 0) {
        if (const auto number = parseDecimal(QStringView(text).left(dot))) {
            if (shownNumber)
                *shownNumber = *number;
            return skipSpaces(dot + 1);
        }
    }
    return 0;
}

qsizetype quotePrefixLength(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && (text[n].unicode() == 0x2503 || text[n].unicode() == 0x2502))
        ++n;
    while (n < text.size() && text[n] == u' ')
        ++n;
    return n;
}

class Classifier
{
public:
    explicit Classifier(std::vector<Footnote>& footnotes) : m_inline(footnotes) {}

    ParaInfo classify(const QTextBlock& block)
    {
        const QString text = block.text();
        const QTextCharFormat first = firstCharacterFormat(block);
        const std::vector<Run> runs = runsOf(block);
        ParaInfo info;

        // A cell is a cell even when empty, or an empty cell would end its table.
        if (QTextTable* table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            info.type = BlockType::tableCell;
            info.table = table;
            info.row = cell.row();
            info.column = cell.column();
            info.text = m_inline.write(runs, {info.row == 0, Escape::tableCell, 0});
            return info;
        }
        if (text.isEmpty()) {
            info.codeLike = stringValue(first, TextKeys::tarnoCodeLanguage).has_value() || isMonoFont(first);
            return info;
        }

        const QStringView trimmedText = trimHorizontal(text);
        const bool allRule = std::all_of(trimmedText.begin(), trimmedText.end(),
                                         [](QChar c) { return c.unicode() == ruleCharacter; });
        if (paragraphString(block, TextKeys::tarnoBottomBorder) && allRule) {
            info.type = BlockType::horizontalRule;
            return info;
        }
        if (trimmedText.size() >= minimumRuleLength && allRule) {
            info.type = BlockType::horizontalRule;
            return info;
        }
        if (isOnlyRuleAttachments(runs)) {
            info.type = BlockType::horizontalRule;
            return info;
        }

        if (const auto listType = paragraphString(block, TextKeys::tarnoListType)) {
            const QStringList pieces = listType->split(u':', Qt::SkipEmptyParts);
            if (pieces.size() >= 2) {
                if (const auto level = parseDecimal(pieces[1])) {
                    info.level = *level;
                    const QString& kind = pieces[0];
                    const qsizetype prefix = listPrefixLength(text, &info.shownNumber);
                    QString item = prefixed(text, runs, prefix, {});
                    const QString indent(2 * std::max(0, info.level), u' ');
                    if (kind == QLatin1String("task")) {
                        const bool checked =
                            paragraphString(block, TextKeys::tarnoTaskListState) == QLatin1String("checked");
                        if (checked)
                            item.remove(QLatin1String("~~"));
                        info.type = BlockType::taskList;
                        info.text =
                            indent + (checked ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + item;
                    } else if (kind == QLatin1String("bullet")) {
                        info.type = BlockType::bullet;
                        info.text = indent + QStringLiteral("- ") + item;
                    } else {
                        info.type = BlockType::numbered;
                        info.text = indent + QStringLiteral("1. ") + item;
                    }
                    return info;
                }
            }
        }

        const QString styleName = stringValue(first, TextKeys::paragraphStyleName).value_or(QString());
        if (styleName.startsWith(QLatin1String("Callout:"))) {
            info.type = BlockType::callout;
            info.text = QStringLiteral("> [!") + calloutWord(styleName) + QStringLiteral("] ") +
                        m_inline.write(runs, styledOptions(styleName));
            return info;
        }
        if (styleName == QLatin1String("Term")) {
            info.type = BlockType::term;
            info.text = m_inline.write(runs, styledOptions(styleName));
            return info;
        }
        if (styleName == QLatin1String("Definition")) {
            info.type = BlockType::definition;
            info.text = QStringLiteral(": ") + m_inline.write(runs, styledOptions(styleName));
            return info;
        }
        if (paragraphString(block, TextKeys::tarnoLeftBorder) || styleName == QLatin1String("Quote")) {
            info.type = BlockType::blockquote;
            info.level = paragraphInt(block, TextKeys::tarnoBlockquoteLevel).value_or(1);
            info.text = QString(std::max(1, info.level), u'>') + u' ' +
                        prefixed(text, runs, quotePrefixLength(text), styledOptions(QStringLiteral("Quote")));
            return info;
        }
        if (const auto language = stringValue(first, TextKeys::tarnoCodeLanguage)) {
            info.type = BlockType::codeBlock;
            info.language = language;
            info.text = text;
            return info;
        }
        if (isAllMonospace(runs)) {
            info.type = BlockType::codeBlock;
            for (const Run& run : runs)
                if ((info.language = stringValue(run.format, TextKeys::tarnoCodeLanguage)))
                    break;
            info.text = text;
            return info;
        }
        int level = headingLevelForStyleName(styleName);
        if (level == 0 && isBold(first)) {
            const double size = first.fontPointSize();
            level = size >= 26 ? 1 : size >= 21 ? 2 : size >= 17 ? 3 : 0;
        }
        if (level > 0) {
            info.type = BlockType::heading;
            info.level = level;
            info.text = QString(level, u'#') + u' ' + m_inline.write(runs, styledOptions(styleName, true));
            return info;
        }
        info.type = BlockType::body;
        info.text = m_inline.write(runs, {});
        return info;
    }

private:
    static bool isOnlyRuleAttachments(const std::vector<Run>& runs)
    {
        bool any = false;
        for (const Run& run : runs) {
            if (isHorizontalRule(run.format)) {
                any = true;
                continue;
            }
            if (!trimHorizontal(run.text).isEmpty())
                return false;
        }
        return any;
    }

    static QString calloutWord(const QString& styleName)
    {
        if (styleName == QLatin1String("Callout: Warning"))
            return QStringLiteral("WARNING");
        if (styleName == QLatin1String("Callout: Success"))
            return QStringLiteral("TIP");
        if (styleName == QLatin1String("Callout: Danger"))
            return QStringLiteral("IMPORTANT");
        return QStringLiteral("NOTE");
    }

    // The text after a visible marker, keeping the formatting of the rest.
    QString prefixed(const QString& text, const std::vector<Run>& runs, qsizetype prefix,
                     InlineOptions options)
    {
        options.skip = prefix;
        if (prefix >= 0 && prefix < text.size())
            return m_inline.write(runs, options);
        return escapeMarkdown(QStringView(text).mid(std::min(prefix, text.size())), Escape::text);
    }

    InlineWriter m_inline;
};

struct TableCollector
{
    const QTextTable* table = nullptr;
    std::map<int, std::map<int, QString>> rows;
    int maxColumn = 0;
};

QStringList pipeTable(const TableCollector& collected)
{
    QStringList lines;
    if (collected.rows.empty())
        return lines;
    const int columns = collected.maxColumn + 1;
    std::vector<QStringList> grid;
    for (const auto& [row, cells] : collected.rows) {
        QStringList line;
        for (int c = 0; c < columns; ++c) {
            const auto found = cells.find(c);
            line.push_back(found == cells.end() ? QString() : found->second);
        }
        grid.push_back(line);
    }
    // Widths count characters (code points), not UTF-16 units.
    const auto width = [](const QString& s) { return int(s.toUcs4().size()); };
    std::vector<int> widths(std::size_t(columns), 3);
    for (const QStringList& line : grid)
        for (int c = 0; c < columns; ++c)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], width(line[c]));
    const auto render = [&](const QStringList& line) {
        QStringList padded;
        for (int c = 0; c < columns; ++c)
            padded.push_back(line[c] + QString(widths[std::size_t(c)] - width(line[c]), u' '));
        return QStringLiteral("| ") + padded.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    };
    lines.push_back(render(grid.front()));
    QStringList dashes;
    for (int c = 0; c < columns; ++c)
        dashes.push_back(QString(widths[std::size_t(c)], u'-'));
    lines.push_back(u'|' + dashes.join(u'|') + u'|');
    for (std::size_t r = 1; r < grid.size(); ++r)
        lines.push_back(render(grid[r]));
    return lines;
}

bool isListType(BlockType type)
{
    return type == BlockType::bullet || type == BlockType::numbered || type == BlockType::taskList;
}

class Assembler
{
public:
    QString assemble(const std::vector<ParaInfo>& paragraphs, const std::vector<Footnote>& footnotes)
    {
        for (const ParaInfo& p : paragraphs)
            add(p);
        closeFence();
        if (m_table.table)
            flushTable();
        if (!footnotes.empty()) {
            for (const Footnote& note : footnotes) {
                blankIfNeeded();
                QString text = note.text;
                text.replace(u'\n', u' ');
                m_lines.push_back(QStringLiteral("[^%1]: ").arg(note.id) +
                                  escapeMarkdown(text, Escape::text));
            }
        }
        return m_lines.join(u'\n') + u'\n';
    }

private:
    void blankIfNeeded()
    {
        if (!m_lines.isEmpty()) {
            m_lines.push_back(QString());
            m_counters.clear();
        }
    }

    void closeFence()
    {
        if (m_inCode) {
            m_lines.push_back(QStringLiteral("```"));
            m_inCode = false;
        }
    }

    void flushTable()
    {
        closeFence();
        blankIfNeeded();
        m_lines.append(pipeTable(m_table));
        m_table = TableCollector();
    }

    void add(const ParaInfo& p)
    {
        if (p.type == BlockType::tableCell) {
            if (m_table.table && m_table.table != p.table) {
                flushTable();
                m_previous = BlockType::body;
            }
            m_table.table = p.table;
            QString& cell = m_table.rows[p.row][p.column];
            // Every paragraph of a cell is kept, joined by a space.
            if (!cell.isEmpty() && !p.text.isEmpty())
                cell += u' ';
            cell += p.text;
            m_table.maxColumn = std::max(m_table.maxColumn, p.column);
            return;
        }
        if (m_table.table) {
            flushTable();
            m_previous = BlockType::body;
        }
        if (p.type == BlockType::codeBlock) {
            // A block in another language needs its own fence.
            if (m_inCode && p.language != m_fenceLanguage)
                closeFence();
            if (!m_inCode) {
                m_fenceLanguage = p.language;
                blankIfNeeded();
                m_lines.push_back(QStringLiteral("```") + p.language.value_or(QString()));
                m_inCode = true;
            }
            m_lines.push_back(p.text);
            m_previous = p.type;
            return;
        }
        // An empty code line keeps its place inside the fence.
        if (p.type == BlockType::empty && m_inCode && p.codeLike) {
            m_lines.push_back(QString());
            return;
        }
        closeFence();
        switch (p.type) {
        case BlockType::bullet:
        case BlockType::numbered:
        case BlockType::taskList:
            if (!isListType(m_previous))
                blankIfNeeded();
            if (p.type == BlockType::numbered) {
                // A list that restarts at 1 needs a blank line before it, or
                // the reader would go on counting.
                const int next = m_counters[p.level] + 1;
                if (p.shownNumber == 1 && next != 1)
                    blankIfNeeded();
                m_counters[p.level] = m_counters[p.level] + 1;
            } else {
                m_counters.clear();
            }
            m_lines.push_back(p.text);
            break;
        case BlockType::blockquote:
            // Two quotes of one level in a row would be read back as one.
            if (m_previous != BlockType::blockquote || p.level == m_previousQuoteLevel)
                blankIfNeeded();
            m_previousQuoteLevel = p.level;
            m_lines.push_back(p.text);
            break;
        case BlockType::definition:
            m_lines.push_back(p.text);
            break;
        case BlockType::horizontalRule:
            blankIfNeeded();
            m_lines.push_back(QStringLiteral("---"));
            break;
        case BlockType::empty:
            return;
        default:
            blankIfNeeded();
            m_lines.push_back(p.text);
            break;
        }
        if (p.type != BlockType::numbered && p.type != BlockType::definition &&
            p.type != BlockType::blockquote)
            m_counters.clear();
        m_previous = p.type;
    }

    QStringList m_lines;
    bool m_inCode = false;
    std::optional<QString> m_fenceLanguage;
    TableCollector m_table;
    BlockType m_previous = BlockType::empty;
    int m_previousQuoteLevel = 0;
    std::map<int, int> m_counters; // what a reader's numbering would be
};

} // namespace

QString MarkdownWriter::write(const QTextDocument& document)
{
    std::vector<Footnote> footnotes;
    Classifier classifier(footnotes);
    std::vector<ParaInfo> paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The document's last block, when empty, only closes the paragraph before it.
        if (!block.next().isValid() && block.length() <= 1 && block.blockNumber() > 0)
            break;
        paragraphs.push_back(classifier.classify(block));
    }
    return Assembler().assemble(paragraphs, footnotes);
}

QByteArray MarkdownWriter::writeToData(const QTextDocument& document)
{
    return write(document).toUtf8();
}

} // namespace tarno
