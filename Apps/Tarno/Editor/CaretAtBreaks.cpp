#include "Editor/CaretAtBreaks.h"

#include "Document/Text/BreakCharacters.h"
#include "Document/Text/SectionBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarno {

namespace {

// The start of the breaks that stand right before `position` in its block.
int beforeBreaks(const QTextBlock& block, int position)
{
    const QString text = block.text();
    int offset = position - block.position();
    while (offset > 0 && offset <= text.size() && isPageOrSectionBreak(text[offset - 1])) {
        --offset;
    }
    return block.position() + offset;
}

// Where a triple click's paragraph ends: after its paragraph end when the
// next paragraph follows it in the same frame or cell; else before it, as
// a selection from the paragraph into a table grows to the whole table,
// and one into the next cell to whole cells.
int paragraphSelectionEnd(const QTextDocument& document, const QTextBlock& block)
{
    const int textEnd = block.position() + block.length() - 1;
    if (textEnd + 1 >= document.characterCount()) {
        return textEnd;
    }
    QTextCursor probe(const_cast<QTextDocument*>(&document));
    probe.setPosition(block.position());
    probe.setPosition(textEnd + 1, QTextCursor::KeepAnchor);
    const bool plain = !probe.hasComplexSelection() && probe.selectionStart() == block.position() &&
                       probe.selectionEnd() == textEnd + 1;
    return plain ? textEnd + 1 : textEnd;
}

} // namespace

int caretBesideBreaks(const QTextDocument& document, int position, CaretMove kind)
{
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid() || position <= block.position() ||
        !isPageOrSectionBreak(document.characterAt(position - 1)) || !isBodyBlock(block)) {
        return position;
    }
    if (kind == CaretMove::lineEnd) {
        return beforeBreaks(block, position);
    }
    // Mid-paragraph, the place after a break is the start of the next
    // page's line: a caret may stand there.
    const bool closesText = position == block.position() + block.length() - 1;
    const QTextBlock next = block.next();
    if (!closesText || !next.isValid()) {
        return position;
    }
    return kind == CaretMove::forward ? next.position() : beforeBreaks(block, position);
}

TextSpan tripleClickSpan(const QTextDocument& document, int clicked, TextSpan selected)
{
    const QTextBlock block = document.findBlock(clicked);
    if (!block.isValid()) {
        return selected;
    }
    TextSpan span = selected;
    span.to = std::min(span.to, paragraphSelectionEnd(document, block));
    span.to = std::max(span.to, span.from);
    if (!isBodyBlock(block)) {
        return span;
    }
    const QString text = block.text();
    const int at = std::clamp(clicked - block.position(), 0, int(text.size()));
    for (int k = at; k-- > 0;) {
        if (isPageOrSectionBreak(text[k])) {
            span.from = std::max(span.from, block.position() + k + 1);
            break;
        }
    }
    for (int k = at; k < text.size(); ++k) {
        if (isPageOrSectionBreak(text[k])) {
            span.to = std::min(span.to, block.position() + k);
            break;
        }
    }
    span.to = std::max(span.to, span.from);
    return span;
}

} // namespace tarno
