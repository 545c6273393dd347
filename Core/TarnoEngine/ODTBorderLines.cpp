/*
 * Converts between a double border's three stored widths and the model's style with a single line
 * width. Reading classifies the border by comparing its inner and outer lines; writing rebuilds
 * all three parts from the one width, so an unusual gap or thin line is not carried over.
 */
#include "TarnoEngine/ODTBorderLines.h"

#include "TarnoEngine/ODTContentWriter.h"
#include "TarnoEngine/ODTStylesParser.h"

#include <cmath>
#include <vector>

namespace tarno {

namespace {

struct Parts
{
    double inner = 0, gap = 0, outer = 0;
};

// For the uneven styles the gap is as wide as the thin line; for the others all three parts are
// equal, so a width of 1 totals 3.
Parts partsOf(BorderLine::Style style, double width)
{
    const double thin = width * thinLineShare;
    switch (style) {
    case BorderLine::Style::thinThick:
        return {thin, thin, width};
    case BorderLine::Style::thickThin:
        return {width, thin, thin};
    default:
        return {width, width, width};
    }
}

} // namespace

OdtTwoLines odtTwoLines(double total, std::optional<std::string_view> widths)
{
    std::vector<double> lengths;
    while (widths && !widths->empty()) {
        const auto space = widths->find(' ');
        const std::string_view token = widths->substr(0, space);
        *widths = space == std::string_view::npos ? std::string_view() : widths->substr(space + 1);
        // Repeated spaces give empty tokens, which are not lengths.
        if (token.empty())
            continue;
        const auto length = parseODTLength(token);
        if (!length || !std::isfinite(*length) || *length < 0)
            break;
        lengths.push_back(*length);
    }
    // The gap may be zero but neither line may. Otherwise the stated widths are dropped: a total
    // of 3 becomes two lines of 1.
    if (lengths.size() != 3 || !(lengths[0] > 0) || !(lengths[2] > 0))
        return {BorderLine::Style::doubled, total / 3};
    const double inner = lengths[0];
    const double outer = lengths[2];
    // Lines within a tenth of each other are a plain double line.
    if (std::abs(inner - outer) <= 0.1 * std::max(inner, outer))
        return {BorderLine::Style::doubled, (inner + outer) / 2};
    // Widths of 0.5, 0.5 and 2 points differ by more than 0.2, so they give thinThick with width
    // 2.
    if (inner < outer)
        return {BorderLine::Style::thinThick, outer};
    return {BorderLine::Style::thickThin, inner};
}

double odtTwoLinesTotal(BorderLine::Style style, double width)
{
    const Parts parts = partsOf(style, width);
    return parts.inner + parts.gap + parts.outer;
}

std::string odtTwoLinesWidths(BorderLine::Style style, double width)
{
    const Parts parts = partsOf(style, width);
    return odtwriter::points(parts.inner) + ' ' + odtwriter::points(parts.gap) + ' ' +
           odtwriter::points(parts.outer);
}

} // namespace tarno
