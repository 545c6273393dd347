#include "Document/Text/BreakCharacters.h"

#include <QTextDocument>

#include <algorithm>

namespace tarno {

namespace {

// More hidden characters than this in a row are a run of empty paragraphs
// the user chose to select: the first of them decides.
constexpr int maximumSkipped = 16;

bool isHidden(QChar c)
{
    return isPageOrSectionBreak(c) || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

} // namespace

int firstShownPosition(const QTextDocument& document, int from, int to)
{
    const int last = std::min(to, from + maximumSkipped);
    for (int position = from; position < last; ++position) {
        if (!isHidden(document.characterAt(position)))
            return position;
    }
    return from;
}

} // namespace tarno
