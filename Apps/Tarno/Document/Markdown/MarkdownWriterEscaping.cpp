/*
 * Turns raw run text, code, link targets and picture placeholders into Markdown that reads back as
 * the same characters. The functions share no state: the inline writer calls the one that suits
 * each run, joins the results with emphasis delimiters, and passes the finished string to
 * escapeLineStart last. That order matters, because line-start characters can only be judged once
 * it is known what opens the line. The inTableCell flag goes through nearly all of them, since a
 * "|" or a line break that is harmless in a paragraph would break a table row.
 */
#include "Document/Markdown/MarkdownWriterInternal.h"

#include <algorithm>

namespace tarno::markdownwriter {

// Escaping: text, code, link targets and line starts written so that a
// reader takes them back as the text they were, not as Markdown syntax.

bool isHorizontalBlank(QChar c)
{
    // Tab is a control character in Unicode, so it is named apart from the space category, which
    // brings in no-break and em spaces. Line and paragraph separators have categories of their own
    // and don't count as blank.
    return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space;
}

// The result is a view into the caller's characters, so it must not outlive them. Text that is all
// blank comes back empty.
QStringView trimHorizontal(QStringView text)
{
    while (!text.isEmpty() && isHorizontalBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isHorizontalBlank(text.back()))
        text.chop(1);
    return text;
}

QString escapeMarkdown(QStringView text, Escape context, bool inTableCell)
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
            // Both are tested because link text inside a cell arrives with context linkText, and
            // only the flag tells that a cell surrounds it.
            if (context == Escape::tableCell || inTableCell)
                result += u'\\';
            break;
        case u']':
            // Elsewhere a "]" closes nothing, as each "[" of the text is already escaped.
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

QString codeSpan(const QString& code, bool inTableCell)
{
    qsizetype longest = 0;
    for (qsizetype i = 0; i < code.size();) {
        qsizetype length = 0;
        while (i + length < code.size() && code[i + length] == u'`')
            ++length;
        longest = std::max(longest, length);
        // Steps over a whole run of backticks, or over one other character, so the loop always
        // advances. For "a``b" the longest run is 2 and the fence gets 3.
        i += std::max<qsizetype>(length, 1);
    }
    const QString ticks(longest + 1, u'`');
    // CommonMark strips one space from each side of a span unless the span is all spaces, so
    // padding such code would add spaces to it.
    const bool allSpaces = std::all_of(code.begin(), code.end(), [](QChar c) { return c == u' '; });
    const bool pad = code.startsWith(u'`') || code.endsWith(u'`') ||
                     (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ') && !allSpaces);
    QString body = code;
    if (inTableCell)
        body.replace(u'|', QLatin1String("\\|"));
    return pad ? ticks + u' ' + body + u' ' + ticks : ticks + body + ticks;
}

QString linkDestination(const QTextCharFormat& format, bool inTableCell)
{
    const QString href = format.anchorHref();
    // "a(b)" ends at depth 0 and stays bare; "a(b" ends at 1, and "a)b(" drops below 0 at its
    // first parenthesis, so both need angle brackets.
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
    // Comes last so that it covers destination and title alike, and so that the backslashes added
    // here aren't doubled by the escaping above.
    if (inTableCell)
        out.replace(u'|', QLatin1String("\\|"));
    return out;
}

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
            // Looks for the start of the next placeholder rather than the first "]", so an alt
            // text may hold brackets: "[Image: a]b][Image]" gives "a]b", then an empty alt. The
            // last placeholder ends at the final character.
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
    // "*", "`" and "~" aren't listed: at this point they are either escaped already or delimiters
    // meant as syntax.
    if (c == u'#' || c == u'>' || c == u'-' || c == u'+' || c == u'|' ||
        (c == u':' && first + 1 < text.size() && text[first + 1] == u' ')) {
        QString result = text;
        result.insert(first, u'\\');
        return result;
    }
    // Only ASCII digits count, while isDigit also accepts those of other scripts. The backslash
    // goes before the punctuation, as one before a digit escapes nothing: "3. x" becomes "3\. x",
    // and "3.5" is left alone.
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

} // namespace tarno::markdownwriter
