#include "Window/DocumentCounts.h"

#include "Document/Text/ListMarkers.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tarno {

namespace {

bool isWhiteSpace(char32_t c)
{
    // QChar::isSpace covers the separators (no-break space, U+2028, U+2029)
    // and the control white space (tab, line ends, the page break). A
    // section break separates what stands either side of it as a page
    // break does, and is no word of its own.
    return QChar::isSpace(c) || c == 0x1D;
}

} // namespace

int graphemeCount(const QString& text)
{
    // The counts follow every key, so the boundary finder, slow on a whole
    // book, only sees the lines that need it: below U+0300 no character
    // joins its neighbour, CR aside, and a line feed always ends a cluster.
    int count = 0;
    const qsizetype length = text.size();
    qsizetype start = 0;
    while (start < length) {
        const qsizetype feed = text.indexOf(u'\n', start);
        const qsizetype end = feed < 0 ? length : feed + 1;
        const QStringView line = QStringView(text).mid(start, end - start);
        const bool simple =
            std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
        if (simple) {
            count += int(line.size());
        } else {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
            while (finder.toNextBoundary() != -1)
                ++count;
        }
        start = end;
    }
    return count;
}

QString graphemePrefix(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int k = 0; k < count; ++k) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}

DocumentCounts DocumentCounts::of(const QString& text)
{
    DocumentCounts counts;
    // Bullets and quote bars stand in the text in front of their items, but
    // nobody wrote them as words.
    const auto isMarker = [](char32_t c) {
        return !QChar::requiresSurrogates(c) &&
               (isListGlyph(QChar(char16_t(c))) || isQuoteBar(QChar(char16_t(c))));
    };
    bool inWord = false;
    bool onlyMarkers = false;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < length && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        const bool space = isWhiteSpace(c);
        if (space && inWord && !onlyMarkers)
            ++counts.words;
        if (!space && !inWord)
            onlyMarkers = true;
        if (!space)
            onlyMarkers = onlyMarkers && isMarker(c);
        inWord = !space;
    }
    if (inWord && !onlyMarkers)
        ++counts.words;
    counts.characters = graphemeCount(text);
    counts.pages = std::max(1, counts.words / wordsPerPage);
    return counts;
}

} // namespace tarno
