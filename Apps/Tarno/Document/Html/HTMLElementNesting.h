#pragma once

// Elements nested in elements (divisions in divisions, spans in spans), held
// to a depth Qt's HTML reader handles cheaply. Its reader resolves each
// element's style through all of the element's ancestors, so its cost grows
// with the square of the depth: twenty thousand nested divisions take
// seconds, a hundred thousand many minutes. No page is written that deep;
// a file that is opens as its text.
//
// Tables are left to HTMLTableNesting, which holds them to their own, far
// smaller depth.

#include <QString>

#include <cstddef>

namespace tarno {

class HTMLElementNesting
{
public:
    HTMLElementNesting() = delete;

    // Far deeper than pages nest their elements.
    static constexpr std::size_t maxDepth = 100;

    // `html` with each element that would open deeper than `depth` taken
    // out, with its end tag: a block element's start and end then start a
    // paragraph, an inline one's leave nothing. The text is kept; markup
    // no deeper than that is left exactly as written.
    static QString capped(const QString& html, std::size_t depth = maxDepth);
};

} // namespace tarno
