#include "Window/DocumentCounts.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tarno {

namespace {

bool isWhiteSpace(char32_t c)
{
    // QChar::isSpace covers the separators (no-break space, U+2028, U+2029)
    // and the control white space (tab, line ends).
    return QChar::isSpace(c);
}

} // namespace

int graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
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
    bool inWord = false;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < length && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        const bool space = isWhiteSpace(c);
        if (!space && !inWord)
            ++counts.words;
        inWord = !space;
    }
    counts.characters = graphemeCount(text);
    counts.pages = std::max(1, counts.words / wordsPerPage);
    return counts;
}

} // namespace tarno
