#include "TarnoEngine/ODTContentWriter.h"

#include <cmath>
#include <string>
#include <string_view>

// Paragraphs framed at the page's foot: a frame of the text's width or its
// own, set at the bottom of the page's text area or of the paper, whose
// text box holds them. The format anchors a frame in a paragraph; the
// body's writer gives it the one after them.

namespace tarno::odtwriter {
namespace {

using Frame = FramePlacement;

std::string_view relation(Frame::Anchor anchor)
{
    switch (anchor) {
    case Frame::Anchor::margin:
        return "page-content";
    case Frame::Anchor::page:
        return "page";
    case Frame::Anchor::text:
        break;
    }
    return "paragraph";
}

std::string_view horizontalPosition(const std::optional<Frame::Alignment>& alignment)
{
    if (!alignment)
        return "from-left";
    switch (*alignment) {
    case Frame::Alignment::left:
        return "left";
    case Frame::Alignment::center:
        return "center";
    case Frame::Alignment::right:
        return "right";
    case Frame::Alignment::inside:
        return "inside";
    case Frame::Alignment::outside:
        return "outside";
    }
    return "from-left";
}

bool finitePositive(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value > 0;
}

} // namespace

bool standsAtFoot(const Paragraph& paragraph)
{
    if (!paragraph.style.frame || !paragraph.style.frame->standsAtFoot())
        return false;
    // Breaks in it end a page: it keeps its place in the text, as it does
    // on the pages.
    for (const Run& run : paragraph.runs) {
        const auto* text = std::get_if<TextRun>(&run);
        if (text && text->text.find_first_of(std::string{'\f', sectionBreakCharacter}) != std::string::npos)
            return false;
    }
    return true;
}

std::string ContentWriter::footFrameStart(const FramePlacement& frame)
{
    std::string style = "><style:graphic-properties";
    // Text above it flows on; none stands beside it where it asks for none.
    attribute(style, "style:wrap", frame.wrap == Frame::Wrap::notBeside ? "none" : "parallel");
    attribute(style, "fo:margin-left", points(frame.horizontalSpace));
    attribute(style, "fo:margin-right", points(frame.horizontalSpace));
    attribute(style, "fo:margin-top", points(frame.verticalSpace));
    attribute(style, "fo:margin-bottom", points(frame.verticalSpace));
    attribute(style, "style:vertical-pos", "bottom");
    attribute(style, "style:vertical-rel", relation(frame.verticalAnchor.value_or(Frame::Anchor::margin)));
    attribute(style, "style:horizontal-pos", horizontalPosition(frame.horizontalAlignment));
    attribute(style, "style:horizontal-rel", relation(frame.horizontalFrom()));
    attribute(style, "fo:padding", "0pt");
    attribute(style, "fo:border", "none");
    style += "/>";

    std::string out = "<draw:frame";
    attribute(out, "draw:style-name", styleName("Fr", "graphic", style));
    out += " draw:name=\"Frame" + std::to_string(++m_frameCount) + "\" text:anchor-type=\"paragraph\"";
    if (!frame.horizontalAlignment)
        attribute(out, "svg:x", points(frame.x));
    // As wide as stated, else as the text; as tall as stated exactly, else
    // as its text and at least what is stated.
    attribute(out, "svg:width", points(finitePositive(frame.width) ? *frame.width : textWidth()));
    const bool exact = frame.heightRule == Frame::HeightRule::exact && finitePositive(frame.height);
    if (exact)
        attribute(out, "svg:height", points(*frame.height));
    out += " draw:z-index=\"0\"><draw:text-box";
    if (!exact)
        attribute(out, "fo:min-height",
                  points(frame.heightRule == Frame::HeightRule::atLeast && finitePositive(frame.height)
                             ? *frame.height
                             : 0));
    out += '>';
    return out;
}

} // namespace tarno::odtwriter
