#pragma once

// What places a picture or a paragraph apart from the lines in a DOCX
// file: a DrawingML anchor's edges, alignments and wrap, and a paragraph's
// frame. Each value has one name in the format, read and written through
// the same table here.

#include "TarnoEngine/RichDocument.h"
#include "TarnoEngine/XmlReader.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarno::docx {

// A wp:anchor's own attributes: in front of the text or behind it, the
// room around it, its place in the stack and what it may do. Its position
// and wrap come from its children.
PictureAnchor pictureAnchor(const XmlAttributes& attributes);

// relativeFrom of a wp:positionH or wp:positionV; nothing for a name the
// format does not have.
std::optional<PictureAnchor::HorizontalFrom> horizontalFrom(std::string_view name);
std::optional<PictureAnchor::VerticalFrom> verticalFrom(std::string_view name);
// A wp:align of either direction: left and top are the start, right and
// bottom the end.
std::optional<PictureAnchor::Alignment> anchorAlignment(std::string_view name);
// wrapText of a wp:wrapSquare, wp:wrapTight or wp:wrapThrough.
std::optional<PictureAnchor::WrapSide> wrapSide(std::string_view name);
std::string_view name(PictureAnchor::WrapSide side);
// A wp:posOffset's text, English Metric Units, in points.
std::optional<double> anchorOffset(std::string_view text);

std::string_view name(PictureAnchor::HorizontalFrom from);
std::string_view name(PictureAnchor::VerticalFrom from);
// `horizontal` tells left and right from top and bottom.
std::string_view name(PictureAnchor::Alignment alignment, bool horizontal);
// The local name of the wp:wrap* element that states a wrap.
std::string_view wrapElementName(PictureAnchor::Wrap wrap);

// A w:framePr.
FramePlacement framePlacement(const XmlAttributes& attributes);
// The w:framePr that states `frame`, attributes in the schema's order.
std::string framePlacementElement(const FramePlacement& frame);

} // namespace tarno::docx
