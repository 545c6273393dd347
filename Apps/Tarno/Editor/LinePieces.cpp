/*
 * Cuts a character range of one laid-out block at its line breaks and measures each part on its
 * own line.
 */
#include "Editor/LinePieces.h"

#include <QTextLayout>

#include <algorithm>

namespace tarno {

std::vector<LinePiece> linePieces(const QTextLayout& layout, int from, int to)
{
    std::vector<LinePiece> pieces;
    for (int k = 0; k < layout.lineCount(); ++k) {
        const QTextLine line = layout.lineAt(k);
        const int start = std::max(from, line.textStart());
        const int end = std::min(to, line.textStart() + line.textLength());
        // With lines [0, 10) and [10, 20), the range [10, 15) skips the first: start and end are
        // both 10.
        if (start >= end) {
            continue;
        }
        const qreal a = line.cursorToX(start);
        const qreal b = line.cursorToX(end);
        pieces.push_back({line, std::min(a, b), std::max(a, b)});
    }
    return pieces;
}

} // namespace tarno
