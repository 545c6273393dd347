#include "Document/Markdown/MarkdownInlineScanner.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarno {

bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E);
}

namespace {

constexpr int none = -1;
// Deeper nesting of parentheses in a destination is no link.
constexpr int maxParenthesisDepth = 32;

bool isWhite(QChar c)
{
    return c.isSpace();
}

bool isPunctuation(QChar c)
{
    return isAsciiPunctuation(c) || c.isPunct() || c.isSymbol();
}

// What a run of "*" or "_" may do, by the characters on either side of the
// whole run: "_" follows the flanking rules, so inside a word (snake_case,
// URLs) it neither opens nor closes. A "*" run between spaces ("2 * 3") does
// neither; otherwise "*" may do both, as the writer glues emphasised runs
// ("**a *****b***** c**") that the strict rules would leave literal.
struct Flanking
{
    bool opens = false;
    bool closes = false;
};

Flanking flanking(QChar delimiter, QChar before, QChar after)
{
    const bool left = !isWhite(after) && (!isPunctuation(after) || isWhite(before) || isPunctuation(before));
    const bool right = !isWhite(before) && (!isPunctuation(before) || isWhite(after) || isPunctuation(after));
    if (delimiter == u'_')
        return {left && (!right || isPunctuation(before)), right && (!left || isPunctuation(after))};
    const bool spaced = isWhite(before) && isWhite(after);
    return {!spaced, !spaced};
}

// Next-position tables: for each index i, the first position j >= i where a
// delimiter starts (unescaped), or `none`. Built right to left in one pass,
// so a search for a closer costs one lookup however often it fails.
enum Table
{
    star1,
    star2,
    star3,
    under1,
    under2,
    tilde2,
    closeBracket,
    quote,
    apostrophe,
    closeParen,
    tableCount
};

class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text)
    {
        const int n = int(text.size());
        std::vector<bool> escaped(std::size_t(n), false);
        for (int i = 0; i < n; ++i) {
            if (text[i] == u'\\' && i + 1 < n && isAsciiPunctuation(text[i + 1])) {
                escaped[std::size_t(i + 1)] = true;
                ++i;
            }
        }
        // Each character of a run of "*" or "_" takes the run's flanking.
        m_flanking.assign(std::size_t(n), Flanking{});
        for (int i = 0; i < n;) {
            const QChar c = text[i];
            if ((c != u'*' && c != u'_') || escaped[std::size_t(i)]) {
                ++i;
                continue;
            }
            int j = i;
            while (j < n && text[j] == c && !escaped[std::size_t(j)])
                ++j;
            const Flanking f = flanking(c, i > 0 ? text[i - 1] : QChar(u' '), j < n ? text[j] : QChar(u' '));
            std::fill(m_flanking.begin() + i, m_flanking.begin() + j, f);
            i = j;
        }
        const auto closes = [&](int i) { return m_flanking[std::size_t(i)].closes; };
        for (auto& table : m_next)
            table.assign(std::size_t(n + 1), none);
        const auto is = [&](int i, char16_t c) { return i < n && text[i] == c; };
        for (int i = n - 1; i >= 0; --i) {
            const bool free = !escaped[std::size_t(i)];
            const auto set = [&](Table t, bool here) {
                m_next[t][std::size_t(i)] = here ? i : m_next[t][std::size_t(i + 1)];
            };
            set(star1, free && is(i, u'*') && closes(i));
            set(star2, free && is(i, u'*') && is(i + 1, u'*') && closes(i));
            set(star3, free && is(i, u'*') && is(i + 1, u'*') && is(i + 2, u'*') && closes(i));
            set(under1, free && is(i, u'_') && closes(i));
            set(under2, free && is(i, u'_') && is(i + 1, u'_') && closes(i));
            set(tilde2, free && is(i, u'~') && is(i + 1, u'~'));
            set(closeBracket, free && is(i, u']'));
            set(quote, free && is(i, u'"'));
            set(apostrophe, free && is(i, u'\''));
            set(closeParen, free && is(i, u')'));
        }
        // Code spans are raw: a backslash does not protect their closer, so
        // every maximal run of backticks may close one.
        for (int i = 0; i < n;) {
            if (text[i] != u'`') {
                ++i;
                continue;
            }
            const int start = i;
            while (i < n && text[i] == u'`')
                ++i;
            m_backtickRuns.push_back({i - start, start});
        }
        std::sort(m_backtickRuns.begin(), m_backtickRuns.end());
    }

    InlineRuns run()
    {
        scan(0, int(m_text.size()), InlineRun{}, 0);
        return std::move(m_runs);
    }

private:
    // The first closer of `length` characters at or after `from` that ends
    // no later than `end`.
    int closer(Table table, int from, int length, int end) const
    {
        if (from > end)
            return none;
        const int j = m_next[table][std::size_t(from)];
        return (j != none && j + length <= end) ? j : none;
    }

    // The first run of exactly `length` backticks starting at or after
    // `from` and ending no later than `end`. Runs are sorted by length, then
    // position, so this is one binary search however many runs fail.
    int backtickCloser(int from, int length, int end) const
    {
        const auto found =
            std::lower_bound(m_backtickRuns.begin(), m_backtickRuns.end(), std::pair<int, int>{length, from});
        if (found == m_backtickRuns.end() || found->first != length || found->second + length > end)
            return none;
        return found->second;
    }

    void append(QStringView text, const InlineRun& style)
    {
        if (text.isEmpty())
            return;
        if (!m_runs.empty() && m_runs.back().sameStyle(style)) {
            m_runs.back().text += text;
            return;
        }
        InlineRun run = style;
        run.text = text.toString();
        m_runs.push_back(std::move(run));
    }

    // Text with backslash escapes resolved, for link texts and alt texts.
    QString unescaped(int begin, int end) const
    {
        QString result;
        result.reserve(end - begin);
        for (int i = begin; i < end; ++i) {
            if (m_text[i] == u'\\' && i + 1 < end && isAsciiPunctuation(m_text[i + 1]))
                ++i;
            result += m_text[i];
        }
        return result;
    }

    void scan(int begin, int end, const InlineRun& style, int depth)
    {
        const QStringView t = m_text;
        const bool emphasisAllowed = depth < maxEmphasisDepth;
        int p = begin;
        while (p < end) {
            const QChar c = t[p];
            const bool has1 = p + 1 < end;
            if (c == u'\\' && has1 && isAsciiPunctuation(t[p + 1])) {
                append(t.mid(p + 1, 1), style);
                p += 2;
                continue;
            }
            if (emphasisAllowed && ((c != u'*' && c != u'_') || m_flanking[std::size_t(p)].opens)) {
                if (c == u'*' && p + 2 < end && t[p + 1] == u'*' && t[p + 2] == u'*') {
                    if (const int close = closer(star3, p + 3, 3, end); close != none) {
                        InlineRun inner = style;
                        inner.bold = inner.italic = true;
                        scan(p + 3, close, inner, depth + 1);
                        p = close + 3;
                        continue;
                    }
                }
                if ((c == u'*' || c == u'_') && has1 && t[p + 1] == c) {
                    if (const int close = closer(c == u'*' ? star2 : under2, p + 2, 2, end); close != none) {
                        InlineRun inner = style;
                        inner.bold = true;
                        scan(p + 2, close, inner, depth + 1);
                        p = close + 2;
                        continue;
                    }
                }
                if ((c == u'*' || c == u'_') && has1 && t[p + 1] != c) {
                    if (const int close = closer(c == u'*' ? star1 : under1, p + 1, 1, end); close != none) {
                        InlineRun inner = style;
                        inner.italic = true;
                        scan(p + 1, close, inner, depth + 1);
                        p = close + 1;
                        continue;
                    }
                }
                if (c == u'~' && has1 && t[p + 1] == u'~') {
                    if (const int close = closer(tilde2, p + 2, 2, end); close != none) {
                        InlineRun inner = style;
                        inner.strikethrough = true;
                        scan(p + 2, close, inner, depth + 1);
                        p = close + 2;
                        continue;
                    }
                }
            }
            if (c == u'`') {
                int length = 1;
                while (p + length < end && t[p + length] == u'`')
                    ++length;
                const int close = backtickCloser(p + length, length, end);
                if (close == none) {
                    // Two backticks with nothing between them are an empty
                    // span and show nothing, as they always have here;
                    // any other opener that never closes is literal, all
                    // of it, so a shorter span cannot start inside it.
                    if (length >= 2) {
                        p += 2;
                        continue;
                    }
                    append(t.mid(p, length), style);
                    p += length;
                    continue;
                }
                QStringView content = t.mid(p + length, close - p - length);
                // One space on each side lets a span start or end with a backtick.
                const bool padded =
                    content.size() >= 2 && content.front() == u' ' && content.back() == u' ' &&
                    !std::all_of(content.begin(), content.end(), [](QChar ch) { return ch == u' '; });
                if (padded)
                    content = content.mid(1, content.size() - 2);
                InlineRun code = style;
                code.kind = InlineRun::Kind::code;
                append(content, code);
                p = close + length;
                continue;
            }
            if (c == u'[' && has1 && t[p + 1] == u'^') {
                if (const int consumed = footnote(p, end, style)) {
                    p += consumed;
                    continue;
                }
            }
            if (c == u'[' && has1) {
                if (const int consumed = link(p, end, style)) {
                    p += consumed;
                    continue;
                }
            }
            if (c == u'!' && has1 && t[p + 1] == u'[' && p + 2 < end) {
                if (const int consumed = image(p, end, style)) {
                    p += consumed;
                    continue;
                }
            }
            append(t.mid(p, 1), style);
            ++p;
        }
    }

    // "[text](target)" at `open`; the characters consumed, or 0.
    int link(int open, int end, const InlineRun& style)
    {
        const int close = closer(closeBracket, open + 1, 1, end);
        if (close == none || close + 1 >= end || m_text[close + 1] != u'(')
            return 0;
        const std::optional<Destination> found = destination(close + 1, end);
        if (!found)
            return 0;
        InlineRun run;
        run.kind = InlineRun::Kind::link;
        run.target = found->target;
        run.title = found->title;
        // A link keeps no font of its own, so emphasis around it does not
        // reach it; a strikethrough does.
        run.strikethrough = style.strikethrough;
        append(unescaped(open + 1, close), run);
        return found->end - open;
    }

    // "[^label]" at `open`, a label without spaces; the characters consumed,
    // or 0.
    int footnote(int open, int end, const InlineRun& style)
    {
        const int close = closer(closeBracket, open + 2, 1, end);
        if (close == none || close == open + 2)
            return 0;
        const QStringView label = m_text.mid(open + 2, close - open - 2);
        if (std::any_of(label.begin(), label.end(), [](QChar ch) { return ch.isSpace() || ch == u'['; }))
            return 0;
        InlineRun run = style;
        run.kind = InlineRun::Kind::footnote;
        run.target = label.toString();
        // Pushed, not appended: each reference stays a run of its own.
        m_runs.push_back(run);
        m_runs.back().text = m_text.mid(open, close + 1 - open).toString();
        return close + 1 - open;
    }

    // "![alt](source)" at `bang`; the characters consumed, or 0.
    int image(int bang, int end, const InlineRun& style)
    {
        const int close = closer(closeBracket, bang + 2, 1, end);
        if (close == none || close + 1 >= end || m_text[close + 1] != u'(')
            return 0;
        const std::optional<Destination> found = destination(close + 1, end);
        if (!found)
            return 0;
        InlineRun run = style;
        run.kind = InlineRun::Kind::image;
        // The source as written, so a placeholder is written back unchanged.
        run.target = m_text.mid(close + 2, found->end - 1 - (close + 2)).toString();
        run.alt = unescaped(bang + 2, close);
        run.text = run.alt.isEmpty() ? QStringLiteral("[Image]") : QStringLiteral("[Image: %1]").arg(run.alt);
        // Pushed, not appended: each picture stays a run of its own.
        m_runs.push_back(std::move(run));
        return found->end - bang;
    }

    struct Destination
    {
        QString target;
        QString title;
        int end = 0; // just past the closing ")"
    };

    // The destination and title in the parentheses opening at `paren`: "<...>"
    // or a run without spaces whose parentheses balance, then a title in
    // quotes or parentheses. Each opening parenthesis is read once per span,
    // so text with many "[" before one "](" stays linear.
    std::optional<Destination> destination(int paren, int end)
    {
        const auto key = std::pair{paren, end};
        if (const auto known = m_destinations.find(key); known != m_destinations.end())
            return known->second;
        std::optional<Destination> found = readDestination(paren, end);
        m_destinations.emplace(key, found);
        return found;
    }

    std::optional<Destination> readDestination(int paren, int end) const
    {
        const QStringView t = m_text;
        const auto skipSpaces = [&](int i) {
            while (i < end && t[i].isSpace())
                ++i;
            return i;
        };
        int i = skipSpaces(paren + 1);
        Destination found;
        if (i < end && t[i] == u'<') {
            int j = i + 1;
            while (j < end && t[j] != u'>' && t[j] != u'<')
                j += t[j] == u'\\' && j + 1 < end ? 2 : 1;
            if (j >= end || t[j] != u'>')
                return std::nullopt;
            found.target = unescaped(i + 1, j);
            i = j + 1;
        } else {
            int depth = 0;
            int j = i;
            while (j < end && !t[j].isSpace() && t[j].category() != QChar::Other_Control) {
                if (t[j] == u'\\' && j + 1 < end && isAsciiPunctuation(t[j + 1])) {
                    j += 2;
                    continue;
                }
                if (t[j] == u'(' && ++depth > maxParenthesisDepth)
                    return std::nullopt;
                if (t[j] == u')' && --depth < 0)
                    break;
                ++j;
            }
            if (depth > 0)
                return std::nullopt;
            found.target = unescaped(i, j);
            i = j;
        }
        const int afterTarget = i;
        i = skipSpaces(i);
        if (i > afterTarget && i < end && (t[i] == u'"' || t[i] == u'\'' || t[i] == u'(')) {
            const Table closing = t[i] == u'"' ? quote : t[i] == u'\'' ? apostrophe : closeParen;
            const int j = closer(closing, i + 1, 1, end);
            if (j == none)
                return std::nullopt;
            found.title = unescaped(i + 1, j);
            i = skipSpaces(j + 1);
        }
        if (i >= end || t[i] != u')')
            return std::nullopt;
        found.end = i + 1;
        return found;
    }

    QStringView m_text;
    std::vector<Flanking> m_flanking;
    std::array<std::vector<int>, tableCount> m_next;
    std::vector<std::pair<int, int>> m_backtickRuns; // (length, start)
    std::map<std::pair<int, int>, std::optional<Destination>> m_destinations; // by "(" and span end
    InlineRuns m_runs;
};

} // namespace

InlineRuns scanInlineMarkdown(QStringView text)
{
    if (text.isEmpty())
        return {};
    // Most paragraphs hold no delimiter at all: skip the tables for them.
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'*' || u == u'_' || u == u'~' || u == u'`' || u == u'[' || u == u'\\';
    });
    if (plain) {
        InlineRun run;
        run.text = text.toString();
        return {run};
    }
    return Scanner(text).run();
}

} // namespace tarno
