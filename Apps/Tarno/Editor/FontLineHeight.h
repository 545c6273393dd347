#pragma once

// The height of a single line of a font as office documents lay it out: the
// face's ascent, descent and line gap from its own tables. Qt's ascent and
// descent leave the gap out, and for some faces come from other tables, so
// lines laid out by Qt alone come out a little short or tall.

#include <QtGlobal>

class QFont;
class QTextBlockFormat;

namespace tarno {

// Whether a line holds the face's gap between lines or only its ascent and
// descent.
enum class LineGap
{
    kept,
    left
};

// What the block's lines hold, as its document asks.
LineGap lineGapOf(const QTextBlockFormat& format);

// A single line of `font` on the point device, in points.
qreal singleLineHeight(const QFont& font, LineGap gap = LineGap::kept);

// How much taller a single line of `font` is than Qt's ascent plus descent
// on the point device (negative where Qt's are the larger).
qreal singleLineExtra(const QFont& font, LineGap gap = LineGap::kept);

// The height of a line whose single height is `single` under the block's
// line spacing: proportional spacing scales it, exact spacing replaces it,
// a minimum holds it up, a distance adds to it.
qreal spacedLineHeight(qreal single, const QTextBlockFormat& format);

// How far below the top of such a line its text stands: a minimum's extra
// height goes above the text, four fifths of an exact height's difference
// from the single one too (so a line set smaller than its font rises), and
// proportional spacing adds below it.
qreal spacedLineDrop(qreal single, qreal height, const QTextBlockFormat& format);

} // namespace tarno
