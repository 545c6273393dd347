/*
 * Turns pasted HTML into one text document in two ways: stretches between tables go through Qt's
 * HTML reader, while tables are cut up by plain text searches and rebuilt cell by cell.
 * splitIntoSegments orders the pieces, parseTableLogged makes a grid of equally long rows from a
 * table piece, and buildTable writes that grid at a cursor that all pieces share, so the result
 * keeps the order of the paste. A piece that yields nothing is skipped without stopping the
 * others. The diagnostics run beside this path: one DebugLog starts the log afresh when it is made
 * and is then handed down through the conversion.
 */
#include "Document/Html/HTMLTableHelper.h"

#include "Document/Html/HTMLTableNesting.h"
#include "Document/Html/RestrictedResourceDocument.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tarno {

namespace {

// Bare names without a slash: writeDiagnostic opens them relative to the folder and derives the
// temporary name from them, here ".tarno_table_debug.log.tmp".
const char* const logFileName = "tarno_table_debug.log";
const char* const dumpFileName = "tarno_clipboard_dump.html";

// ---- diagnostics ----

class UniqueFd
{
public:
    // Takes ownership of the descriptor. A negative value, as a failed open returns it, may be
    // held too; callers test get() before use and the destructor then closes nothing.
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, and by the second time it could belong to another
    // open file.
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// One write may take fewer bytes than offered, so the loop goes on from where the last one ended:
// of 10 bytes with 4 taken, the next call offers 6 from offset 4. Empty input succeeds without a
// write.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A signal that interrupts the call before anything was written is no failure; the same
        // bytes are offered again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Writes (or appends) a file in the diagnostics folder without following a
// symbolic link at any step. Failures are ignored: diagnostics never stop a
// paste.
void writeDiagnostic(const char* name, const QByteArray& bytes, bool append)
{
    // The folder is looked up and checked again on each call, so one removed during a run is made
    // anew.
    const std::optional<std::filesystem::path> folder = HTMLTableHelper::diagnosticsFolder();
    if (!folder)
        return;
    // The files below are opened relative to this descriptor, so they stay in the folder opened
    // here even if its path is renamed or replaced meanwhile.
    const UniqueFd dir(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0)
        return;
    if (append) {
        // O_APPEND places each write at the current end of the file, which lets every log message
        // open and close the file by itself.
        const UniqueFd file(
            ::openat(dir.get(), name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() >= 0)
            writeAll(file.get(), bytes);
        return;
    }
    // Whole files are replaced atomically: a reader never sees half a file.
    const std::string temporary = std::string(".") + name + ".tmp";
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    // O_EXCL demands a file made by this call. The unlink before it clears a leftover from an
    // interrupted run, which would otherwise make every later attempt fail.
    const UniqueFd file(
        ::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return;
    // The rename comes only after all bytes were accepted; after a partial write the temporary is
    // dropped and the previous file keeps its content.
    if (writeAll(file.get(), bytes))
        ::renameat(dir.get(), temporary.c_str(), dir.get(), name);
    else
        ::unlinkat(dir.get(), temporary.c_str(), 0);
}

// Making one of these empties the log, so a conversion must use a single object and pass it on by
// reference; a second one made midway would wipe the lines written so far. The environment is
// asked once, in the constructor, and that answer holds for the object's life.
class DebugLog
{
public:
    DebugLog() : m_enabled(HTMLTableHelper::diagnosticsEnabled())
    {
        // With no bytes to write, the replace path of writeDiagnostic puts an empty file in place
        // of the old log.
        if (m_enabled)
            writeDiagnostic(logFileName, {}, false);
    }
    bool enabled() const { return m_enabled; }
    void operator()(const QString& message) const
    {
        if (m_enabled)
            writeDiagnostic(logFileName, (message + QLatin1Char('\n')).toUtf8(), true);
    }

private:
    bool m_enabled;
};

// ---- the element matcher ----

// Tag names are ASCII, so an ASCII-lowered copy of the text (same length,
// same positions) lets every search be a plain case-sensitive one.
QString asciiLower(const QString& text)
{
    // A full Unicode lowering can change the length of a text, which would shift every position
    // after it. Adding 32 touches only A to Z, for example "T" (84) to "t" (116), so positions
    // found in the copy can be used to cut the original.
    QString lower = text;
    for (QChar& c : lower) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    }
    return lower;
}

// What may follow a tag name. This keeps a search for "<th" from accepting "<thead>", where an "a"
// comes next.
bool isDelimiter(QChar c)
{
    return c == QLatin1Char('>') || c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
           c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('/');
}

// Finds occurrences of one needle at positions that only ever grow, keeping
// the last answer: a found position beyond the asked one, or "none left",
// is reused, so each needle's search walks the text once in all.
class ForwardSearch
{
public:
    // Keeps a reference to the lowered text, which must outlive the search. The needle has to be
    // lower case as well, since the comparison is exact.
    ForwardSearch(const QString& lower, QString needle, bool delimited)
        : m_text(lower), m_needle(std::move(needle)), m_delimited(delimited)
    {
    }

    // Returns the first match at or after `from`, or -1. Positions must not go back between calls,
    // because "none left" is final. If next(0) finds 50, next(20) returns 50 without searching,
    // and next(60) searches again from 60.
    qsizetype next(qsizetype from)
    {
        if (m_exhausted)
            return -1;
        // The second test matters for a position before the last search's start: a nearer match
        // could lie in the stretch that search did not cover.
        if (m_found >= from && from >= m_from)
            return m_found;
        m_from = from;
        qsizetype at = from;
        while (true) {
            at = m_text.indexOf(m_needle, at);
            if (at < 0) {
                m_exhausted = true;
                return -1;
            }
            const qsizetype after = at + m_needle.size();
            if (!m_delimited || (after < m_text.size() && isDelimiter(m_text.at(after))))
                break;
            at = after;
        }
        m_found = at;
        return at;
    }

private:
    const QString& m_text;
    QString m_needle;
    bool m_delimited;
    qsizetype m_from = 0;
    qsizetype m_found = -1;
    bool m_exhausted = false;
};

// Returns the outermost elements with any of the given tags, in document order. Elements inside a
// match stay part of its content and are not listed themselves: "<tr>a<tr>b</tr></tr>" gives one
// match, "a<tr>b</tr>". Tags must be lower case, and only the tag that opened the element counts
// towards its depth.
std::vector<HTMLTableHelper::TagMatch> extractMatchedBlocks(const QStringList& tags, const QString& html)
{
    std::vector<HTMLTableHelper::TagMatch> matches;
    const QString lower = asciiLower(html);
    const qsizetype end = lower.size();
    struct TagSearch
    {
        QString tag;
        ForwardSearch start;  // a start tag: "<tag" followed by a delimiter
        ForwardSearch opener; // any "<tag", for the nesting depth
        ForwardSearch closer; // "</tag"
    };
    std::vector<TagSearch> searches;
    searches.reserve(size_t(tags.size()));
    for (const QString& tag : tags) {
        searches.push_back({tag, ForwardSearch(lower, QLatin1Char('<') + tag, true),
                            ForwardSearch(lower, QLatin1Char('<') + tag, false),
                            ForwardSearch(lower, QLatin1String("</") + tag, false)});
    }
    qsizetype closingBracket = -1; // the last ">" found, reused like the tag searches
    auto nextBracket = [&](qsizetype from) {
        if (closingBracket >= from)
            return closingBracket;
        closingBracket = lower.indexOf(QLatin1Char('>'), from);
        return closingBracket;
    };

    qsizetype position = 0;
    while (position < end) {
        TagSearch* chosen = nullptr;
        qsizetype start = -1;
        // The nearest start among all tags wins, which keeps mixed cells in their written order:
        // in "<td>1</td><th>2</th>" the td at 0 is taken first, then the th at 10.
        for (TagSearch& search : searches) {
            const qsizetype at = search.start.next(position);
            if (at >= 0 && (start < 0 || at < start)) {
                start = at;
                chosen = &search;
            }
        }
        if (!chosen)
            break;
        const qsizetype bracket = nextBracket(start);
        if (bracket < 0)
            break;
        const qsizetype contentStart = bracket + 1;
        qsizetype scan = contentStart;
        int depth = 1;
        while (depth > 0) {
            // The text ended with the element still open: it is dropped, and the matches found
            // before it are kept.
            if (scan >= end)
                return matches;
            const qsizetype open = chosen->opener.next(scan);
            const qsizetype close = chosen->closer.next(scan);
            if (close < 0)
                break; // an unclosed element yields nothing; go on from here
            // An opening tag before the next closing one nests deeper, so one more closing tag is
            // needed before the element ends.
            if (open >= 0 && open < close) {
                // The position just after the name: for "<td" at 10 it is 10 + 1 + 2 = 13. The
                // opener search also stops at longer names, so the depth grows only if a delimiter
                // stands here; either way the scan moves past the name.
                const qsizetype afterName = open + 1 + chosen->tag.size();
                if (afterName < end && isDelimiter(lower.at(afterName)))
                    ++depth;
                scan = afterName;
                continue;
            }
            --depth;
            // Cut from the original text, not the lowered copy, so the content keeps its letter
            // case.
            if (depth == 0)
                matches.push_back({chosen->tag, html.mid(contentStart, close - contentStart)});
            const qsizetype afterClose = nextBracket(close);
            // Continues after the closing tag's ">", or, if there is none, just after its name, so
            // that the scan still advances.
            scan = afterClose >= 0 ? afterClose + 1 : close + 2 + chosen->tag.size();
        }
        // The next search starts behind what was consumed. After an unclosed element that is
        // behind its last counted tag, so elements further inside it can still be found.
        position = std::max(scan, position + 1);
    }
    return matches;
}

QStringList extractBlocks(const QString& tag, const QString& html)
{
    QStringList blocks;
    for (HTMLTableHelper::TagMatch& match : extractMatchedBlocks({tag}, html))
        blocks.append(std::move(match.content));
    return blocks;
}

// Searching for both tags in one pass keeps header and data cells in their column order. A row
// without cells gives an empty list.
std::vector<HTMLTableHelper::CellData> extractCells(const QString& row)
{
    std::vector<HTMLTableHelper::CellData> cells;
    for (const HTMLTableHelper::TagMatch& match :
         extractMatchedBlocks({QStringLiteral("th"), QStringLiteral("td")}, row)) {
        cells.push_back(
            {HTMLTableHelper::stripHTML(match.content).trimmed(), match.tag == QLatin1String("th")});
    }
    return cells;
}

// For the log only: a header cell "Name" becomes "H[Name]", a data cell starts with "D[", and
// longer texts are cut to 40 characters.
QString cellSummary(const HTMLTableHelper::CellData& cell)
{
    return (cell.isHeader ? QStringLiteral("H[") : QStringLiteral("D[")) + cell.text.left(40) +
           QLatin1Char(']');
}

// ---- building ----

const QColor headerBackground = QColor::fromRgbF(0.96f, 0.96f, 0.96f);

// Needs at least one row and one column, and all rows as long as the first, since cells are
// indexed without a check; parseTableLogged ensures this. Leaves the cursor at the end of the
// document, ready for the next piece.
void buildTable(QTextCursor& cursor, const HTMLTableHelper::ParsedTable& table, const QFont& font)
{
    const int columns = int(table.front().size());
    const int rows = int(table.size());
    QTextTable* textTable = cursor.insertTable(rows, columns);

    QTextCharFormat regular;
    regular.setFont(font);
    QTextCharFormat bold = regular;
    bold.setFontWeight(QFont::Bold);

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const HTMLTableHelper::CellData& data = table[size_t(r)][size_t(c)];
            QString text = data.text;
            // insertText starts a new block at each line feed, so a break becomes a space and the
            // cell stays one paragraph: "a\nb" is written as "a b".
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Without a character there would be no text to carry the font in an empty cell.
            if (text.isEmpty())
                text = QStringLiteral(" ");
            // The cell's own format lives on the marker before its first
            // block, so it is set after the text and never through the
            // block's char format.
            QTextCursor cellCursor = textTable->cellAt(r, c).firstCursorPosition();
            cellCursor.insertText(text, data.isHeader ? bold : regular);
        }
    }
    HTMLTableHelper::applyPastedTableLook(*textTable);
    // Starts at 1 because the shared look has already shaded the first row. This adds the shading
    // to header cells further down, such as row titles in the first column.
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!table[size_t(r)][size_t(c)].isHeader)
                continue;
            QTextTableCell cell = textTable->cellAt(r, c);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(headerBackground);
            cell.setFormat(cellFormat);
        }
    }
    // The text after the table starts outside it, in the default font.
    cursor.movePosition(QTextCursor::End);
    cursor.setBlockCharFormat(regular);
    cursor.setCharFormat(regular);
}

} // namespace

// Formats are read as copies, changed and set back, so properties not named here keep their
// values.
void HTMLTableHelper::applyPastedTableLook(QTextTable& table)
{
    const QColor border = QColor::fromRgbF(0.78f, 0.78f, 0.78f);
    const int columns = table.columns();
    QTextTableFormat format = table.format();
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setBorderCollapse(true);
    format.setBorder(0.5);
    format.setBorderBrush(border);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellSpacing(0);
    format.setCellPadding(6);
    // Guards the division; with 4 columns each gets 25 percent of the width.
    if (columns >= 1) {
        format.setColumnWidthConstraints(
            QList<QTextLength>(columns, QTextLength(QTextLength::PercentageLength, 100.0 / columns)));
    }
    table.setFormat(format);
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < columns; ++c) {
            QTextTableCell cell = table.cellAt(r, c);
            // A merged cell is met once per grid place it covers.
            if (cell.row() != r || cell.column() != c)
                continue;
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBorder(0.5);
            cellFormat.setBorderBrush(border);
            cellFormat.setPadding(6);
            if (r == 0)
                cellFormat.setBackground(headerBackground);
            cell.setFormat(cellFormat);
        }
    }
}

// An unset variable and an empty one read the same and mean off. Only the exact text "0" also
// means off, so a value such as "false" turns diagnostics on.
bool HTMLTableHelper::diagnosticsEnabled()
{
    const QByteArray value = qgetenv("TARNO_PASTE_DEBUG");
    return !value.isEmpty() && value != "0";
}

// The user id in the name keeps users of a shared temporary folder apart: id 1000 gets
// "tarno-diagnostics-1000".
std::optional<std::filesystem::path> HTMLTableHelper::diagnosticsFolder()
{
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
    const std::filesystem::path folder = temp / ("tarno-diagnostics-" + std::to_string(::getuid()));
    // Creating comes first, with no test for existence before it; a name already taken goes on to
    // the checks below, which decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat info
    {
    };
    // lstat: a symbolic link planted under our name is refused, not followed.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return std::nullopt;
    // The mask picks the group and other bits. A folder with mode 0755 gives 055 and is narrowed
    // to 0700; one that already has 0700 gives 0 and is left alone.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return std::nullopt;
    return folder;
}

void HTMLTableHelper::dumpClipboardHTML(const QString& html)
{
    // The switch has to be tested here, because writeDiagnostic writes whether or not diagnostics
    // are on.
    if (!diagnosticsEnabled())
        return;
    const std::optional<std::filesystem::path> folder = diagnosticsFolder();
    if (!folder)
        return;
    writeDiagnostic(dumpFileName, html.toUtf8(), false);
    // The count is in UTF-16 units, so it can differ from the size of the UTF-8 file in bytes.
    qInfo().noquote() << QStringLiteral("[HTMLTableHelper] Clipboard HTML dumped to %1 (%2 chars)")
                             .arg(QString::fromStdString((*folder / dumpFileName).string()))
                             .arg(html.size());
}

// Tags are searched in a lowered copy and the pieces cut from the original at the same positions:
// "a<TABLE></TABLE>b" gives the text "a", the table with its tags, and the text "b".
std::vector<HTMLTableHelper::Segment> HTMLTableHelper::splitIntoSegments(const QString& html)
{
    std::vector<Segment> segments;
    const QString lower = asciiLower(html);
    // Trimming serves only the test for blank text; a piece that is kept retains its outer white
    // space.
    auto addText = [&](qsizetype from, qsizetype to) {
        const QString text = html.mid(from, to - from);
        if (!text.trimmed().isEmpty())
            segments.push_back({false, text});
    };
    qsizetype rest = 0;
    while (true) {
        const qsizetype table = lower.indexOf(QLatin1String("<table"), rest);
        if (table < 0) {
            addText(rest, html.size());
            break;
        }
        addText(rest, table);
        const qsizetype close = lower.indexOf(QLatin1String("</table>"), table);
        // A table that is never closed is passed on as text up to the end, so Qt's reader handles
        // it rather than the cell search.
        if (close < 0) {
            addText(table, html.size());
            break;
        }
        // sizeof counts the terminating null, hence 9 - 1 = 8 characters; the segment includes its
        // closing tag.
        const qsizetype end = close + qsizetype(sizeof("</table>") - 1);
        segments.push_back({true, html.mid(table, end - table)});
        rest = end;
    }
    return segments;
}

// The order of the steps matters. Breaks and block ends become line feeds before the remaining
// tags go, and references are decoded after that, so an escaped "&lt;b&gt;" ends as the visible
// text "<b>" and is not removed as a tag.
QString HTMLTableHelper::stripHTML(const QString& html)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"));
    static const QRegularExpression blockEnd(QStringLiteral("</(?:p|div|li|blockquote|pre|tr|h[1-6])>"));
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression blankLines(QStringLiteral("\n{3,}"));
    QString text = html;
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.remove(anyTag);
    // With the ampersand left for last, "&amp;lt;" passes this line unchanged and ends as "&lt;",
    // not as "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.remove(QLatin1String("&#8203;"));
    // Last, so that every reference is decoded exactly once.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    // Closing tags of nested blocks add up: "</p></div></div>" leaves three line feeds, which
    // shrink to two, that is one blank line.
    text.replace(blankLines, QStringLiteral("\n\n"));
    return text;
}

namespace {

// Takes the caller's log, so that parsing within a conversion adds to it. A returned table has at
// least one row and one column.
std::optional<HTMLTableHelper::ParsedTable> parseTableLogged(const QString& html, const DebugLog& log)
{
    const QStringList rows = extractBlocks(QStringLiteral("tr"), html);
    // The test spares building the message text when diagnostics are off, although the log would
    // drop it anyway.
    if (log.enabled())
        log(QStringLiteral("extractBlocks(tr) found %1 rows in %2 chars").arg(rows.size()).arg(html.size()));
    HTMLTableHelper::ParsedTable table;
    table.reserve(size_t(rows.size()));
    size_t widest = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A row without cells is kept too and is filled up below, so the table keeps its row count
        // as long as another row has a cell.
        table.push_back(extractCells(rows.at(i)));
        widest = std::max(widest, table.back().size());
        if (log.enabled())
            log(QStringLiteral("  parseTable Row %1: %2 cells from %3 chars")
                    .arg(i)
                    .arg(table.back().size())
                    .arg(rows.at(i).size()));
    }
    // Also covers a table with no rows at all, where the loop never ran.
    if (widest == 0)
        return std::nullopt;
    // Added cells are empty data cells: beside a row of 3, a row of 1 gets two of them at its end.
    for (auto& row : table)
        row.resize(widest);
    return table;
}

} // namespace

// Makes a log of its own, so with diagnostics on each call starts the log file over; convertHTML
// therefore calls the inner function directly.
std::optional<HTMLTableHelper::ParsedTable> HTMLTableHelper::parseTable(const QString& html)
{
    return parseTableLogged(html, DebugLog());
}

// Blank input and input whose pieces all fail both give null, so a returned document has received
// at least one table or text piece.
std::unique_ptr<QTextDocument> HTMLTableHelper::convertHTML(const QString& html, const QFont& defaultFont)
{
    const DebugLog log;
    const std::vector<Segment> segments = splitIntoSegments(html);
    log(QStringLiteral("Segments: %1").arg(segments.size()));
    if (segments.empty())
        return nullptr;

    auto result = std::make_unique<RestrictedResourceDocument>();
    QTextCursor cursor(result.get());
    // Tracked separately because a new text document already holds one empty block, so its
    // character count does not tell whether a piece was added.
    bool appended = false;
    for (const Segment& segment : segments) {
        if (segment.isTable) {
            log(QStringLiteral("Table segment: %1 chars").arg(segment.html.size()));
            const std::optional<ParsedTable> table = parseTableLogged(segment.html, log);
            if (!table) {
                log(QStringLiteral("parseTable returned nil"));
                continue;
            }
            if (log.enabled()) {
                log(QStringLiteral("Parsed table: %1 rows x %2 cols")
                        .arg(table->size())
                        .arg(table->front().size()));
                for (size_t i = 0; i < table->size(); ++i) {
                    QStringList cells;
                    for (const CellData& cell : (*table)[i])
                        cells.append(cellSummary(cell));
                    log(QStringLiteral("  Row %1: %2 cells: %3")
                            .arg(i)
                            .arg((*table)[i].size())
                            .arg(cells.join(" | ")));
                }
            }
            const int before = result->characterCount();
            buildTable(cursor, *table, defaultFont);
            // Each cell holds one paragraph and one more follows the table, so 2 rows of 3 cells
            // are logged as 7.
            log(QStringLiteral("Built attributed string: %1 chars, %2 paragraphs")
                    .arg(result->characterCount() - before)
                    .arg(table->size() * table->front().size() + 1));
            appended = true;
            continue;
        }
        // Reading HTML replaces a document's whole content, so each text piece is read into a
        // document of its own and then copied over as a fragment.
        RestrictedResourceDocument reader;
        const bool read = HTMLTableNesting::setHtml(
            reader, QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + segment.html +
                        QStringLiteral("</body></html>"));
        // A piece whose tables could not be held to the allowed depth, or that left no text, adds
        // nothing, and the conversion goes on with the next one.
        if (!read || reader.isEmpty())
            continue;
        cursor.movePosition(QTextCursor::End);
        cursor.insertFragment(QTextDocumentFragment(&reader));
        appended = true;
    }
    if (!appended)
        return nullptr;
    return result;
}

} // namespace tarno
