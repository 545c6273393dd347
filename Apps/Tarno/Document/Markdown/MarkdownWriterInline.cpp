#include "Document/Markdown/MarkdownWriterInternal.h"

#include "Document/Markdown/MarkdownPictures.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"

#include <QFontDatabase>
#include <QHash>

#include <algorithm>
#include <utility>

namespace tarno::markdownwriter {

// Inline Markdown: a paragraph's runs as text with emphasis, code spans,
// links, pictures, formulas and note references.

namespace {

const char* const monospaceFragments[] = {"menlo",  "courier",     "consolas",  "monaco",         "sf mono",
                                          "sfmono", "source code", "fira code", "jetbrains mono", "iosevka",
                                          "hack",   "inconsolata", "monospace", "andale mono"};

// A face whose name says nothing of code ("Liberation Mono", "Lucida
// Console") is code when the system knows it as fixed-pitch. Asked once
// per family: a long document names few and asks for each run.
bool isInstalledFixedPitch(const QString& family)
{
    thread_local QHash<QString, bool> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return *found;
    const bool fixed = QFontDatabase::hasFamily(family) && QFontDatabase::isFixedPitch(family);
    known.insert(family, fixed);
    return fixed;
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

} // namespace

bool isMonoFont(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return std::any_of(families.begin(), families.end(), [](const QString& family) {
        const QString lower = family.toLower();
        return std::any_of(
                   std::begin(monospaceFragments), std::end(monospaceFragments),
                   [&lower](const char* fragment) { return lower.contains(QLatin1String(fragment)); }) ||
               isInstalledFixedPitch(family);
    });
}

bool isBold(const QTextCharFormat& format)
{
    return format.fontWeight() >= QFont::DemiBold;
}

QString InlineWriter::write(const std::vector<Run>& allRuns, const InlineOptions& options)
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
        if (f.objectType() != QTextFormat::NoObject || run.text.contains(QChar::ObjectReplacementCharacter)) {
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
        const bool link = !code && f.isAnchor() && (!f.anchorHref().isEmpty() || f.anchorNames().isEmpty());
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

std::vector<Run> InlineWriter::cut(const std::vector<Run>& runs, qsizetype skip)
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

void InlineWriter::noteFootnote(int id, const QString& text)
{
    const bool known =
        std::any_of(m_footnotes.begin(), m_footnotes.end(), [id](const Footnote& f) { return f.id == id; });
    if (!known)
        m_footnotes.push_back({id, text});
}

QString InlineWriter::picture(const QTextCharFormat& format, bool inTableCell)
{
    const std::optional<ImageRun> run = imageRunOf(format);
    const QString reference = run && m_pictures ? m_pictures->add(*run) : QString();
    if (reference.isEmpty())
        return QStringLiteral("![image]()");
    const QString alt = QString::fromStdString(run->altText.value_or(std::string()));
    return QStringLiteral("![%1](%2)").arg(escapeMarkdown(alt, Escape::linkText, inTableCell), reference);
}

} // namespace tarno::markdownwriter
