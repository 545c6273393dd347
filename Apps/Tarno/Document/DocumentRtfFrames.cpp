/*
 * Translates a framed paragraph's placement between the editor's model and the RTF layer's words.
 * Three tables pair the enum values and serve both directions, so a pair added to one is written
 * and read alike. The model leaves width, height and alignment out when they are unset, where RTF
 * uses zero or Place::offset, and the two functions map one form of absence to the other.
 */
#include "Document/DocumentRtfFrames.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace tarno {

namespace {

using Frame = FramePlacement;

constexpr std::array<std::pair<Frame::Anchor, RtfFrame::From>, 3> anchors{{
    {Frame::Anchor::text, RtfFrame::From::text},
    {Frame::Anchor::margin, RtfFrame::From::margin},
    {Frame::Anchor::page, RtfFrame::From::page},
}};
constexpr std::array<std::pair<Frame::Alignment, RtfFrame::Place>, 5> alignments{{
    {Frame::Alignment::left, RtfFrame::Place::start},
    {Frame::Alignment::center, RtfFrame::Place::center},
    {Frame::Alignment::right, RtfFrame::Place::end},
    {Frame::Alignment::inside, RtfFrame::Place::inside},
    {Frame::Alignment::outside, RtfFrame::Place::outside},
}};
constexpr std::array<std::pair<Frame::VerticalAlignment, RtfFrame::Place>, 5> verticalAlignments{{
    {Frame::VerticalAlignment::top, RtfFrame::Place::start},
    {Frame::VerticalAlignment::center, RtfFrame::Place::center},
    {Frame::VerticalAlignment::bottom, RtfFrame::Place::end},
    {Frame::VerticalAlignment::inside, RtfFrame::Place::inside},
    {Frame::VerticalAlignment::outside, RtfFrame::Place::outside},
}};

// Finds the first pair holding the model's value, and returns `none` for a value the table lacks.
template <class Model, class Rtf, std::size_t N>
Rtf rtfOf(const std::array<std::pair<Model, Rtf>, N>& table, Model model, Rtf none)
{
    for (const auto& [own, rtf] : table) {
        if (own == model)
            return rtf;
    }
    return none;
}

// The reverse search. No alignment table lists Place::offset, so a frame placed by its offset
// comes back with no alignment, just as rtfFrameOf found it.
template <class Model, class Rtf, std::size_t N>
std::optional<Model> modelOf(const std::array<std::pair<Model, Rtf>, N>& table, Rtf rtf)
{
    for (const auto& [own, stated] : table) {
        if (stated == rtf)
            return own;
    }
    return std::nullopt;
}

} // namespace

RtfFrame rtfFrameOf(const FramePlacement& frame)
{
    RtfFrame rtf;
    rtf.width = frame.width.value_or(0);
    // A height under the automatic rule is dropped, leaving the RTF height unset. A height of 40
    // with the exact rule gives 40 and exactHeight true; under atLeast it gives 40 and false.
    if (frame.height && frame.heightRule != Frame::HeightRule::automatic) {
        rtf.height = *frame.height;
        rtf.exactHeight = frame.heightRule == Frame::HeightRule::exact;
    }
    rtf.horizontalFrom = rtfOf(anchors, frame.horizontalFrom(), RtfFrame::From::text);
    rtf.horizontal = frame.horizontalAlignment
                         ? rtfOf(alignments, *frame.horizontalAlignment, RtfFrame::Place::offset)
                         : RtfFrame::Place::offset;
    rtf.x = frame.x;
    // A frame that names no anchor down the page stands against the margins.
    rtf.verticalFrom =
        rtfOf(anchors, frame.verticalAnchor.value_or(Frame::Anchor::margin), RtfFrame::From::margin);
    rtf.vertical = frame.verticalAlignment
                       ? rtfOf(verticalAlignments, *frame.verticalAlignment, RtfFrame::Place::offset)
                       : RtfFrame::Place::offset;
    rtf.y = frame.y;
    rtf.horizontalSpace = frame.horizontalSpace;
    rtf.verticalSpace = frame.verticalSpace;
    rtf.noWrap = frame.wrap == Frame::Wrap::notBeside;
    return rtf;
}

FramePlacement framePlacementOf(const RtfFrame& rtf)
{
    FramePlacement frame;
    // Zero is what rtfFrameOf writes for a missing width, so it must not come back as a width of
    // 0.
    if (rtf.width > 0)
        frame.width = rtf.width;
    if (rtf.height > 0) {
        frame.height = rtf.height;
        frame.heightRule = rtf.exactHeight ? Frame::HeightRule::exact : Frame::HeightRule::atLeast;
    }
    frame.horizontalAnchor = modelOf(anchors, rtf.horizontalFrom);
    frame.horizontalAlignment = modelOf(alignments, rtf.horizontal);
    frame.x = rtf.x;
    // The anchor is stated on return even if the model had none: a frame without a vertical anchor
    // is written as margin and read back as an explicit margin.
    frame.verticalAnchor = modelOf(anchors, rtf.verticalFrom);
    frame.verticalAlignment = modelOf(verticalAlignments, rtf.vertical);
    frame.y = rtf.y;
    frame.horizontalSpace = rtf.horizontalSpace;
    frame.verticalSpace = rtf.verticalSpace;
    if (rtf.noWrap)
        frame.wrap = Frame::Wrap::notBeside;
    return frame;
}

} // namespace tarno
