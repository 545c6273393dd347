/*
 * Finds the occurrences of a pattern in a text, either literally or as a regular expression. Both
 * matchSearch() forms end in one dispatcher, which turns away an empty pattern and then hands on
 * to plainSearch() or regexSearch(). The plain path may compare folded copies yet reports offsets
 * into the original, which works because foldedForSearch() replaces code units in place and never
 * changes the length. An empty optional means that no search took place or that it failed; an
 * empty vector means that one ran and found nothing.
 */
#include "Window/MatchSearch.h"

#include <QRegularExpression>

namespace tarno {

namespace {

// Backtracking past this many steps means no hits rather than a hang.
constexpr auto enginePrefix = "(*ANY)(*LIMIT_MATCH=1000000)";

// Needs an offset of at least 1. A lone surrogate comes back as its own value.
char32_t codePointBefore(const QString& text, qsizetype at)
{
    const QChar low = text.at(at - 1);
    if (low.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), low);
    return low.unicode();
}

char32_t codePointAt(const QString& text, qsizetype at)
{
    const QChar high = text.at(at);
    if (high.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(high, text.at(at + 1));
    return high.unicode();
}

bool isWordCharacter(char32_t c)
{
    return c == U'_' || QChar::isLetter(c) || QChar::isNumber(c);
}

// Both ends of the text count as boundaries. In "a cat, cats" the "cat" from 2 to 5 passes between
// a space and a comma, while the one from 7 to 10 fails on the "s".
bool isWholeWord(const QString& text, qsizetype from, qsizetype to)
{
    if (from > 0 && isWordCharacter(codePointBefore(text, from)))
        return false;
    return to >= text.size() || !isWordCharacter(codePointAt(text, to));
}

// The pattern must not be empty: indexOf() would find an empty needle at the same offset each time
// and the loop would never end.
std::vector<TextRange> plainSearch(const QString& text, const QString& folded, const QString& pattern,
                                   FindOptions options)
{
    const QString& haystack = options.caseSensitive ? text : folded;
    const QString needle = options.caseSensitive ? pattern : foldedForSearch(pattern);
    std::vector<TextRange> hits;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(needle, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        const qsizetype end = at + needle.size();
        // The neighbours are read from the original text at offsets found in the haystack, so the
        // two must have the same length.
        if (!options.wholeWord || isWholeWord(text, at, end))
            hits.push_back({int(at), int(needle.size())});
        // Going on from the end keeps hits apart: "aa" in "aaaa" is found at 0 and 2, not at 1.
        from = end;
    }
    return hits;
}

// An engine error partway drops the hits gathered so far, so a caller never gets a partial list.
// The wholeWord option is not consulted here.
std::optional<std::vector<TextRange>> regexSearch(const QString& text, const QString& pattern,
                                                  FindOptions options)
{
    QRegularExpression::PatternOptions flags =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.caseSensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    // The prefix has to come first: the engine accepts such settings only at the very start of a
    // pattern.
    const QRegularExpression expression(QLatin1String(enginePrefix) + pattern, flags);
    if (!expression.isValid())
        return std::nullopt;
    std::vector<TextRange> hits;
    qsizetype offset = 0;
    // The engine checks the whole text's encoding on every call unless told
    // not to; once is enough, or a search with many hits grows with the
    // square of the text. Every later offset is on a character boundary.
    QRegularExpression::MatchOptions check = QRegularExpression::NoMatchOption;
    // The end of the text is a valid offset, since an empty hit can lie there: "a*" in "ab" gives
    // {0, 1}, {1, 0} and {2, 0}, and offset 3 then ends the loop.
    while (offset <= text.size()) {
        const QRegularExpressionMatch match =
            expression.match(text, offset, QRegularExpression::NormalMatch, check);
        check = QRegularExpression::DontCheckSubjectStringMatchOption;
        // An engine error (such as the match limit) is not a "no match".
        if (!match.isValid())
            return std::nullopt;
        if (!match.hasMatch())
            break;
        const qsizetype start = match.capturedStart();
        const qsizetype length = match.capturedLength();
        hits.push_back({int(start), int(length)});
        if (length > 0) {
            offset = start + length;
        } else {
            // An empty hit moves on by one character so every search ends.
            const bool pair = start + 1 < text.size() && text.at(start).isHighSurrogate() &&
                              text.at(start + 1).isLowSurrogate();
            offset = start + (pair ? 2 : 1);
        }
    }
    return hits;
}

} // namespace

// A lower-case form is written only if it takes as many code units as the character it replaces;
// otherwise the character stays as it was.
QString foldedForSearch(const QString& text)
{
    QString folded = text;
    QChar* out = folded.data();
    const qsizetype size = folded.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < size && out[i + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, out[i + 1]));
            if (QChar::requiresSurrogates(lower)) {
                out[i] = QChar(QChar::highSurrogate(lower));
                out[i + 1] = QChar(QChar::lowSurrogate(lower));
            }
            i += 2;
            continue;
        }
        if (c.unicode() < 0x80) {
            if (c.unicode() >= u'A' && c.unicode() <= u'Z')
                out[i] = QChar(char16_t(c.unicode() + (u'a' - u'A')));
            ++i;
            continue;
        }
        const char32_t lower = QChar::toLower(char32_t(c.unicode()));
        if (!QChar::requiresSurrogates(lower))
            out[i] = QChar(char16_t(lower));
        ++i;
    }
    return folded;
}

std::optional<std::vector<TextRange>> matchSearch(const QString& text, const QString& pattern,
                                                  FindOptions options)
{
    // Folding walks the whole text, so it is done only when plainSearch() will read the result.
    const bool folds = !options.caseSensitive && !options.useRegex && !pattern.isEmpty();
    return matchSearch(text, folds ? foldedForSearch(text) : QString(), pattern, options);
}

// The folded text must come from this same text, or the offsets mean nothing. It is ignored for
// regular expressions and case-sensitive searches, where it may be empty.
std::optional<std::vector<TextRange>> matchSearch(const QString& text, const QString& foldedText,
                                                  const QString& pattern, FindOptions options)
{
    if (pattern.isEmpty())
        return std::nullopt;
    return options.useRegex ? regexSearch(text, pattern, options)
                            : plainSearch(text, foldedText, pattern, options);
}

} // namespace tarno
