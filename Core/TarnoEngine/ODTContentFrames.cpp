// Frames and the pictures in them, and pictures standing in a paragraph's
// line.

#include "TarnoEngine/ODTContentState.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"

namespace tarno {
namespace {

// Size of an image whose frame gives none.
constexpr double defaultImageSize = 100.0;

// Turns a reference into the form of a package entry name: "./Pictures/a.png" and
// "/Pictures/a.png" both become "Pictures/a.png".
std::string packagePath(std::string_view href)
{
    while (href.substr(0, 2) == "./")
        href.remove_prefix(2);
    while (!href.empty() && href.front() == '/')
        href.remove_prefix(1);
    return std::string(href);
}

} // namespace

// With an image store the picture only refers to its path there and no bytes are read here.
// Without one the bytes are read from the archive at once, and a failed read leaves them empty
// instead of stopping the document.
ImageRun ODTContentParser::State::makeImage(const std::string& href, double width, double height,
                                            std::optional<std::string> alt)
{
    const std::string path = packagePath(href);
    if (imageStore)
        return ImageRun::lazy(imageStore, path, width, height, std::move(alt));
    Bytes bytes;
    try {
        bytes = archive->readPart(path);
    } catch (const FormatKitError&) {
        // A picture missing from the package is drawn as a placeholder.
    }
    return ImageRun::withData(std::move(bytes), width, height, std::move(alt));
}

// Opens a frame as a container that startImage() fills in and endFrame() turns into a picture.
// Nothing is added to the document here, because the image, title and description come from
// elements inside the frame.
void ODTContentParser::State::startFrame(const XmlAttributes& attributes)
{
    Container frame;
    frame.kind = ContainerKind::frame;
    // An index rather than a pointer, so it stays usable if the paragraph stack reallocates; it
    // keeps its initial value when the frame stands in no paragraph.
    if (directParagraph())
        frame.owner = paragraphs.size() - 1;
    const auto anchor = attributes.value("text:anchor-type");
    // A header or footer keeps its frames in its lines: the band is laid
    // out as its text.
    frame.floats = !readsZones && (anchor == "paragraph" || anchor == "char");
    const ParsedODTStyle* style = resolve(attributes.value("draw:style-name"));
    if (style)
        frame.alignment = style->frameAlignment;
    if (const auto width = attributes.value("svg:width"))
        frame.width = parseODTLength(*width);
    if (const auto height = attributes.value("svg:height"))
        frame.height = parseODTLength(*height);
    // Works on a copy of the style's placement, so one frame's own size does not change the style
    // for others that share it.
    if (frame.floats && style && style->footFrame) {
        FramePlacement placement = *style->footFrame;
        if (frame.width && *frame.width > 0)
            placement.width = frame.width;
        if (frame.height && *frame.height > 0) {
            placement.height = frame.height;
            placement.heightRule = FramePlacement::HeightRule::exact;
        }
        // A horizontal alignment takes the place of an offset, so svg:x is read only without one;
        // a missing or unreadable offset counts as 0.
        if (!placement.horizontalAlignment)
            placement.x = parseODTLength(attributes.value("svg:x").value_or("0")).value_or(0);
        frame.footFrame = placement;
    }
    containers.push_back(std::move(frame));
}

// Expects the innermost container to be the one startFrame() pushed, and pops it before placing
// the picture. A frame that named no image leaves nothing behind here.
void ODTContentParser::State::endFrame()
{
    Container frame = std::move(containers.back());
    containers.pop_back();
    capture.reset();
    if (!frame.imageHref)
        return;
    std::optional<std::string> alt;
    // The description is preferred as alternative text, and the title serves only when it is
    // empty.
    if (!frame.description.empty())
        alt = frame.description;
    else if (!frame.title.empty())
        alt = frame.title;
    ImageRun image = makeImage(*frame.imageHref, frame.width.value_or(defaultImageSize),
                               frame.height.value_or(defaultImageSize), std::move(alt));
    // The second rendering is built like the first, at the same size, but only its data and path
    // are kept: it stands in for the same picture and needs no alternative text of its own.
    if (frame.fallbackHref) {
        const ImageRun second = makeImage(*frame.fallbackHref, image.width, image.height, std::nullopt);
        ImageFallback fallback;
        fallback.imageData = second.imageData;
        fallback.imagePath = second.imagePath;
        image.fallback = std::move(fallback);
    }
    Run run = std::move(image);
    // The picture goes to the owning paragraph only while that is still the innermost open one.
    // The npos test comes first because npos + 1 wraps to 0 and would match an empty stack. A
    // picture that fails these tests and is outside the body is dropped.
    if (frame.owner != npos && frame.owner + 1 == paragraphs.size() && directParagraph()) {
        if (!frame.floats) {
            addRun(paragraphs.back(), std::move(run));
            return;
        }
        // A floating picture becomes a paragraph of its own, held among the leaders of the
        // paragraph it is anchored to, so that it does not sit in the line of text.
        Paragraph picture;
        picture.style = fileFormatParagraphDefaults();
        picture.style.alignment = frame.alignment.value_or(ParagraphStyle::TextAlignment::left);
        picture.runs.push_back(std::move(run));
        paragraphs.back().leaders.emplace_back(std::move(picture));
    } else if (inBody) {
        // A picture anchored to the page rather than to a paragraph.
        Paragraph paragraph;
        paragraph.runs.push_back(std::move(run));
        deliver(std::move(paragraph));
    }
}

// Inside a frame this only records references and sizes for endFrame(); directly in a paragraph it
// adds the picture at once. An image without a reference is ignored.
void ODTContentParser::State::startImage(const XmlAttributes& attributes)
{
    const auto href = attributes.value("xlink:href");
    if (!href)
        return;
    if (!containers.empty() && containers.back().kind == ContainerKind::frame) {
        Container& frame = containers.back();
        // Further images of a frame are replacement renderings of the
        // first one (a bitmap beside an SVG), not pictures of their own:
        // the second is kept as the picture's fallback.
        if (frame.imageHref) {
            if (!frame.fallbackHref)
                frame.fallbackHref = std::string(*href);
            return;
        }
        frame.imageHref = std::string(*href);
        // The frame's own size wins, and the image's fills in only a dimension the frame lacks: a
        // frame with just a width takes the height from here.
        if (!frame.width)
            if (const auto width = attributes.value("svg:width"))
                frame.width = parseODTLength(*width);
        if (!frame.height)
            if (const auto height = attributes.value("svg:height"))
                frame.height = parseODTLength(*height);
        return;
    }
    // Without a frame there is no anchor or alternative text to read, so the picture stands in the
    // line. Each dimension falls back to 100 separately.
    if (OpenParagraph* paragraph = directParagraph()) {
        const auto width = parseODTLength(attributes.value("svg:width").value_or(""));
        const auto height = parseODTLength(attributes.value("svg:height").value_or(""));
        addRun(*paragraph, makeImage(std::string(*href), width.value_or(defaultImageSize),
                                     height.value_or(defaultImageSize), std::nullopt));
    }
}

} // namespace tarno
