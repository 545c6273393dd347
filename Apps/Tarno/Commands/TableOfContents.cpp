#include "Commands/TableOfContents.h"

#include "Commands/CommandFonts.h"
#include "Commands/CommandScope.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PagedLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>
#include <optional>

namespace tarno::RichTextCommands {

namespace {

constexpr qreal entrySize = 11;
constexpr qreal titleSize = 14;
constexpr qreal spacerSize = 4;
constexpr qreal indentPerLevel = 24;
// The text width of a text that is not laid out on pages.
constexpr qreal fallbackWidth = 468;
// A leader never shrinks below this many dots; the line wraps instead.
constexpr int minimumDots = 2;

const QString tableTitle = QStringLiteral("Table of Contents");

QColor leaderColor()
{
    return QColor(0x99, 0x99, 0x99);
}

QTextCharFormat marked(QTextCharFormat format)
{
    setValue(format, TextKeys::tocBlock, true);
    return format;
}

QTextCharFormat fontFormat(bool bold, qreal size)
{
    QTextCharFormat format;
    setFont(format, withBold(systemFont(size), bold));
    return format;
}

int headingLevel(const QTextCharFormat& format)
{
    if (const auto name = stringValue(format, TextKeys::paragraphStyleName)) {
        if (*name == u"Title" || *name == u"Heading 1") {
            return 1;
        }
        for (int level = 2; level <= 4; ++level) {
            if (*name == QStringLiteral("Heading %1").arg(level)) {
                return level;
            }
        }
    }
    const std::optional<QFont> font = fontOf(format);
    if (!font || !isBold(*font)) {
        return 0;
    }
    const qreal size = font->pointSizeF();
    return size >= 20 ? 1 : size >= 16 ? 2 : size >= 14 ? 3 : 0;
}

bool isBreakCharacter(QChar character)
{
    return character == QChar(0x0C) || character == QChar(0x1D);
}

// A contiguous run of marked characters: one table.
struct MarkedRun
{
    int from = 0;
    int to = 0;
};

std::vector<MarkedRun> markedRuns(const QTextDocument& text)
{
    std::vector<MarkedRun> runs;
    auto mark = [&](int from, int to) {
        if (!runs.empty() && runs.back().to == from) {
            runs.back().to = to;
        } else {
            runs.push_back({from, to});
        }
    };
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        // The paragraph break that starts a block carries the block's char
        // format; it belongs to the table when that is marked.
        if (block.position() > 0 && boolValue(block.charFormat(), TextKeys::tocBlock)) {
            mark(block.position() - 1, block.position());
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (boolValue(fragment.charFormat(), TextKeys::tocBlock)) {
                mark(fragment.position(), fragment.position() + fragment.length());
            }
        }
    }
    return runs;
}

// A table to write, and then to number once it is laid out: its headings,
// the pages its lines give, and cursors at the headings and at its lines,
// which follow the edits around them.
struct WrittenTable
{
    std::vector<TableOfContentsHeading> headings;
    std::vector<int> pages;
    std::vector<QTextCursor> headingsAt;
    std::vector<QTextCursor> linesAt;
};

// Made before the first change: a cursor at a heading moves on past the
// text inserted at its place, as the heading does.
WrittenTable tableOf(QTextDocument* text, std::vector<TableOfContentsHeading> headings,
                     std::vector<int> pages)
{
    WrittenTable table{std::move(headings), std::move(pages), {}, {}};
    for (const TableOfContentsHeading& heading : table.headings) {
        QTextCursor cursor(text);
        cursor.setPosition(heading.position);
        table.headingsAt.push_back(cursor);
    }
    return table;
}

// How many times the numbers are set again at most: a table that pushes
// headings onto later pages lists them one page later, which rarely
// changes its own length, and never for long.
constexpr int maxNumberingPasses = 4;

// What the table is measured and numbered with.
class TableBuilder
{
public:
    explicit TableBuilder(QTextDocument* text)
        : m_layout(qobject_cast<PagedLayout*>(text->documentLayout())), m_device(4, 4, QImage::Format_RGB32)
    {
        // Measured as the pages lay out: on a 72-dpi device.
        m_device.setDotsPerMeterX(2835);
        m_device.setDotsPerMeterY(2835);
        m_width = m_layout ? m_layout->geometry().contentWidth() : fallbackWidth;
    }

    // The headings' pages must be looked up before the first change: inside
    // the one edit the layout does not follow until it ends, so positions
    // after a removed table would land on the wrong lines.
    std::vector<int> pagesOf(const std::vector<TableOfContentsHeading>& headings) const
    {
        std::vector<int> pages;
        pages.reserve(headings.size());
        for (const TableOfContentsHeading& heading : headings) {
            pages.push_back(m_layout ? m_layout->pageOfPosition(heading.position) + 1 : 1);
        }
        return pages;
    }

    // Writes the table at the edit cursor; the text after it goes to a
    // paragraph of format `following` that types in `after`.
    void write(QTextCursor& edit, WrittenTable& table, const QTextBlockFormat& following,
               const QTextCharFormat& after) const
    {
        std::vector<int> lines;
        const QTextCharFormat title = marked(fontFormat(true, titleSize));
        // The title starts a line of its own.
        if (edit.atBlockStart()) {
            edit.setBlockFormat(QTextBlockFormat());
        } else {
            edit.insertBlock(QTextBlockFormat(), title);
        }
        edit.insertText(tableTitle, title);
        edit.insertBlock(QTextBlockFormat(), marked(fontFormat(false, spacerSize)));
        for (std::size_t k = 0; k < table.headings.size(); ++k) {
            const TableOfContentsHeading& heading = table.headings[k];
            const QTextCharFormat entry = entryFormat(heading);
            QTextBlockFormat paragraph;
            paragraph.setLeftMargin((heading.level - 1) * indentPerLevel);
            edit.insertBlock(paragraph, entry);
            lines.push_back(edit.position());
            edit.insertText(heading.title, entry);
            writeNumber(edit, heading, table.pages[k]);
        }
        // The last line's end and the empty line after the table belong to
        // it; the paragraph after takes its own format back and types
        // unmarked.
        edit.insertBlock(QTextBlockFormat(), marked(after));
        QTextCharFormat plain = after;
        clearValue(plain, TextKeys::tocBlock);
        edit.insertBlock(following, plain);
        // Made now that nothing more goes in at their places.
        for (const int line : lines) {
            QTextCursor cursor(edit.document());
            cursor.setPosition(line);
            table.linesAt.push_back(cursor);
        }
    }

    // Sets each table's numbers to the pages its headings stand on now,
    // with the tables in place, until they hold: a table that grows by a
    // line may push a heading a page on.
    void renumber(CommandScope& scope, std::vector<WrittenTable>& tables) const
    {
        if (!m_layout) {
            return;
        }
        for (int pass = 0; pass < maxNumberingPasses; ++pass) {
            scope.settle();
            std::vector<std::pair<WrittenTable*, std::size_t>> moved;
            for (WrittenTable& table : tables) {
                for (std::size_t k = 0; k < table.headings.size(); ++k) {
                    const int page = m_layout->pageOfPosition(table.headingsAt[k].position()) + 1;
                    if (page != table.pages[k]) {
                        table.pages[k] = page;
                        moved.emplace_back(&table, k);
                    }
                }
            }
            if (moved.empty()) {
                break;
            }
            QTextCursor& edit = scope.edit();
            for (const auto& [table, k] : moved) {
                const QTextBlock line = scope.document()->findBlock(table->linesAt[k].position());
                edit.setPosition(line.position() + int(table->headings[k].title.size()));
                edit.setPosition(line.position() + line.length() - 1, QTextCursor::KeepAnchor);
                writeNumber(edit, table->headings[k], table->pages[k]);
            }
        }
    }

private:
    QTextCharFormat entryFormat(const TableOfContentsHeading& heading) const
    {
        return marked(fontFormat(heading.level == 1, entrySize));
    }

    // The dot leader and the page number after a heading's title, at the
    // edit cursor (in place of what it selects).
    void writeNumber(QTextCursor& edit, const TableOfContentsHeading& heading, int pageNumber) const
    {
        const QTextCharFormat small = marked(fontFormat(false, entrySize));
        QTextCharFormat leader = small;
        leader.setForeground(leaderColor());
        const QFontMetricsF smallMetrics(fontOf(small).value_or(QFont()), &m_device);
        const QFontMetricsF titleMetrics(fontOf(entryFormat(heading)).value_or(QFont()), &m_device);
        const qreal dot = smallMetrics.horizontalAdvance(QLatin1Char('.'));
        const qreal space = smallMetrics.horizontalAdvance(QLatin1Char(' '));
        const qreal indent = (heading.level - 1) * indentPerLevel;
        const QString page = QString::number(pageNumber);
        const qreal titleWidth = titleMetrics.horizontalAdvance(heading.title);
        const qreal numberWidth = smallMetrics.horizontalAdvance(QLatin1Char(' ') + page);
        const int dots = std::max(
            minimumDots, int(std::floor((m_width - (indent + titleWidth) - numberWidth - 2 * space) / dot)));
        edit.insertText(QLatin1Char(' ') + QString(dots, QLatin1Char('.')) + QLatin1Char(' '), leader);
        edit.insertText(page, small);
    }

    PagedLayout* m_layout;
    QImage m_device;
    qreal m_width = fallbackWidth;
};

std::vector<TableOfContentsHeading> headingsAfter(const QTextDocument& text, int position, bool skipTables)
{
    std::vector<TableOfContentsHeading> headings = tableOfContentsHeadings(text, position);
    if (skipTables) {
        std::erase_if(headings, [&](const TableOfContentsHeading& heading) {
            return boolValue(firstCharacterFormat(text.findBlock(heading.position)), TextKeys::tocBlock);
        });
    }
    return headings;
}

void placeCaret(const CommandTarget& target, int position)
{
    QTextCursor caret = target.textCursor();
    caret.setPosition(position);
    target.setTextCursor(caret);
}

QTextCharFormat unmarkedTyping(const CommandScope& scope)
{
    QTextCharFormat format = scope.typingFormat();
    clearValue(format, TextKeys::tocBlock);
    return format;
}

// Writes a new table at the caret from the headings after it; nothing
// happens, and no undo step is made, when there are none.
void insertAtCaret(CommandScope& scope, const CommandTarget& target, bool skipTables)
{
    const int position = scope.selection().position();
    // A caret in the empty last paragraph has no headings after it: the
    // table made there is the whole document's, as at the end of a book.
    const QTextBlock caretParagraph = scope.document()->findBlock(position);
    const bool atEmptyEnd = !caretParagraph.next().isValid() && caretParagraph.length() <= 1;
    const auto headings = headingsAfter(*scope.document(), atEmptyEnd ? 0 : position, skipTables);
    if (headings.empty()) {
        scope.cancel();
        return;
    }
    const TableBuilder builder(scope.document());
    std::vector<WrittenTable> tables{tableOf(scope.document(), headings, builder.pagesOf(headings))};
    QTextCursor& edit = scope.edit();
    edit.setPosition(position);
    builder.write(edit, tables.front(), edit.blockFormat(), unmarkedTyping(scope));
    placeCaret(target, edit.position());
    builder.renumber(scope, tables);
}

} // namespace

namespace {

// The heading that the block's characters [from, to) begin with, if any.
std::optional<TableOfContentsHeading> headingIn(const QTextBlock& block, int from, int to, int textLength)
{
    const QString paragraph = block.text();
    int offset = from;
    while (offset < to && (paragraph[offset].isSpace() || isBreakCharacter(paragraph[offset])))
        ++offset;
    int end = offset;
    while (end < to && !isBreakCharacter(paragraph[end]))
        ++end;
    const QString title = paragraph.mid(offset, end - offset).trimmed();
    const int start = block.position() + offset;
    if (title.isEmpty() || start >= textLength) {
        return std::nullopt;
    }
    QTextCursor at(block);
    at.setPosition(start);
    at.setPosition(start + 1, QTextCursor::KeepAnchor);
    if (const int level = headingLevel(at.charFormat())) {
        return TableOfContentsHeading{title, level, start};
    }
    return std::nullopt;
}

} // namespace

std::vector<TableOfContentsHeading> tableOfContentsHeadings(const QTextDocument& text, int position)
{
    std::vector<TableOfContentsHeading> headings;
    const int length = text.characterCount() - 1;
    if (position >= length) {
        return headings;
    }
    for (QTextBlock block = text.findBlock(std::max(0, position)); block.isValid(); block = block.next()) {
        // The caret's own paragraph counts from the caret. A heading is the
        // first words of its paragraph on a page: a page or section break
        // before them leaves the page it ends behind, a page break after
        // them takes the rest of the paragraph to the next page. A section
        // break ends its paragraph, as every save writes it: what follows
        // it is a paragraph of its own, a heading when it begins as one.
        const QString paragraph = block.text();
        int part = std::max(block.position(), position) - block.position();
        while (part <= paragraph.size()) {
            qsizetype partEnd = paragraph.indexOf(QChar(0x1D), part);
            if (partEnd < 0)
                partEnd = paragraph.size();
            if (const auto heading = headingIn(block, part, int(partEnd), length))
                headings.push_back(*heading);
            part = int(partEnd) + 1;
        }
    }
    return headings;
}

void insertTableOfContents(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    insertAtCaret(scope, target, false);
}

void updateTableOfContents(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::vector<MarkedRun> runs = markedRuns(*scope.document());
    if (runs.empty()) {
        insertAtCaret(scope, target, true);
        return;
    }
    // Everything is looked up before the first change: inside the one edit
    // the pages do not follow until it ends.
    const TableBuilder builder(scope.document());
    std::vector<WrittenTable> tables;
    for (const MarkedRun& run : runs) {
        auto headings = headingsAfter(*scope.document(), run.to, true);
        auto pages = builder.pagesOf(headings);
        tables.push_back(tableOf(scope.document(), std::move(headings), std::move(pages)));
    }
    QTextCursor& edit = scope.edit();
    // From the last table, so that the earlier ones stay where they are.
    for (std::size_t k = runs.size(); k-- > 0;) {
        const MarkedRun& run = runs[k];
        // The paragraph after the table: the run ends at its break.
        const QTextBlock next = scope.document()->findBlock(run.to + 1);
        const QTextBlockFormat following = next.blockFormat();
        QTextCharFormat plain = next.charFormat();
        clearValue(plain, TextKeys::tocBlock);
        edit.setPosition(run.from);
        edit.setPosition(run.to, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        if (tables[k].headings.empty()) {
            continue;
        }
        // The table ends with a paragraph break of its own: the one that was
        // left before the next paragraph goes.
        builder.write(edit, tables[k], following, plain);
        // Unless words were typed on the table's empty last line: they stay
        // on a line of their own.
        if (edit.atBlockEnd()) {
            edit.deleteChar();
        }
    }
    placeCaret(target, runs.front().from);
    builder.renumber(scope, tables);
}

} // namespace tarno::RichTextCommands
