#include "Window/DocumentCounts.h"

#include "Commands/ListHelper.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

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

int wordCount(const QString& text)
{
    int words = 0;
    // Bullets and quote bars stand in the text in front of their items, but
    // nobody wrote them as words; nor is a picture or a rule, which stands
    // in the text as an object character (a rule saved as a paragraph's
    // border has none).
    const auto isMarker = [](char32_t c) {
        return c == QChar::ObjectReplacementCharacter ||
               (!QChar::requiresSurrogates(c) &&
                (isListGlyph(QChar(char16_t(c))) || isQuoteBar(QChar(char16_t(c)))));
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
            ++words;
        if (!space && !inWord)
            onlyMarkers = true;
        if (!space)
            onlyMarkers = onlyMarkers && isMarker(c);
        inWord = !space;
    }
    if (inWord && !onlyMarkers)
        ++words;
    return words;
}

// The length of the label a list item shows in front of its text, with the
// tab or blanks after it; 0 for any other paragraph.
int listLabelLength(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    const std::optional<QString> markerFormat = stringValue(format, TextKeys::listMarkerFormat);
    const std::optional<ListTypeValue> listType =
        parseListType(paragraphString(block, TextKeys::tarnoListType).value_or(QString()));
    if (!markerFormat && !listType)
        return 0;
    const QString text = block.text();
    const auto withSeparator = [&text](qsizetype length) {
        if (length <= 0 || length >= text.size() || (text[length] != u'\t' && text[length] != u' '))
            return 0;
        while (length < text.size() && (text[length] == u'\t' || text[length] == u' '))
            ++length;
        return int(length);
    };
    // The label an opened file gave its items ("3.1.", "Step 2:").
    if (const std::optional<QString> label = stringValue(format, TextKeys::listLabel);
        label && !label->isEmpty()) {
        const ListLabelMatch match = matchListLabel(*label, listType ? listType->level : 0,
                                                    listTypeForMarkerFormat(markerFormat.value_or(QString()))
                                                        .value_or(ParagraphStyle::ListType::numbered),
                                                    text);
        if (const int length = withSeparator(match.length))
            return length;
    }
    // A bullet, a task's box, or a number or letters with their stop.
    if (!text.isEmpty() && (text[0] == QChar(0x2610) || text[0] == QChar(0x2611)))
        return withSeparator(1);
    const std::optional<QString> marker =
        ListHelper::extractMarkerPrefix(text, ListHelper::MarkerContext::listParagraph);
    return marker ? withSeparator(marker->size()) : 0;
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

DocumentCounts DocumentCounts::of(const QTextDocument& document)
{
    const CanonicalText canonical(document);
    QString words = canonical.text();
    for (const CanonicalText::Block& block : canonical.blocks()) {
        // Blanked where they stand, so the words either side stay apart.
        const int label =
            std::min(listLabelLength(document.findBlockByNumber(block.blockNumber)), block.length);
        std::fill_n(words.begin() + block.offset, label, u' ');
    }
    DocumentCounts counts;
    counts.words = wordCount(words);
    counts.characters = graphemeCount(canonical.text());
    counts.pages = std::max(1, counts.words / wordsPerPage);
    return counts;
}

DocumentCounts DocumentCounts::of(const QString& text)
{
    DocumentCounts counts;
    counts.words = wordCount(text);
    counts.characters = graphemeCount(text);
    counts.pages = std::max(1, counts.words / wordsPerPage);
    return counts;
}

} // namespace tarno
