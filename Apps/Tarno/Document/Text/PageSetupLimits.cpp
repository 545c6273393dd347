/*
 * Judges whether a page's paper and margins leave room for text, and falls back in steps when they
 * do not, giving up the asked margins before the asked paper.
 */
#include "Document/Text/PageSetupLimits.h"

#include <cmath>

namespace tarno {

namespace {

// A paper larger than this is no paper (about 35 metres): it only feeds
// pagination with numbers that overflow the view.
constexpr double maximumPaperExtent = 100'000;

bool isLength(double value)
{
    return std::isfinite(value) && value >= 0;
}

} // namespace

bool leavesTextArea(const PageSetup& page)
{
    if (!isLength(page.width) || !isLength(page.height) || page.width > maximumPaperExtent ||
        page.height > maximumPaperExtent)
        return false;
    if (!isLength(page.marginTop) || !isLength(page.marginBottom) || !isLength(page.marginLeft) ||
        !isLength(page.marginRight))
        return false;
    // Paper of zero width passes the checks above but fails here, since nothing is left to reach
    // 72.
    return page.width - page.marginLeft - page.marginRight >= minimumTextExtent &&
           page.height - page.marginTop - page.marginBottom >= minimumTextExtent;
}

PageSetup usablePageSetup(const PageSetup& asked, const PageSetup& fallback)
{
    if (leavesTextArea(asked))
        return asked;
    // The copy keeps everything but the four margins. Paper 200 wide with side margins of 100
    // leaves 0; fallback margins of 50 leave 100, which passes.
    PageSetup paper = asked;
    paper.marginTop = fallback.marginTop;
    paper.marginBottom = fallback.marginBottom;
    paper.marginLeft = fallback.marginLeft;
    paper.marginRight = fallback.marginRight;
    if (leavesTextArea(paper))
        return paper;
    return fallback;
}

} // namespace tarno
