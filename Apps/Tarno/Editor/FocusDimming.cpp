/*
 * Turns a caret position into the range to leave bright and hands the layout dimmed selections for
 * the text on either side of it. The caller keeps the last range between calls, and update returns
 * early while it is unchanged. Clearing resets that range to one update never stores, so the next
 * update of a text that isn't empty dims again.
 */
#include "Editor/FocusDimming.h"

#include "Editor/PagedLayout.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

namespace tarno {

TextRange FocusDimming::sentenceRange(const QString& text, int index)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    int start = 0;
    // For "One. Two." the boundaries are 5 and 9, so index 6 gives start 5 and length 4. Index 9,
    // past the last character, is in no sentence and gets the whole text.
    for (int end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (start > index) {
            break;
        }
        if (end > index) {
            return {start, end - start};
        }
        start = end;
    }
    return {0, int(text.size())};
}

TextRange FocusDimming::undimmedRange(const QTextDocument& body, int position)
{
    // Without the final paragraph separator, which no caret stands on.
    const int length = body.characterCount() - 1;
    if (length < 1) {
        return {-1, 0};
    }
    const int caret = std::clamp(position, 0, length - 1);
    const QTextBlock block = body.findBlock(caret);
    const QString text = block.text();
    const TextRange sentence = sentenceRange(text, caret - block.position());
    // True both for a paragraph of one sentence and when sentenceRange fell back to the whole
    // text. The minimum below drops the document's final separator: "Hello" alone has block length
    // 6 but gets 5.
    if (sentence.length == int(text.size())) {
        // The paragraph with its separator, as a paragraph range has it.
        return {block.position(), std::min(block.length(), length - block.position())};
    }
    return {block.position() + sentence.location, sentence.length};
}

void FocusDimming::update(PagedLayout& layout, const QColor& textColor, int position, TextRange& current)
{
    QTextDocument* body = layout.document();
    const TextRange range = undimmedRange(*body, position);
    if (range.location < 0 || range == current) {
        return;
    }
    current = range;
    QColor dim = textColor;
    dim.setAlphaF(dimAlpha);
    QTextCharFormat format;
    format.setForeground(dim);
    // A background, even a clear one, makes the text layout draw every
    // range: two text-only ranges on one line would otherwise draw only the
    // first.
    format.setBackground(Qt::transparent);
    QList<QAbstractTextDocumentLayout::Selection> selections;
    auto dimRange = [&](int from, int to) {
        if (to <= from) {
            return;
        }
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(body);
        selection.cursor.setPosition(from);
        selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
        selection.format = format;
        selections.append(selection);
    };
    // Pictures and rules are left out: the layout would draw them as
    // selected objects.
    auto dimSpan = [&](int from, int to) {
        // The first block may begin before the span, so objects ahead of it are skipped. At each
        // object inside, the text before it is dimmed and the span's start moves past it: 0 to 10
        // with a picture at 4 gives 0 to 4 and 5 to 10.
        for (QTextBlock block = body->findBlock(from); block.isValid() && block.position() < to;
             block = block.next()) {
            const QString text = block.text();
            for (qsizetype k = text.indexOf(QChar::ObjectReplacementCharacter); k >= 0;
                 k = text.indexOf(QChar::ObjectReplacementCharacter, k + 1)) {
                const int object = block.position() + int(k);
                if (object >= from && object < to) {
                    dimRange(from, object);
                    from = object + 1;
                }
            }
        }
        dimRange(from, to);
    };
    dimSpan(0, range.location);
    dimSpan(range.location + range.length, body->characterCount() - 1);
    layout.setExtraSelections(selections, PagedLayout::ExtraSelectionSet::focusDimming);
}

void FocusDimming::clear(PagedLayout& layout, TextRange& current)
{
    layout.setExtraSelections({}, PagedLayout::ExtraSelectionSet::focusDimming);
    current = {-1, 0};
}

} // namespace tarno
