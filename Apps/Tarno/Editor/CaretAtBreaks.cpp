#include "Editor/CaretAtBreaks.h"

#include "Document/Text/BreakCharacters.h"
#include "Document/Text/SectionBreaks.h"

#include <QTextBlock>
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
    if (!block.isValid() || !isBodyBlock(block)) {
        return selected;
    }
    const QString text = block.text();
    const int at = std::clamp(clicked - block.position(), 0, int(text.size()));
    TextSpan span = selected;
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
