#include "Document/Markdown/MarkdownWriter.h"

#include "Document/Markdown/MarkdownPictures.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tarno {

namespace {

constexpr char16_t ruleCharacter = 0x2500;
constexpr int minimumRuleLength = 20;
// How far ahead the writer checks that its blank lines keep the reader's
// list numbering; bounded so that long runs of quotes stay linear.
constexpr std::size_t numberingLookahead = 64;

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

QString escapeMarkdown(QStringView text, Escape context, bool inTableCell = false)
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
            if (context == Escape::tableCell || inTableCell)
                result += u'\\';
            break;
        case u']':
            if (context == Escape::linkText)
                result += u'\\';
            break;
        case QChar::LineSeparator:
            // A break inside the paragraph: a backslash ending the line. A
            // table row is one line, so there it is a space.
            result +=
                context == Escape::tableCell || inTableCell ? QStringLiteral(" ") : QStringLiteral("\\\n");
            continue;
        default:
            break;
        }
        result += c;
    }
    return result;
}

// A run of backticks longer than any in the code, so the reader closes the
// span only at its end; a space on each side keeps a backtick at either end,
// or a space at both ends, from being taken. In a table cell a "|" of the
// code is escaped, or it would end the cell.
QString codeSpan(const QString& code, bool inTableCell)
{
    qsizetype longest = 0;
    for (qsizetype i = 0; i < code.size();) {
        qsizetype length = 0;
        while (i + length < code.size() && code[i + length] == u'`')
            ++length;
        longest = std::max(longest, length);
        i += std::max<qsizetype>(length, 1);
    }
    const QString ticks(longest + 1, u'`');
    const bool allSpaces = std::all_of(code.begin(), code.end(), [](QChar c) { return c == u' '; });
    const bool pad = code.startsWith(u'`') || code.endsWith(u'`') ||
                     (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ') && !allSpaces);
    QString body = code;
    if (inTableCell)
        body.replace(u'|', QLatin1String("\\|"));
    return pad ? ticks + u' ' + body + u' ' + ticks : ticks + body + ticks;
}

// A link's destination and title as written between its parentheses: a
// destination with spaces or unbalanced parentheses goes in "<...>", and
// backslashes are escaped, so a reader takes it whole and as it is.
QString linkDestination(const QTextCharFormat& format, bool inTableCell)
{
    const QString href = format.anchorHref();
    int depth = 0;
    bool bare = true;
    for (const QChar c : href) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'<' || c == u'>')
            bare = false;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            bare = false;
    }
    QString out;
    for (const QChar c : href) {
        if (c == u'\\' || (!bare && (c == u'<' || c == u'>')))
            out += u'\\';
        out += c;
    }
    const QString title = format.toolTip();
    // An empty destination before a title is written "<>", or the title would be taken for it.
    if (!bare || depth != 0 || (href.isEmpty() && !title.isEmpty()))
        out = u'<' + out + u'>';
    if (!title.isEmpty()) {
        QString quoted;
        for (const QChar c : title) {
            if (c == u'\\' || c == u'"')
                quoted += u'\\';
            quoted += c;
        }
        out += QStringLiteral(" \"") + quoted + u'"';
    }
    if (inTableCell)
        out.replace(u'|', QLatin1String("\\|"));
    return out;
}

// Image placeholders ("[Image]", "[Image: alt]") written back as the image
// they were read from. Adjacent placeholders of one source share a fragment,
// so the text may hold several; text that no longer reads as placeholders
// (the user typed into one) stays text.
QString imageMarkdown(const QString& text, const QString& source, bool inTableCell)
{
    const QLatin1String bare("[Image]");
    const QLatin1String withAlt("[Image: ");
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        QString alt;
        if (QStringView(text).mid(pos).startsWith(bare)) {
            pos += bare.size();
        } else if (QStringView(text).mid(pos).startsWith(withAlt) && text.endsWith(u']')) {
            const qsizetype altStart = pos + withAlt.size();
            qsizetype close = text.indexOf(QLatin1String("][Image"), altStart);
            if (close < 0)
                close = text.size() - 1;
            if (close < altStart)
                break;
            alt = text.mid(altStart, close - altStart);
            pos = close + 1;
        } else {
            break;
        }
        out += QStringLiteral("![") + escapeMarkdown(alt, Escape::linkText, inTableCell) +
               QStringLiteral("](") + source + u')';
    }
    if (pos < text.size())
        out += escapeMarkdown(QStringView(text).mid(pos), inTableCell ? Escape::tableCell : Escape::text);
    return out;
}

// Escapes a character at the start of a line's text that would make the
// line another block when read back: "#", ">", "-", "+", "|", ": " and an
// ordered-list marker such as "3. " or "3) ".
QString escapeLineStart(const QString& text, bool inTableCell)
{
    qsizetype first = 0;
    while (first < text.size() && isHorizontalBlank(text[first]))
        ++first;
    if (first >= text.size())
        return text;
    const QChar c = text[first];
    // A row whose cells are all "-" and ":" is read as the separator row.
    if (inTableCell && std::all_of(text.begin() + first, text.end(), [](QChar ch) {
            return ch == u':' || ch == u'-' || isHorizontalBlank(ch);
        })) {
        QString result = text;
        result.insert(first, u'\\');
        return result;
    }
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
    bool suppressStrikethrough = false; // a checked task's own strike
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

// One piece of a paragraph's inline Markdown before its emphasis is written:
// the Markdown of its own text and the emphasis it carries.
struct Piece
{
    enum class Kind
    {
        text,   // escaped text
        blank,  // escaped white space only
        code,   // raw code, made a span once its neighbours have joined it
        markup, // a whole link, picture, formula or note reference
    };
    QString text;
    Kind kind = Kind::text;
    bool bold = false;
    bool italic = false;
    bool strike = false;

    bool sameEmphasis(const Piece& other) const
    {
        return bold == other.bold && italic == other.italic && strike == other.strike;
    }
};

// Code runs side by side with one emphasis become one: two spans touching
// would read as one span holding backticks.
std::vector<Piece> joinedCode(std::vector<Piece> pieces)
{
    std::vector<Piece> joined;
    for (Piece& piece : pieces) {
        if (piece.kind == Piece::Kind::code && !joined.empty() && joined.back().kind == Piece::Kind::code &&
            joined.back().sameEmphasis(piece))
            joined.back().text += piece.text;
        else
            joined.push_back(std::move(piece));
    }
    return joined;
}

enum class Mark
{
    strike,
    bold,
    italic
};
constexpr Mark allMarks[] = {Mark::strike, Mark::bold, Mark::italic};

bool carries(const Piece& piece, Mark mark)
{
    switch (mark) {
    case Mark::strike:
        return piece.strike;
    case Mark::bold:
        return piece.bold;
    case Mark::italic:
        return piece.italic;
    }
    return false;
}

QLatin1String delimiter(Mark mark)
{
    switch (mark) {
    case Mark::strike:
        return QLatin1String("~~");
    case Mark::bold:
        return QLatin1String("**");
    case Mark::italic:
        break;
    }
    return QLatin1String("*");
}

// Writes pieces with their emphasis so that every reader takes it as
// emphasis. A delimiter only ever touches text on its inner side: white
// space at the edge of an emphasised stretch goes outside it, and white
// space alone opens nothing. Emphasis shared by neighbouring pieces is opened
// once, the one that lasts longest outermost ("**a *b* c**"), since two
// pairs side by side ("**a****b**") are none to a CommonMark reader. Bold
// always goes around italic, and italic inside bold ends before it: the
// importer reads "*a **b** c*" and "**a*b***" otherwise than CommonMark
// does, so there both are closed and opened again together
// ("**a*****b***"). "*" works inside a word, so emphasis is never written
// with "_".
class EmphasisWriter
{
public:
    EmphasisWriter(std::vector<Piece> pieces, bool inTableCell)
        : m_pieces(std::move(pieces)), m_inTableCell(inTableCell)
    {
    }

    QString write()
    {
        for (std::size_t i = 0; i < m_pieces.size(); ++i)
            add(i);
        closeUntil([](Mark) { return true; });
        m_out += m_pendingSpace;
        return m_out;
    }

private:
    bool isOpen(Mark mark) const { return std::find(m_open.begin(), m_open.end(), mark) != m_open.end(); }

    // Closes the innermost delimiters until no open mark is one to `close`.
    template <typename Close> void closeUntil(Close close)
    {
        while (std::any_of(m_open.begin(), m_open.end(), close)) {
            m_out += delimiter(m_open.back());
            m_open.pop_back();
        }
    }

    // The index just past the stretch of pieces from `index` that carry `mark`.
    std::size_t stretchEnd(std::size_t index, Mark mark) const
    {
        std::size_t end = index;
        while (end < m_pieces.size() && carries(m_pieces[end], mark))
            ++end;
        return end;
    }

    void add(std::size_t index)
    {
        const Piece& piece = m_pieces[index];
        const bool opensNothing = piece.kind == Piece::Kind::blank;
        const auto wanted = [&](Mark m) { return carries(piece, m) && (!opensNothing || isOpen(m)); };
        closeUntil([&](Mark m) { return !wanted(m); });
        const auto toOpen = [&] {
            std::vector<Mark> marks;
            for (const Mark m : allMarks)
                if (wanted(m) && !isOpen(m))
                    marks.push_back(m);
            return marks;
        };
        std::vector<Mark> opening = toOpen();
        const auto opens = [&](Mark m) {
            return std::find(opening.begin(), opening.end(), m) != opening.end();
        };
        // Bold goes around italic, and italic inside bold ends before it:
        // otherwise both are closed and opened again together.
        if ((opens(Mark::bold) && isOpen(Mark::italic)) ||
            (opens(Mark::italic) && isOpen(Mark::bold) &&
             stretchEnd(index, Mark::italic) >= stretchEnd(index, Mark::bold))) {
            closeUntil([](Mark m) { return m == Mark::bold || m == Mark::italic; });
            opening = toOpen();
        }
        std::stable_sort(opening.begin(), opening.end(),
                         [&](Mark a, Mark b) { return stretchEnd(index, a) > stretchEnd(index, b); });
        const auto bold = std::find(opening.begin(), opening.end(), Mark::bold);
        const auto italic = std::find(opening.begin(), opening.end(), Mark::italic);
        if (bold != opening.end() && italic != opening.end() && italic < bold)
            std::iter_swap(bold, italic);
        m_out += m_pendingSpace;
        m_pendingSpace.clear();
        if (opensNothing) {
            m_pendingSpace = piece.text;
            return;
        }
        for (const Mark m : opening) {
            m_out += delimiter(m);
            m_open.push_back(m);
        }
        if (piece.kind == Piece::Kind::code) {
            m_out += codeSpan(piece.text, m_inTableCell);
            return;
        }
        // "!" right before a link would make it a picture.
        if (piece.text.startsWith(u'[') && m_out.endsWith(u'!'))
            m_out.insert(m_out.size() - 1, u'\\');
        m_out += piece.text;
    }

    std::vector<Piece> m_pieces;
    bool m_inTableCell = false;
    std::vector<Mark> m_open; // outermost first
    QString m_out;
    QString m_pendingSpace; // written after the closing delimiters that follow it
};

class InlineWriter
{
public:
    InlineWriter(std::vector<Footnote>& footnotes, MarkdownPictureSink* pictures)
        : m_footnotes(footnotes), m_pictures(pictures)
    {
    }

    QString write(const std::vector<Run>& allRuns, const InlineOptions& options)
    {
        const std::vector<Run> runs = cut(allRuns, options.skip);
        const bool onlyObject =
            runs.size() == 1 && runs.front().text == QString(QChar::ObjectReplacementCharacter);
        const bool inTableCell = options.escape == Escape::tableCell;
        std::vector<Piece> pieces;
        for (const Run& run : runs) {
            const QTextCharFormat& f = run.format;
            if (const auto id = intValue(f, TextKeys::footnoteId)) {
                noteFootnote(*id, stringValue(f, TextKeys::footnoteText).value_or(QString()));
                pieces.push_back({QStringLiteral("[^%1]").arg(*id), Piece::Kind::markup});
                continue;
            }
            if (f.objectType() != QTextFormat::NoObject ||
                run.text.contains(QChar::ObjectReplacementCharacter)) {
                QString objects;
                for (const QChar c : run.text) {
                    if (c != QChar::ObjectReplacementCharacter || isHorizontalRule(f))
                        continue;
                    if (const auto latex = stringValue(f, TextKeys::mathLatex))
                        objects += onlyObject ? QStringLiteral("$$%1$$").arg(*latex)
                                              : QStringLiteral("$%1$").arg(*latex);
                    else
                        objects += picture(f, inTableCell);
                }
                pieces.push_back({objects, Piece::Kind::markup});
                continue;
            }
            // Code keeps its own face in every block, so its emphasis is its
            // own, not the paragraph style's; it cannot stand in a link's text.
            const bool code = isMonoFont(f);
            Piece piece;
            piece.bold = isBold(f) && (code || !options.suppressBold);
            piece.italic = f.fontItalic() && (code || !options.suppressItalic);
            piece.strike = f.fontStrikeOut() && !options.suppressStrikethrough;
            // A link read from "[a]()" has an empty target; a bookmark has names.
            const bool link =
                !code && f.isAnchor() && (!f.anchorHref().isEmpty() || f.anchorNames().isEmpty());
            if (code) {
                piece.kind = Piece::Kind::code;
                piece.text = run.text;
                pieces.push_back(piece);
            } else if (const auto imageSource = stringValue(f, TextKeys::imageSource)) {
                piece.kind = Piece::Kind::markup;
                piece.text = imageMarkdown(run.text, *imageSource, inTableCell);
                pieces.push_back(piece);
            } else if (link) {
                // A link's text is read without formatting, so what covers
                // the link goes outside it.
                piece.kind = Piece::Kind::markup;
                piece.text = u'[' + escapeMarkdown(run.text, Escape::linkText, inTableCell) +
                             QStringLiteral("](") + linkDestination(f, inTableCell) + u')';
                pieces.push_back(piece);
            } else {
                // White space at either end is a piece of its own, so that
                // it can stand outside the delimiters.
                const QString& text = run.text;
                qsizetype first = 0;
                while (first < text.size() && text[first].isSpace())
                    ++first;
                qsizetype last = text.size();
                while (last > first && text[last - 1].isSpace())
                    --last;
                const auto add = [&](qsizetype from, qsizetype to, Piece::Kind kind) {
                    if (from == to)
                        return;
                    piece.kind = kind;
                    piece.text =
                        escapeMarkdown(QStringView(text).mid(from, to - from), options.escape, inTableCell);
                    pieces.push_back(piece);
                };
                add(0, first, Piece::Kind::blank);
                add(first, last, Piece::Kind::text);
                add(last, text.size(), Piece::Kind::blank);
            }
        }
        return escapeLineStart(EmphasisWriter(joinedCode(pieces), inTableCell).write(), inTableCell);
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

    QString picture(const QTextCharFormat& format, bool inTableCell)
    {
        const std::optional<ImageRun> run = imageRunOf(format);
        const QString reference = run && m_pictures ? m_pictures->add(*run) : QString();
        if (reference.isEmpty())
            return QStringLiteral("![image]()");
        const QString alt = QString::fromStdString(run->altText.value_or(std::string()));
        return QStringLiteral("![%1](%2)").arg(escapeMarkdown(alt, Escape::linkText, inTableCell), reference);
    }

    std::vector<Footnote>& m_footnotes;
    MarkdownPictureSink* m_pictures;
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

// The visible list marker's length with the spaces the reader puts after it
// (one after a task box, two after a bullet or number). Further spaces
// belong to the item's text, which the reader keeps as written.
// The number a numbered item is written with: a list starts at its first
// item's number, and the reader counts on from there.
int writtenNumber(const ParaInfo& p)
{
    return p.shownNumber > 0 ? p.shownNumber : 1;
}

qsizetype listPrefixLength(const QString& text, int* shownNumber)
{
    if (text.isEmpty())
        return 0;
    // After the marker: a tab, as lists made in the editor and read from
    // RTF have it, or spaces.
    const auto skipSpaces = [&text](qsizetype from, int most) {
        if (from < text.size() && text[from] == u'\t')
            return from + 1;
        for (int i = 0; i < most && from < text.size() && text[from] == u' '; ++i)
            ++from;
        return from;
    };
    const char16_t first = text[0].unicode();
    if (first == 0x2610 || first == 0x2611)
        return skipSpaces(1, 1);
    if (isListGlyph(text[0]))
        return skipSpaces(1, 2);
    const qsizetype dot = text.indexOf(u'.');
    if (dot > 0) {
        if (const auto number = parseDecimal(QStringView(text).left(dot))) {
            if (shownNumber)
                *shownNumber = *number;
            return skipSpaces(dot + 1, 2);
        }
    }
    return 0;
}

// The quote bars and the one space the reader puts after them; further
// spaces belong to the quote's text.
qsizetype quotePrefixLength(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && isQuoteBar(text[n]))
        ++n;
    if (n < text.size() && text[n] == u' ')
        ++n;
    return n;
}

class Classifier
{
public:
    Classifier(std::vector<Footnote>& footnotes, MarkdownPictureSink* pictures)
        : m_inline(footnotes, pictures)
    {
    }

    // `table` is the table holding the block, if any, and `position` the
    // block's position in the document.
    ParaInfo classify(const QTextBlock& block, QTextTable* table, int position)
    {
        const QString text = block.text();
        const QTextCharFormat first = firstCharacterFormat(block);
        const std::vector<Run> runs = runsOf(block);
        ParaInfo info;

        // A cell is a cell even when empty, or an empty cell would end its table.
        if (table) {
            const QTextTableCell cell = table->cellAt(position);
            info.type = BlockType::tableCell;
            info.table = table;
            info.row = cell.row();
            info.column = cell.column();
            info.text = m_inline.write(runs, {info.row == 0, Escape::tableCell, 0});
            return info;
        }
        if (text.isEmpty()) {
            info.language = stringValue(first, TextKeys::tarnoCodeLanguage);
            info.codeLike = info.language.has_value() || isMonoFont(first);
            // "> [!NOTE]" alone reads as an empty callout; it is written back.
            const QString styleName = stringValue(first, TextKeys::paragraphStyleName).value_or(QString());
            if (styleName.startsWith(QLatin1String("Callout:"))) {
                info.type = BlockType::callout;
                info.text = QStringLiteral("> [!") + calloutWord(styleName) + u']';
            }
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

        const std::optional<ListTypeValue> list =
            parseListType(paragraphString(block, TextKeys::tarnoListType).value_or(QString()));
        if (list) {
            info.level = list->level;
            const QString& kind = list->kind;
            const std::optional<ParagraphStyle::ListType> type = listTypeForMarkerFormat(
                stringValue(block.blockFormat(), TextKeys::listMarkerFormat).value_or(QString()));
            // A label its file gave the item ("3.1", "(iv)") is left out
            // like the editor's own.
            qsizetype prefix = 0;
            if (const auto label = stringValue(block.blockFormat(), TextKeys::listLabel);
                label && !label->isEmpty()) {
                const ListLabelMatch match = matchListLabel(
                    *label, info.level, type.value_or(ParagraphStyle::ListType::numbered), text);
                if (match.length > 0) {
                    info.shownNumber = match.number;
                    prefix = match.length;
                    if (prefix < text.size() && (text[prefix] == u'\t' || text[prefix] == u' '))
                        ++prefix;
                }
            }
            if (prefix == 0)
                prefix = listPrefixLength(text, &info.shownNumber);
            // An item nested in the editor shows its level's label ("a.",
            // "ii.") whatever its list's format.
            // (An item drawn as its file numbers it keeps its own kind.)
            if (prefix == 0 && !boolValue(block.blockFormat(), TextKeys::fileListMarker))
                prefix = tabbedMarkerLength(text);
            // A lettered or roman item is written with its number, its own
            // label left out: "1. iv. x" would show two markers.
            if (prefix == 0 && kind == QLatin1String("numbered") && type) {
                if (const int length = numberedMarkerLength(*type, text); length > 0) {
                    info.shownNumber = labelValue(*type, QStringView(text).left(length - 1));
                    prefix = length;
                    if (prefix < text.size() && (text[prefix] == u'\t' || text[prefix] == u' '))
                        ++prefix;
                }
            }
            const bool checked =
                kind == QLatin1String("task") &&
                paragraphString(block, TextKeys::tarnoTaskListState) == QLatin1String("checked");
            // A checked item's strike comes back from its state, and
            // a "~~" inside its code spans is the code's own.
            InlineOptions itemOptions;
            itemOptions.suppressStrikethrough = checked;
            QString item = prefixed(text, runs, prefix, itemOptions);
            // "- " alone is trimmed to "-", a line of text; an empty
            // code span keeps the item an item with nothing in it.
            if (std::all_of(item.begin(), item.end(), isHorizontalBlank))
                item += QStringLiteral("``");
            const QString indent(2 * std::max(0, info.level), u' ');
            if (kind == QLatin1String("task")) {
                info.type = BlockType::taskList;
                info.text = indent + (checked ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + item;
            } else if (kind == QLatin1String("bullet")) {
                info.type = BlockType::bullet;
                info.text = indent + QStringLiteral("- ") + item;
            } else {
                info.type = BlockType::numbered;
                // Lettered and roman items keep their own label, so they
                // read back as themselves; a lone capital takes two spaces.
                const bool labelled = type && *type != ParagraphStyle::ListType::numbered &&
                                      *type != ParagraphStyle::ListType::bullet;
                const QString label = labelled ? listMarker(*type, info.level, writtenNumber(info))
                                               : QString::number(writtenNumber(info)) + u'.';
                const bool loneCapital = label.size() == 2 && label[0].isUpper();
                info.text =
                    indent + label + (loneCapital ? QStringLiteral("  ") : QStringLiteral(" ")) + item;
            }
            return info;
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
            m_lines.push_back(p.text);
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

    QStringList m_lines;
    bool m_inCode = false;
    qsizetype m_fenceLine = 0;
    qsizetype m_longestCodeRun = 0;
    bool m_fenceHasText = false;
    std::optional<QString> m_fenceLanguage;
    TableCollector m_table;
    BlockType m_previous = BlockType::empty;
    int m_previousQuoteLevel = 0;
    std::map<int, int> m_counters; // what a reader's numbering would be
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
