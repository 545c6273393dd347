/*
 * Splits one line of source code into coloured text runs and picks the language rules for a file.
 * A caller looks up the language, then passes the lines from top to bottom, because the block
 * comment flag is the one piece of state carried from line to line. Each line becomes code points
 * and is scanned left to right: helpers measure the token at the current position, the scan
 * appends that stretch and moves past it. The order of the tests in the scan decides which rule
 * wins when several match.
 */
#include "Document/SyntaxHighlighter.h"

#include <QHash>

#include <algorithm>
#include <string>
#include <utility>

namespace tarno {

namespace {

// Built on the first call and shared afterwards. It holds pointers, so the LanguageSyntax objects
// must outlive its use. Keys are lower case without a dot, as language() looks them up; an
// extension listed twice would keep the later entry.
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

// One element per code point, so a position never lands inside a surrogate pair: an emoji followed
// by "a" is three units in the QString but two scalars here.
Scalars toScalars(const QString& text)
{
    Scalars result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t scalar : text.toUcs4())
        result.push_back(scalar);
    return result;
}

// Number_Letter adds characters such as the Roman numeral U+2167, which isLetter() leaves out.
bool isAlphabetic(char32_t scalar)
{
    return QChar::isLetter(scalar) || QChar::category(scalar) == QChar::Number_Letter;
}

// ASCII only: a digit of another script starts neither a number nor a word, and it ends a word it
// follows.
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

    // An absent delimiter becomes an empty string, which startsAt() and findFrom() treat as no
    // match, so its rule switches itself off.
    explicit Delimiters(const LanguageSyntax& language)
    {
        const auto convert = [](const std::optional<QString>& text) {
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
    // The standard find() reports an empty needle at `from` itself; here a missing end delimiter
    // has to mean not found.
    if (needle.empty() || from > line.size())
        return Scalars::npos;
    return line.find(needle, from);
}

bool startsAt(const Scalars& line, std::size_t position, const Scalars& prefix)
{
    return !prefix.empty() && line.compare(position, prefix.size(), prefix) == 0 &&
           position + prefix.size() <= line.size();
}

// Collects the runs of one line in order. It keeps references to the line and the base format, so
// both must outlive it.
class LineBuilder
{
public:
    LineBuilder(const Scalars& line, const QTextCharFormat& base) : m_line(line), m_base(base) {}

    void append(std::size_t from, std::size_t length, const QTextCharFormat& format)
    {
        if (length == 0)
            return;
        QString text = QString::fromUcs4(m_line.data() + from, static_cast<qsizetype>(length));
        // Neighbours of equal format are joined: "a + b" with plain names is appended in five
        // pieces but ends as one run.
        if (!m_runs.empty() && m_runs.back().format == format)
            m_runs.back().text += text;
        else
            m_runs.push_back({std::move(text), format});
    }

    QTextCharFormat coloured(const QColor& colour) const
    {
        QTextCharFormat format = m_base;
        format.setForeground(colour);
        return format;
    }

    // Moves the runs out, so it has to be the last call on the builder.
    HighlightedLine take() { return std::move(m_runs); }

private:
    const Scalars& m_line;
    const QTextCharFormat& m_base;
    HighlightedLine m_runs;
};

// Length of a string literal starting at `position`, or 0 when none starts there.
std::size_t stringLiteralLength(const Scalars& line, std::size_t position, const LanguageSyntax& language,
                                const Delimiters& delimiters)
{
    // A multiline delimiter counts here only when it closes on this line. Otherwise the ordinary
    // quote rule takes over: if the plain quote is also a delimiter, """ab reads as the empty
    // literal "" and then as "ab up to the end of the line.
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
        if (line[index] == U'\\') {
            // Steps over the escaped scalar too, so \" does not close the literal. A backslash at
            // the very end pushes the index past the line, which merely ends the loop.
            index += 2;
            continue;
        }
        if (line[index] == quote)
            return index + 1 - position;
        ++index;
    }
    // An unclosed literal takes the rest of the line; nothing about it is carried to the next one.
    return line.size() - position;
}

// Gives 0 unless an ASCII digit stands at `position`. "0x1F" gives 4 and "1_000.5" gives 7; dots
// are not counted, so "1.2.3" is one number of length 5.
std::size_t numberLength(const Scalars& line, std::size_t position)
{
    if (position >= line.size() || !isAsciiDigit(line[position]))
        return 0;
    std::size_t end = position + 1;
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
        // At the end of the line the suffix itself is tested, and being a word scalar it stays
        // out: "2.5f;" gives 4, but "2.5f" ending the line gives 3.
        const char32_t next = end + 1 < line.size() ? line[end + 1] : line[end];
        if (!isWordScalar(next))
            ++end;
    }
    return end - position;
}

} // namespace

// A given extension decides alone: if it is unknown the result is null, even when the content type
// would have matched. Case is ignored but a dot is not, so "PY" is found and ".py" is not.
const LanguageSyntax* SyntaxHighlighter::language(const std::optional<QMimeType>& contentType,
                                                  const std::optional<QString>& fileExtension)
{
    QString key;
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

// `inBlockComment` is input and output: start it at false and pass the same variable for each
// following line. The runs joined together give back the whole line; an empty line gives no runs
// and leaves the flag as it was.
HighlightedLine SyntaxHighlighter::highlightLine(const QString& text, const LanguageSyntax& language,
                                                 const SyntaxTheme& theme, const QTextCharFormat& baseAttrs,
                                                 bool& inBlockComment)
{
    const Scalars line = toScalars(text);
    const Delimiters delimiters(language);
    LineBuilder out(line, baseAttrs);
    const QTextCharFormat comment = out.coloured(theme.commentColor);

    std::size_t p = 0;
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

    // Measured from the start of the line even when a comment has just closed on it, so a
    // directive after that comment is not coloured as one.
    std::size_t firstNonBlank = 0;
    while (firstNonBlank < line.size() && (line[firstNonBlank] == U' ' || line[firstNonBlank] == U'\t'))
        ++firstNonBlank;

    QTextCharFormat keyword = out.coloured(theme.keywordColor);
    {
        // The platform's monospaced face; its family name marks it as code.
        keyword.setFontFamilies({QStringLiteral("monospace")});
        keyword.setFontFixedPitch(true);
        keyword.setFontPointSize(theme.font.pointSizeF());
        keyword.setFontWeight(QFont::Bold);
    }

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
        // A literal is consumed whole, so comment openers inside it, as in "a // b", are not seen.
        if (const std::size_t length = stringLiteralLength(line, p, language, delimiters)) {
            out.append(p, length, out.coloured(theme.stringColor));
            p += length;
            continue;
        }
        if (p == firstNonBlank && startsAt(line, p, delimiters.preprocessor)) {
            out.append(p, line.size() - p, out.coloured(theme.preprocessorColor));
            return out.take();
        }
        const char32_t scalar = line[p];
        if (isAsciiDigit(scalar) && (p == 0 || !isWordScalar(line[p - 1]))) {
            const std::size_t length = numberLength(line, p);
            out.append(p, length, out.coloured(theme.numberColor));
            p += length;
            continue;
        }
        if (scalar == U'_' || isAlphabetic(scalar)) {
            std::size_t end = p + 1;
            while (end < line.size() && isWordScalar(line[end]))
                ++end;
            const QString word = QString::fromUcs4(line.data() + p, static_cast<qsizetype>(end - p));
            // The first set that holds the word wins, so a word listed as both keyword and type is
            // drawn as a keyword.
            if (language.keywords.contains(word))
                out.append(p, end - p, keyword);
            else if (language.typeKeywords.contains(word))
                out.append(p, end - p, out.coloured(theme.typeColor));
            else if (language.builtinConstants.contains(word))
                out.append(p, end - p, out.coloured(theme.builtinColor));
            else
                out.append(p, end - p, baseAttrs);
            p = end;
            continue;
        }
        // Just one scalar is passed on, so that a token starting at the next position is still
        // recognised.
        out.append(p, 1, baseAttrs);
        ++p;
    }
    return out.take();
}

} // namespace tarno
