#pragma once

// The two lines of a "double" border as the format sizes them: the inner
// line, the gap and the outer line (style:border-line-width), together as
// wide as the border's width.

#include "TarnoEngine/RichDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarno {

struct OdtTwoLines
{
    BorderLine::Style style = BorderLine::Style::doubled;
    // Each line's width for doubled, else the thick one's (points).
    double width = 0;
};

// Reads a double border of `total` points: its line widths when `widths`
// states three lengths, else two equal lines a line apart.
OdtTwoLines odtTwoLines(double total, std::optional<std::string_view> widths);

// The border's whole width for a line of `width` points drawn as `style`
// (one of the two-line styles), and its style:border-line-width value.
double odtTwoLinesTotal(BorderLine::Style style, double width);
std::string odtTwoLinesWidths(BorderLine::Style style, double width);

} // namespace tarno
