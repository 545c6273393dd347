/*
 * Turns the attribute text of a picture anchor or a paragraph frame into PictureAnchor and
 * FramePlacement values in points, and a frame back into markup. Names go through constant tables
 * searched from either side, so one table serves both reading and writing and the two directions
 * cannot drift apart. Measurements go through points() on the way in and appendPoints() on the way
 * out, which share the same bounds and take the unit as a divisor or a factor. The functions keep
 * no state and need no order of calls. Names not found and unreadable numbers are not reported as
 * errors: they become an empty optional, a default or zero.
 */
#include "TarnoEngine/DocxPlacement.h"

#include "TarnoEngine/DocxValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace tarno::docx {

namespace {

// English Metric Units in a point.
constexpr double emusPerPoint = 12'700;
// An offset or distance further than this from its edge is clamped: it
// places the picture or frame off any page.
constexpr double maxPlacementPoints = maxImageExtentPoints;

// Compares exactly, case included, one entry after another; the tables are short enough for that.
// An empty result leaves the choice to the caller, which either passes the absence on or puts a
// default in its place.
template <typename Value, std::size_t N>
std::optional<Value> byName(const std::array<std::pair<std::string_view, Value>, N>& names,
                            std::string_view name)
{
    for (const auto& [known, value] : names) {
        if (known == name)
            return value;
    }
    return std::nullopt;
}

// The returned view points into a string literal of the table, so it stays valid after the call. A
// value missing from the table gives the name of the first entry, so which entry stands first
// matters, and a new enumerator needs its own row or it is written under that name.
template <typename Value, std::size_t N>
std::string_view nameOf(const std::array<std::pair<std::string_view, Value>, N>& names, Value value)
{
    for (const auto& [known, named] : names) {
        if (named == value)
            return known;
    }
    return names.front().first;
}

using HorizontalFrom = PictureAnchor::HorizontalFrom;
using VerticalFrom = PictureAnchor::VerticalFrom;
constexpr std::array<std::pair<std::string_view, HorizontalFrom>, 8> horizontalNames{{
    {"column", HorizontalFrom::column},
    {"margin", HorizontalFrom::margin},
    {"page", HorizontalFrom::page},
    {"character", HorizontalFrom::character},
    {"leftMargin", HorizontalFrom::leftMargin},
    {"rightMargin", HorizontalFrom::rightMargin},
    {"insideMargin", HorizontalFrom::insideMargin},
    {"outsideMargin", HorizontalFrom::outsideMargin},
}};
constexpr std::array<std::pair<std::string_view, VerticalFrom>, 8> verticalNames{{
    {"paragraph", VerticalFrom::paragraph},
    {"line", VerticalFrom::line},
    {"margin", VerticalFrom::margin},
    {"page", VerticalFrom::page},
    {"topMargin", VerticalFrom::topMargin},
    {"bottomMargin", VerticalFrom::bottomMargin},
    {"insideMargin", VerticalFrom::insideMargin},
    {"outsideMargin", VerticalFrom::outsideMargin},
}};
using Alignment = PictureAnchor::Alignment;
// Both directions share one Alignment type, so start is "left" here and "top" in the table below.
// "center", "inside" and "outside" mean the same value in both, which anchorAlignment() relies on.
constexpr std::array<std::pair<std::string_view, Alignment>, 5> horizontalAlignmentNames{{
    {"left", Alignment::start},
    {"center", Alignment::center},
    {"right", Alignment::end},
    {"inside", Alignment::inside},
    {"outside", Alignment::outside},
}};
constexpr std::array<std::pair<std::string_view, Alignment>, 5> verticalAlignmentNames{{
    {"top", Alignment::start},
    {"center", Alignment::center},
    {"bottom", Alignment::end},
    {"inside", Alignment::inside},
    {"outside", Alignment::outside},
}};
using Wrap = PictureAnchor::Wrap;
// The keys are element names without their prefix, not attribute values as in the other tables.
constexpr std::array<std::pair<std::string_view, Wrap>, 5> wrapElements{{
    {"wrapNone", Wrap::none},
    {"wrapSquare", Wrap::square},
    {"wrapTight", Wrap::tight},
    {"wrapThrough", Wrap::through},
    {"wrapTopAndBottom", Wrap::topAndBottom},
}};
using WrapSide = PictureAnchor::WrapSide;
constexpr std::array<std::pair<std::string_view, WrapSide>, 4> wrapSideNames{{
    {"bothSides", WrapSide::bothSides},
    {"left", WrapSide::left},
    {"right", WrapSide::right},
    {"largest", WrapSide::largest},
}};

using Anchor = FramePlacement::Anchor;
constexpr std::array<std::pair<std::string_view, Anchor>, 3> frameAnchorNames{{
    {"text", Anchor::text},
    {"margin", Anchor::margin},
    {"page", Anchor::page},
}};
using FrameAlignment = FramePlacement::Alignment;
constexpr std::array<std::pair<std::string_view, FrameAlignment>, 5> frameAlignmentNames{{
    {"left", FrameAlignment::left},
    {"center", FrameAlignment::center},
    {"right", FrameAlignment::right},
    {"inside", FrameAlignment::inside},
    {"outside", FrameAlignment::outside},
}};
using FrameVertical = FramePlacement::VerticalAlignment;
// The enumerator is spelled inLine because inline is a C++ keyword; the name in the markup stays
// "inline". For the same reason "auto" maps to automatic in the tables below.
constexpr std::array<std::pair<std::string_view, FrameVertical>, 6> frameVerticalNames{{
    {"inline", FrameVertical::inLine},
    {"top", FrameVertical::top},
    {"center", FrameVertical::center},
    {"bottom", FrameVertical::bottom},
    {"inside", FrameVertical::inside},
    {"outside", FrameVertical::outside},
}};
using FrameWrap = FramePlacement::Wrap;
constexpr std::array<std::pair<std::string_view, FrameWrap>, 6> frameWrapNames{{
    {"auto", FrameWrap::automatic},
    {"notBeside", FrameWrap::notBeside},
    {"around", FrameWrap::around},
    {"tight", FrameWrap::tight},
    {"through", FrameWrap::through},
    {"none", FrameWrap::none},
}};
using HeightRule = FramePlacement::HeightRule;
constexpr std::array<std::pair<std::string_view, HeightRule>, 3> heightRuleNames{{
    {"auto", HeightRule::automatic},
    {"atLeast", HeightRule::atLeast},
    {"exact", HeightRule::exact},
}};
using DropCap = FramePlacement::DropCap;
constexpr std::array<std::pair<std::string_view, DropCap>, 3> dropCapNames{{
    {"none", DropCap::none},
    {"drop", DropCap::drop},
    {"margin", DropCap::margin},
}};

// A whole number of `units` a point as points, within the bounds.
std::optional<double> points(std::optional<std::string_view> text, double units)
{
    // A missing attribute and text that parseDecimal() rejects both end as an empty result, so
    // callers treat them alike.
    const auto number = text ? parseDecimal(*text) : std::nullopt;
    if (!number)
        return std::nullopt;
    // The clamp comes after the division, so the bound is in points whatever the unit: "914400" at
    // 12700 a point gives 72, and "720" at 20 a point gives 36.
    return std::clamp(*number / units, -maxPlacementPoints, maxPlacementPoints);
}

// The inverse of points(): 36 points at 20 a point are written as 720. The leading space separates
// the attribute from what is already in the string.
void appendPoints(std::string& out, std::string_view name, double value, double units)
{
    // Clamped before scaling, so what is written lies within the range points() would accept, and
    // the rounding below gets a number of bounded size.
    const double scaled = std::clamp(value, -maxPlacementPoints, maxPlacementPoints) * units;
    out += ' ';
    out += name;
    out += "=\"";
    // Written as a whole number, so a value between two units moves to the nearest one: 10.03
    // points at 20 a point is 200.6 and becomes 201, which reads back as 10.05.
    out += std::to_string(std::llround(scaled));
    out += '"';
}

// The value is put in as it stands, without XML escaping, so it must hold no quote, ampersand or
// less-than sign. The callers here pass table names and digits.
void appendName(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

} // namespace

PictureAnchor pictureAnchor(const XmlAttributes& attributes)
{
    // Flags and stack order keep the values of a default PictureAnchor when their attribute is
    // absent; the four distances are assigned in any case.
    PictureAnchor anchor;
    if (const auto behind = attributes.value("behindDoc"))
        anchor.behindText = isOn(behind);
    // A missing, unreadable or negative distance becomes 0: "-12700" is -1 point before std::max
    // raises it.
    anchor.distanceTop = std::max(0.0, points(attributes.value("distT"), emusPerPoint).value_or(0));
    anchor.distanceBottom = std::max(0.0, points(attributes.value("distB"), emusPerPoint).value_or(0));
    anchor.distanceLeft = std::max(0.0, points(attributes.value("distL"), emusPerPoint).value_or(0));
    anchor.distanceRight = std::max(0.0, points(attributes.value("distR"), emusPerPoint).value_or(0));
    // Clamped while still a long long, because the narrowing cast would wrap around: 5000000000
    // becomes 4294967295 here, where the cast alone would give 705032704. A negative order becomes
    // 0.
    if (const auto order = attributes.value("relativeHeight"))
        if (const auto value = parseInteger(*order))
            anchor.stackOrder = static_cast<std::uint32_t>(
                std::clamp<long long>(*value, 0, std::numeric_limits<std::uint32_t>::max()));
    if (const auto overlap = attributes.value("allowOverlap"))
        anchor.allowOverlap = isOn(overlap);
    if (const auto inCell = attributes.value("layoutInCell"))
        anchor.layoutInCell = isOn(inCell);
    return anchor;
}

std::optional<PictureAnchor::HorizontalFrom> horizontalFrom(std::string_view name)
{
    return byName(horizontalNames, name);
}

std::optional<PictureAnchor::VerticalFrom> verticalFrom(std::string_view name)
{
    return byName(verticalNames, name);
}

// The direction is not checked, so "top" is accepted for a horizontal position as well. "bottom"
// misses the first table and is found in the second as end; names in both tables give the same
// value, so the order of the lookups does not matter.
std::optional<PictureAnchor::Alignment> anchorAlignment(std::string_view name)
{
    if (auto alignment = byName(horizontalAlignmentNames, name))
        return alignment;
    return byName(verticalAlignmentNames, name);
}

std::string_view wrapElementName(PictureAnchor::Wrap wrap)
{
    return nameOf(wrapElements, wrap);
}

std::optional<PictureAnchor::WrapSide> wrapSide(std::string_view name)
{
    return byName(wrapSideNames, name);
}

std::string_view name(PictureAnchor::WrapSide side)
{
    return nameOf(wrapSideNames, side);
}

// Takes element text, which may have line breaks and indentation around the number, so these are
// trimmed before parsing. Negative offsets are kept: "-6350" gives half a point the other way.
std::optional<double> anchorOffset(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    // A character other than white space is known to exist here, so the second search succeeds.
    // For " 12700 " first is 1 and the last is 5, giving a length of 5.
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    return points(text, emusPerPoint);
}

std::string_view name(PictureAnchor::HorizontalFrom from)
{
    return nameOf(horizontalNames, from);
}

std::string_view name(PictureAnchor::VerticalFrom from)
{
    return nameOf(verticalNames, from);
}

std::string_view name(PictureAnchor::Alignment alignment, bool horizontal)
{
    return horizontal ? nameOf(horizontalAlignmentNames, alignment)
                      : nameOf(verticalAlignmentNames, alignment);
}

FramePlacement framePlacement(const XmlAttributes& attributes)
{
    FramePlacement frame;
    // Passes both the bare and the prefixed spelling to the lookup, so the lines below can name an
    // attribute without its prefix.
    const auto text = [&](std::string_view name) { return attributes.value(name, "w:" + std::string(name)); };
    // Frame measurements are in twentieths of a point, so "2880" is 144 points. A width or height
    // of zero or less is dropped, leaving the field as a default frame has it.
    if (const auto width = points(text("w"), 20); width && *width > 0)
        frame.width = width;
    if (const auto height = points(text("h"), 20); height && *height > 0)
        frame.height = height;
    if (const auto rule = text("hRule"))
        frame.heightRule = byName(heightRuleNames, *rule).value_or(HeightRule::automatic);
    // An unknown anchor name clears the field instead of choosing an anchor; the alignments and
    // the wrap below do the same. The height rule and the drop cap have a fallback value instead.
    if (const auto anchor = text("hAnchor"))
        frame.horizontalAnchor = byName(frameAnchorNames, *anchor);
    if (const auto anchor = text("vAnchor"))
        frame.verticalAnchor = byName(frameAnchorNames, *anchor);
    if (const auto alignment = text("xAlign"))
        frame.horizontalAlignment = byName(frameAlignmentNames, *alignment);
    // A missing position and a position of 0 end up the same, which is why framePlacementElement()
    // can leave out a zero. Negative positions are kept, unlike the spaces below.
    frame.x = points(text("x"), 20).value_or(0);
    if (const auto alignment = text("yAlign"))
        frame.verticalAlignment = byName(frameVerticalNames, *alignment);
    frame.y = points(text("y"), 20).value_or(0);
    if (const auto wrap = text("wrap"))
        frame.wrap = byName(frameWrapNames, *wrap);
    frame.horizontalSpace = std::max(0.0, points(text("hSpace"), 20).value_or(0));
    frame.verticalSpace = std::max(0.0, points(text("vSpace"), 20).value_or(0));
    if (const auto dropCap = text("dropCap"))
        frame.dropCap = byName(dropCapNames, *dropCap).value_or(DropCap::none);
    // Limited to 0 to 10 before the cast to int, so "15" gives 10. A count of 0 is not written
    // back.
    if (const auto lines = text("lines"))
        if (const auto value = parseInteger(*lines))
            frame.dropCapLines = static_cast<int>(std::clamp<long long>(*value, 0, 10));
    if (const auto locked = text("anchorLock"))
        frame.anchorLocked = isOn(locked);
    return frame;
}

// The prefix is used without declaring its namespace, so the element must go where "w" is already
// bound.
std::string framePlacementElement(const FramePlacement& frame)
{
    std::string out = "<w:framePr";
    if (frame.dropCap != DropCap::none)
        appendName(out, "w:dropCap", nameOf(dropCapNames, frame.dropCap));
    if (frame.dropCapLines > 0)
        appendName(out, "w:lines", std::to_string(frame.dropCapLines));
    if (frame.width)
        appendPoints(out, "w:w", *frame.width, 20);
    if (frame.height)
        appendPoints(out, "w:h", *frame.height, 20);
    if (frame.verticalSpace > 0)
        appendPoints(out, "w:vSpace", frame.verticalSpace, 20);
    if (frame.horizontalSpace > 0)
        appendPoints(out, "w:hSpace", frame.horizontalSpace, 20);
    // Tests whether a wrap is present, not which one, so an explicit "auto" is written out and
    // stays distinct from no wrap at all.
    if (frame.wrap)
        appendName(out, "w:wrap", nameOf(frameWrapNames, *frame.wrap));
    if (frame.horizontalAnchor)
        appendName(out, "w:hAnchor", nameOf(frameAnchorNames, *frame.horizontalAnchor));
    if (frame.verticalAnchor)
        appendName(out, "w:vAnchor", nameOf(frameAnchorNames, *frame.verticalAnchor));
    // The test is on the value before rounding: 0.01 points passes it, is written as "0" and reads
    // back as 0.
    if (frame.x != 0)
        appendPoints(out, "w:x", frame.x, 20);
    if (frame.horizontalAlignment)
        appendName(out, "w:xAlign", nameOf(frameAlignmentNames, *frame.horizontalAlignment));
    if (frame.y != 0)
        appendPoints(out, "w:y", frame.y, 20);
    if (frame.verticalAlignment)
        appendName(out, "w:yAlign", nameOf(frameVerticalNames, *frame.verticalAlignment));
    if (frame.heightRule != HeightRule::automatic)
        appendName(out, "w:hRule", nameOf(heightRuleNames, frame.heightRule));
    if (frame.anchorLocked)
        appendName(out, "w:anchorLock", "1");
    // A frame with nothing to state still gives an element, "<w:framePr/>", so whether a paragraph
    // has a frame at all is for the caller to decide.
    out += "/>";
    return out;
}

} // namespace tarno::docx
