#pragma once

// The sizes text may be set at, one rule for every road into the editor's
// text: each file reader, a paste and the editor's own clipboard form.
// Fonts far larger cannot be measured (the font engine gives up at about
// 50,000 points and the layout then fails), and no editor sets one smaller.

#include <cmath>

namespace tarno {

// In points; a pixel size keeps the same bounds, since the layout measures
// on a device where a pixel is a point. 1,638 points is the largest size a
// DOCX can hold (half-points in its largest measure).
inline constexpr double minFontSize = 1;
inline constexpr double maxFontSize = 1'638;

// `points` brought within the bounds. A value that is no number counts as
// the smallest; callers that can tell "no size" from a size drop it instead.
inline double boundedFontSize(double points)
{
    if (!(points >= minFontSize))
        return minFontSize;
    return std::fmin(points, maxFontSize);
}

} // namespace tarno
