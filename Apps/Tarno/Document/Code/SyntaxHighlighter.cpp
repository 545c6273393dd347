/*
 * Turns one line of source text into coloured runs. The language lookup maps an extension to a
 * LanguageSyntax; highlightLine converts the line to UTF-32 and walks it once from left to right,
 * trying at each position a block comment, a line comment, a string, a preprocessor line, a number
 * and a word, in that order. What matches first goes to a LineBuilder with a format from a
 * per-thread Palette. Lines must be passed in order with the same inBlockComment flag, since a
 * later line's colours depend on it.
 */
#include "Document/Code/SyntaxHighlighter.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

namespace tarno {

namespace {

// Keys are lower case, so language() lowers its key before the lookup. The values point at static
// instances, which callers must not delete.
const QHash<QString, const LanguageSyntax*>& extensionTable()
{
    static const QHash<QString, const LanguageSyntax*> table = [] {
        // Extensions are separated by spaces.
        const std::pair<const LanguageSyntax*, const char*> entries[] = {
            {&LanguageSyntax::swift(), "swift"},
            {&LanguageSyntax::python(), "py pyw"},
            {&LanguageSyntax::javascript(), "js mjs cjs"},
            {&LanguageSyntax::typescript(), "ts tsx"},
            {&LanguageSyntax::java(), "java"},
            {&LanguageSyntax::c(), "c h"},
            {&LanguageSyntax::cpp(), "cpp cc cxx hpp"},
            {&LanguageSyntax::csharp(), "cs"},
            {&LanguageSyntax::go(), "go"},
            {&LanguageSyntax::rust(), "rs"},
            {&LanguageSyntax::ruby(), "rb"},
            {&LanguageSyntax::php(), "php"},
            {&LanguageSyntax::html(), "html htm"},
            {&LanguageSyntax::css(), "css"},
            {&LanguageSyntax::json(), "json"},
            {&LanguageSyntax::xml(), "xml plist xib storyboard"},
            {&LanguageSyntax::shell(), "sh bash zsh"},
            {&LanguageSyntax::sql(), "sql"},
            {&LanguageSyntax::yaml(), "yaml yml"},
            {&LanguageSyntax::markdown(), "md markdown"},
            {&LanguageSyntax::r(), "r"},
            {&LanguageSyntax::kotlin(), "kt kts"},
        };
        QHash<QString, const LanguageSyntax*> result;
        for (const auto& [language, extensions] : entries)
            for (const QString& extension : QString::fromLatin1(extensions).split(u' '))
                result.insert(extension, language);
        return result;
    }();
    return table;
}

using Scalars = std::u32string;

// One element per code point: a character that takes two units in a QString has one position here,
// so a run boundary cannot cut it in half.
Scalars toScalars(const QString& text)
{
    Scalars result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t scalar : text.toUcs4())
        result.push_back(scalar);
    return result;
}

bool isAlphabetic(char32_t scalar)
{
    // Number_Letter adds numerals such as the Roman Ⅷ (U+2167), which QChar::isLetter leaves out.
    return QChar::isLetter(scalar) || QChar::category(scalar) == QChar::Number_Letter;
}

bool isAsciiDigit(char32_t scalar)
{
    return scalar >= U'0' && scalar <= U'9';
}

bool isWordScalar(char32_t scalar)
{
    return isAlphabetic(scalar) || scalar == U'_' || isAsciiDigit(scalar);
}

bool isHexDigit(char32_t scalar)
{
    return isAsciiDigit(scalar) || (scalar >= U'a' && scalar <= U'f') || (scalar >= U'A' && scalar <= U'F');
}

// The scalars of the optional delimiters, converted once per call.
struct Delimiters
{
    Scalars lineComment;
    Scalars blockStart;
    Scalars blockEnd;
    Scalars multiline;
    Scalars preprocessor;

    explicit Delimiters(const LanguageSyntax& language)
    {
        const auto convert = [](const std::optional<QString>& text) {
            // An absent delimiter becomes an empty string, which startsAt and findFrom treat as
            // matching nowhere.
            return text ? toScalars(*text) : Scalars();
        };
        lineComment = convert(language.lineComment);
        blockStart = convert(language.blockCommentStart);
        blockEnd = convert(language.blockCommentEnd);
        multiline = convert(language.multilineStringDelimiter);
        preprocessor = convert(language.preprocessor);
    }
};

// Position of `needle` in `line` at or after `from`, or npos.
std::size_t findFrom(const Scalars& line, const Scalars& needle, std::size_t from)
{
    // The standard find reports an empty needle as found at `from`; without this test a missing
    // end delimiter would close a comment at once.
    if (needle.empty() || from > line.size())
        return Scalars::npos;
    return line.find(needle, from);
}

// `position` may be at most line.size(), because compare throws std::out_of_range beyond it.
bool startsAt(const Scalars& line, std::size_t position, const Scalars& prefix)
{
    return !prefix.empty() && line.compare(position, prefix.size(), prefix) == 0 &&
           position + prefix.size() <= line.size();
}

// Keeps a reference to the line, which must outlive the builder. Neighbouring pieces of equal
// format join: the five pieces of "a + b", if neither letter is a listed word, come out as one
// run.
class LineBuilder
{
public:
    explicit LineBuilder(const Scalars& line) : m_line(line) {}

    void append(std::size_t from, std::size_t length, const QTextCharFormat& format)
    {
        if (length == 0)
            return;
        QString text = QString::fromUcs4(m_line.data() + from, static_cast<qsizetype>(length));
        if (!m_runs.empty() && m_runs.back().format == format)
            m_runs.back().text += text;
        else
            m_runs.push_back({std::move(text), format});
    }

    HighlightedLine take() { return std::move(m_runs); }

private:
    const Scalars& m_line;
    HighlightedLine m_runs;
};

QTextCharFormat coloured(const QTextCharFormat& base, const QColor& colour)
{
    QTextCharFormat format = base;
    format.setForeground(colour);
    return format;
}

// The formats of every token kind for one base and theme. Building them
// costs more than colouring a short line, and a code block passes the same
// base and theme for every line, so the last set is kept for the next call.
struct Palette
{
    QTextCharFormat base;
    QFont font;
    // Compared by fits() to detect a changed theme. The plain and background colours are left out
    // because no format here uses them; a new token colour has to be added to coloursOf as well,
    // or a stale palette would be reused.
    std::array<QColor, 7> colours;
    QTextCharFormat comment, keyword, string, number, type, builtin, preprocessor;

    static std::array<QColor, 7> coloursOf(const SyntaxTheme& theme)
    {
        return {theme.commentColor, theme.keywordColor, theme.stringColor,      theme.numberColor,
                theme.typeColor,    theme.builtinColor, theme.preprocessorColor};
    }

    bool fits(const QTextCharFormat& otherBase, const SyntaxTheme& theme) const
    {
        return base == otherBase && font == theme.font && colours == coloursOf(theme);
    }

    Palette(const QTextCharFormat& baseAttrs, const SyntaxTheme& theme)
        : base(baseAttrs), font(theme.font), colours(coloursOf(theme))
    {
        comment = coloured(base, theme.commentColor);
        keyword = coloured(base, theme.keywordColor);
        // The platform's monospaced face; its family name marks it as code.
        keyword.setFontFamilies({QStringLiteral("monospace")});
        keyword.setFontFixedPitch(true);
        keyword.setFontPointSize(theme.font.pointSizeF());
        keyword.setFontWeight(QFont::Bold);
        string = coloured(base, theme.stringColor);
        number = coloured(base, theme.numberColor);
        type = coloured(base, theme.typeColor);
        builtin = coloured(base, theme.builtinColor);
        preprocessor = coloured(base, theme.preprocessorColor);
    }
};

const Palette& paletteFor(const QTextCharFormat& baseAttrs, const SyntaxTheme& theme)
{
    // One palette per thread, so threads can highlight at once without a lock. The returned
    // reference lasts until the next call on the same thread with another base or theme, which
    // destroys the old palette.
    thread_local std::optional<Palette> last;
    if (!last || !last->fits(baseAttrs, theme))
        last.emplace(baseAttrs, theme);
    return *last;
}

// Length of a string literal starting at `position`, or 0 when none starts there.
std::size_t stringLiteralLength(const Scalars& line, std::size_t position, const LanguageSyntax& language,
                                const Delimiters& delimiters)
{
    // Applies only when the literal closes on this line: with """ as delimiter, """a""" has its
    // close at 4, giving 4 + 3 - 0 = 7. Otherwise the single-character rule below decides,
    // starting from the same position.
    if (startsAt(line, position, delimiters.multiline)) {
        const std::size_t close =
            findFrom(line, delimiters.multiline, position + delimiters.multiline.size());
        if (close != Scalars::npos)
            return close + delimiters.multiline.size() - position;
    }
    const char32_t quote = line[position];
    const bool isDelimiter =
        std::any_of(language.stringDelimiters.begin(), language.stringDelimiters.end(),
                    [quote](QChar delimiter) { return char32_t(delimiter.unicode()) == quote; });
    if (!isDelimiter)
        return 0;
    std::size_t index = position + 1;
    while (index < line.size()) {
        // A backslash also skips the scalar after it, so the inner quote of "a\"b" does not end
        // the literal and its length is 6. After a backslash at the end of the line, `index` is
        // one past the size, which is why the final return uses line.size().
        if (line[index] == U'\\') {
            index += 2;
            continue;
        }
        if (line[index] == quote)
            return index + 1 - position;
        ++index;
    }
    return line.size() - position;
}

std::size_t numberLength(const Scalars& line, std::size_t position)
{
    if (position >= line.size() || !isAsciiDigit(line[position]))
        return 0;
    std::size_t end = position + 1;
    // The prefix alone counts as a number of length 2; hex digits extend it, so 0x1F gives 4.
    if (line[position] == U'0' && end < line.size() && (line[end] == U'x' || line[end] == U'X')) {
        end = position + 2;
        while (end < line.size() && isHexDigit(line[end]))
            ++end;
    } else {
        while (end < line.size() && (isAsciiDigit(line[end]) || line[end] == U'_' || line[end] == U'.'))
            ++end;
    }
    // A one-letter suffix (2.5f) counts only when a non-word scalar follows it,
    // so "12ab" stays a number and a word.
    if (end < line.size() && (isAlphabetic(line[end]) || line[end] == U'_')) {
        // In "2.5f;" the follower is ';', so the f is taken and the length is 4; in "12ab" it is
        // 'b', so the length stays 2. On the last scalar of a line the letter is tested against
        // itself and left to the word branch.
        const char32_t next = end + 1 < line.size() ? line[end + 1] : line[end];
        if (!isWordScalar(next))
            ++end;
    }
    return end - position;
}

} // namespace

const LanguageSyntax* SyntaxHighlighter::language(const std::optional<QMimeType>& contentType,
                                                  const std::optional<QString>& fileExtension)
{
    QString key;
    // A given extension decides alone: if it is empty, unknown or has a leading dot, the result is
    // null even when the content type would name a language.
    if (fileExtension)
        key = *fileExtension;
    else if (contentType && contentType->isValid())
        key = contentType->preferredSuffix();
    else
        return nullptr;
    const auto& table = extensionTable();
    const auto found = table.constFind(key.toLower());
    return found == table.constEnd() ? nullptr : found.value();
}

HighlightedLine SyntaxHighlighter::highlightLine(const QString& text, const LanguageSyntax& language,
                                                 const SyntaxTheme& theme, const QTextCharFormat& baseAttrs,
                                                 bool& inBlockComment)
{
    const Scalars line = toScalars(text);
    const Delimiters delimiters(language);
    LineBuilder out(line);
    const Palette& palette = paletteFor(baseAttrs, theme);
    const QTextCharFormat& comment = palette.comment;

    std::size_t p = 0;
    // The flag must be false for the first line of a text. Without a close here, the whole line is
    // comment and the flag stays true; an empty line returns no runs and leaves it unchanged.
    if (inBlockComment) {
        const std::size_t close = findFrom(line, delimiters.blockEnd, 0);
        if (close == Scalars::npos) {
            out.append(0, line.size(), comment);
            return out.take();
        }
        p = close + delimiters.blockEnd.size();
        out.append(0, p, comment);
        inBlockComment = false;
    }

    // Counted from the start of the line, not from `p`, so a directive marker that follows a
    // closed comment is not the first non-blank scalar and gets no preprocessor colour.
    std::size_t firstNonBlank = 0;
    while (firstNonBlank < line.size() && (line[firstNonBlank] == U' ' || line[firstNonBlank] == U'\t'))
        ++firstNonBlank;

    const QTextCharFormat& keyword = palette.keyword;

    // Each branch appends exactly the scalars it moves `p` past, and at least one, so the loop
    // ends and no text is lost or repeated.
    while (p < line.size()) {
        if (startsAt(line, p, delimiters.blockStart)) {
            const std::size_t close = findFrom(line, delimiters.blockEnd, p + delimiters.blockStart.size());
            if (close != Scalars::npos) {
                const std::size_t end = close + delimiters.blockEnd.size();
                out.append(p, end - p, comment);
                p = end;
                continue;
            }
            out.append(p, line.size() - p, comment);
            inBlockComment = true;
            return out.take();
        }
        if (startsAt(line, p, delimiters.lineComment)) {
            out.append(p, line.size() - p, comment);
            return out.take();
        }
        // A literal is consumed whole, so a comment marker inside quotes is never tested as a
        // comment.
        if (const std::size_t length = stringLiteralLength(line, p, language, delimiters)) {
            out.append(p, length, palette.string);
            p += length;
            continue;
        }
        // Colours the whole rest of the line, a trailing comment included. A language whose line
        // comment begins with the same marker never gets here, as the comment test comes first.
        if (p == firstNonBlank && startsAt(line, p, delimiters.preprocessor)) {
            out.append(p, line.size() - p, palette.preprocessor);
            return out.take();
        }
        const char32_t scalar = line[p];
        if (isAsciiDigit(scalar) && (p == 0 || !isWordScalar(line[p - 1]))) {
            const std::size_t length = numberLength(line, p);
            out.append(p, length, palette.number);
            p += length;
            continue;
        }
        if (scalar == U'_' || isAlphabetic(scalar)) {
            std::size_t end = p + 1;
            // Digits join a word once it has begun, so "x1" is one word and its 1 is not coloured
            // as a number.
            while (end < line.size() && isWordScalar(line[end]))
                ++end;
            const QString word = QString::fromUcs4(line.data() + p, static_cast<qsizetype>(end - p));
            // The order settles a word listed in more than one set: keyword first, then type, then
            // constant.
            if (language.keywords.contains(word))
                out.append(p, end - p, keyword);
            else if (language.typeKeywords.contains(word))
                out.append(p, end - p, palette.type);
            else if (language.builtinConstants.contains(word))
                out.append(p, end - p, palette.builtin);
            else
                out.append(p, end - p, baseAttrs);
            p = end;
            continue;
        }
        // Spaces, operators and digits outside ASCII end up here one at a time; the builder joins
        // them.
        out.append(p, 1, baseAttrs);
        ++p;
    }
    return out.take();
}

} // namespace tarno
