#include "Document/Markdown/MarkdownWriter.h"

#include "Document/Markdown/MarkdownWriterInternal.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarno {

// The block walk: paragraphs in document order, laid out as lines with the
// blank lines, code fences and pipe tables that keep them apart, and the
// footnotes after the text.

namespace {

using namespace markdownwriter;

// How far ahead the writer checks that its blank lines keep the reader's
// list numbering; bounded so that long runs of quotes stay linear.
constexpr std::size_t numberingLookahead = 64;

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
        m_paragraphs = &paragraphs;
        for (std::size_t i = 0; i < paragraphs.size(); ++i)
            add(i);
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
        if (!m_inCode)
            return;
        // The reader closes a fence only with a run at least as long as the
        // opener, so a fence longer than any code line's own leading run
        // keeps those lines inside.
        const QString fence(std::max<qsizetype>(3, m_longestCodeRun + 1), u'`');
        m_lines[m_fenceLine] = fence + m_fenceLanguage.value_or(QString());
        m_lines.push_back(fence);
        m_inCode = false;
    }

    void openFence(const std::optional<QString>& language, bool blank)
    {
        m_fenceLanguage = language;
        if (blank)
            blankIfNeeded();
        m_fenceLine = m_lines.size();
        m_lines.push_back(QString()); // the opening fence, once its length is known
        m_longestCodeRun = 0;
        m_fenceHasText = false;
        m_inCode = true;
    }

    void addCodeLine(const QString& line)
    {
        const QStringView trimmed = trimHorizontal(line);
        qsizetype run = 0;
        while (run < trimmed.size() && trimmed[run] == u'`')
            ++run;
        if (run >= 3)
            m_longestCodeRun = std::max(m_longestCodeRun, run);
        m_fenceHasText = m_fenceHasText || !line.isEmpty();
        m_lines.push_back(line);
    }

    void flushTable()
    {
        closeFence();
        blankIfNeeded();
        m_lines.append(pipeTable(m_table));
        m_table = TableCollector();
    }

    // Quotes, callouts, definitions and code neither clear nor advance the
    // reader's list numbering; only a blank line before them would clear it.
    static bool keepsNumbering(const ParaInfo& p)
    {
        return p.type == BlockType::blockquote || p.type == BlockType::callout ||
               p.type == BlockType::definition || p.type == BlockType::codeBlock || p.codeLike;
    }

    // Whether the reader shows every numbered item from `start` up to the
    // next block that clears its counters anyway with the number it has
    // now, given a blank line before `start` or none. Later blank lines
    // are only those a restart at 1 needs.
    bool numbersHold(std::size_t start, bool blank) const
    {
        std::map<int, int> counters = blank ? std::map<int, int>() : m_counters;
        const std::size_t end = std::min(m_paragraphs->size(), start + numberingLookahead);
        for (std::size_t i = start; i < end; ++i) {
            const ParaInfo& p = (*m_paragraphs)[i];
            if (p.type == BlockType::numbered) {
                const int next = counters[p.level] > 0 ? counters[p.level] + 1 : writtenNumber(p);
                if (p.shownNumber > 0 && p.shownNumber != next)
                    return false;
                counters[p.level] = next;
            } else if (!(p.type == BlockType::empty || keepsNumbering(p))) {
                return true;
            }
        }
        return true;
    }

    // A blank line where the numbering needs one, none where it must go
    // on, else the customary choice.
    bool blankFor(std::size_t index, bool customary) const
    {
        const bool counting = std::any_of(m_counters.begin(), m_counters.end(),
                                          [](const auto& counter) { return counter.second != 0; });
        if (!counting)
            return customary;
        const bool withBlank = numbersHold(index, true);
        const bool without = numbersHold(index, false);
        return withBlank != without ? withBlank : customary;
    }

    void add(std::size_t index)
    {
        const ParaInfo& p = (*m_paragraphs)[index];
        // Any other block stands at the margin, which ends every list.
        if (!isListType(p.type) && !(p.type == BlockType::empty && !p.codeLike))
            m_itemColumns.clear();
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
            // A block in another language needs its own fence; so does code
            // after a fence of empty lines only, which the reader drops.
            if (m_inCode && (p.language != m_fenceLanguage || !m_fenceHasText))
                closeFence();
            if (!m_inCode)
                openFence(p.language, blankFor(index, true));
            addCodeLine(p.text);
            m_previous = p.type;
            return;
        }
        // An empty code line keeps its place inside its fence; alone or in
        // another language, it is an empty fenced block of its own.
        if (p.type == BlockType::empty && p.codeLike) {
            if (m_inCode && m_fenceHasText && p.language == m_fenceLanguage) {
                addCodeLine(QString());
            } else {
                closeFence();
                openFence(p.language, blankFor(index, true));
            }
            m_previous = BlockType::codeBlock;
            return;
        }
        closeFence();
        switch (p.type) {
        case BlockType::bullet:
        case BlockType::numbered:
        case BlockType::taskList:
            if (p.type == BlockType::numbered) {
                // A list that restarts needs a blank line before it, or the
                // reader would go on counting.
                const int next = m_counters[p.level] > 0 ? m_counters[p.level] + 1 : writtenNumber(p);
                const bool customary = !isListType(m_previous);
                if (p.shownNumber > 0 && p.shownNumber != next)
                    blankIfNeeded();
                else if (blankFor(index, customary))
                    blankIfNeeded();
                m_counters[p.level] = m_counters[p.level] > 0 ? m_counters[p.level] + 1 : writtenNumber(p);
            } else {
                if (!isListType(m_previous))
                    blankIfNeeded();
                m_counters.clear();
            }
            m_lines.push_back(QString(nestedIndent(p), u' ') + p.text);
            break;
        case BlockType::blockquote:
            // Two quotes of one level in a row would be read back as one.
            if (m_previous == BlockType::blockquote
                    ? p.level == m_previousQuoteLevel
                    : m_previous == BlockType::callout || blankFor(index, true))
                blankIfNeeded();
            m_previousQuoteLevel = p.level;
            m_lines.push_back(p.text);
            break;
        case BlockType::definition:
            // Right under a body line it would make that line a term.
            if (m_previous == BlockType::body)
                blankIfNeeded();
            m_lines.push_back(p.text);
            break;
        case BlockType::horizontalRule:
            blankIfNeeded();
            m_lines.push_back(QStringLiteral("---"));
            break;
        case BlockType::callout:
            if (m_previous == BlockType::callout || m_previous == BlockType::blockquote ||
                blankFor(index, true))
                blankIfNeeded();
            m_lines.push_back(p.text);
            break;
        case BlockType::empty:
            return;
        default:
            blankIfNeeded();
            m_lines.push_back(p.text);
            break;
        }
        if (p.type != BlockType::numbered && p.type != BlockType::definition &&
            p.type != BlockType::blockquote && p.type != BlockType::callout)
            m_counters.clear();
        m_previous = p.type;
    }

    // A reader nests an item in the one before only when the item's marker
    // stands at or right of that item's content ("2. two" has its content
    // at the third column, so its items start there): the indent is the
    // content column of the item one level up. Levels the list skips
    // cannot be written; such an item nests one level deeper than the
    // items open.
    int nestedIndent(const ParaInfo& p)
    {
        const auto level = std::size_t(std::max(0, p.level));
        if (m_itemColumns.size() > level)
            m_itemColumns.resize(level);
        const int indent = m_itemColumns.empty() ? 0 : m_itemColumns.back();
        m_itemColumns.push_back(indent + p.contentOffset);
        return indent;
    }

    QStringList m_lines;
    bool m_inCode = false;
    qsizetype m_fenceLine = 0;
    qsizetype m_longestCodeRun = 0;
    bool m_fenceHasText = false;
    std::optional<QString> m_fenceLanguage;
    TableCollector m_table;
    BlockType m_previous = BlockType::empty;
    int m_previousQuoteLevel = 0;
    std::map<int, int> m_counters;  // what a reader's numbering would be
    std::vector<int> m_itemColumns; // where each open list item's content starts, by level
    const std::vector<ParaInfo>* m_paragraphs = nullptr;
};

// The table holding each block, for blocks taken in document order. A
// cursor asked for every block searches the frame tree and the text each
// time, which a long document felt; here the top-level frames' spans are
// taken once and only blocks at or inside one ask the cursor.
class TableFinder
{
public:
    explicit TableFinder(const QTextDocument& document)
    {
        for (const QTextFrame* frame : document.rootFrame()->childFrames())
            m_frames.push_back({frame->firstPosition() - 1, frame->lastPosition() + 1});
    }

    // Positions must not decrease from one call to the next.
    QTextTable* tableAt(const QTextBlock& block, int position)
    {
        while (m_next < m_frames.size() && m_frames[m_next].second < position)
            ++m_next;
        if (m_next == m_frames.size() || position < m_frames[m_next].first)
            return nullptr;
        return QTextCursor(block).currentTable();
    }

private:
    std::vector<std::pair<int, int>> m_frames; // first and last position, with the frame's marks
    std::size_t m_next = 0;
};

} // namespace

QString MarkdownWriter::write(const QTextDocument& document)
{
    return write(document, nullptr);
}

bool MarkdownWriter::isCodeRun(const QTextCharFormat& format)
{
    return isMonoFont(format);
}

QString MarkdownWriter::write(const QTextDocument& document, MarkdownPictureSink* pictures)
{
    std::vector<Footnote> footnotes;
    Classifier classifier(footnotes, pictures);
    TableFinder tables(document);
    std::vector<ParaInfo> paragraphs;
    // Blocks cover the text without gaps, so positions are counted along
    // rather than looked up for every block.
    int position = 0;
    for (QTextBlock block = document.begin(); block.isValid();
         position += block.length(), block = block.next()) {
        Q_ASSERT(position == block.position());
        ParaInfo info = classifier.classify(block, tables.tableAt(block, position), position);
        // The document's last block, when empty, only closes the paragraph
        // before it, unless it is an empty code block or callout of its own.
        if (!block.next().isValid() && block.length() <= 1 && block.blockNumber() > 0 &&
            info.type == BlockType::empty && !info.codeLike)
            break;
        paragraphs.push_back(std::move(info));
    }
    return Assembler().assemble(paragraphs, footnotes);
}

QByteArray MarkdownWriter::writeToData(const QTextDocument& document)
{
    return write(document).toUtf8();
}

} // namespace tarno
