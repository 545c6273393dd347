#pragma once

// The characters of the body text that end a page (U+000C) or a section
// (U+001D) and show nothing, and the hidden characters a selection may start
// with before its first shown one.

#include <QChar>

class QTextDocument;

namespace tarno {

inline bool isPageOrSectionBreak(QChar c)
{
    return c == QChar(0x0C) || c == QChar(0x1D);
}

// The first position in [from, to) whose character shows: not a page or
// section break, a paragraph end or a table's frame mark. `from` when all
// of them are hidden. Looks at a few characters at most, so a selection
// costs the same whatever its length.
int firstShownPosition(const QTextDocument& document, int from, int to);

} // namespace tarno
