#include "TarnoEngine/ODTContentWriter.h"

#include "TarnoEngine/ImageFormat.h"
#include "TarnoEngine/XmlText.h"
#include "TarnoEngine/ZoneFieldTokens.h"

#include <cmath>
#include <string>
#include <string_view>

// Runs: their text with spaces, tabs and line ends as the format keeps
// them, their character style, links and header and footer fields, and the
// pictures they show.

namespace tarno::odtwriter {
namespace {

// True for bytes that are spaces, controls, or the lead of U+2028/U+2029:
// a space next to one of them cannot be written as a literal space.
bool breaksSpace(std::string_view text, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= 0x20)
        return true;
    return byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
           (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
            static_cast<unsigned char>(text[i + 2]) == 0xA9);
}

} // namespace

// Text as OpenDocument character data. Readers collapse runs of spaces and
// drop them at paragraph ends, so a space is written literally only between
// two ordinary characters of the same run and otherwise as text:s; tabs and
// line ends become their elements; page-break characters are handled by the
// caller and dropped here like every character XML does not allow.
void appendText(std::string& out, std::string_view text)
{
    std::size_t segment = 0;
    const auto flushSegment = [&](std::size_t end) {
        if (end > segment)
            XmlText::appendEscaped(out, text.substr(segment, end - segment));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            flushSegment(i);
            std::size_t j = i;
            while (j < text.size() && text[j] == ' ')
                ++j;
            std::size_t count = j - i;
            if (i > 0 && !breaksSpace(text, i - 1) && j < text.size() && !breaksSpace(text, j)) {
                out += ' ';
                --count;
            }
            if (count == 1)
                out += "<text:s/>";
            else if (count > 1)
                out += "<text:s text:c=\"" + std::to_string(count) + "\"/>";
            i = segment = j;
        } else if (c == '\t') {
            flushSegment(i);
            out += "<text:tab/>";
            segment = ++i;
        } else if (c == '\n' || c == '\r') {
            flushSegment(i);
            out += "<text:line-break/>";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            segment = ++i;
        } else if (breaksSpace(text, i) && static_cast<unsigned char>(c) == 0xE2) {
            flushSegment(i);
            out += "<text:line-break/>";
            segment = i += 3;
        } else {
            ++i;
        }
    }
    flushSegment(text.size());
}

namespace {

bool isFormatted(const CharacterStyle& style)
{
    return style.isBold || style.isItalic || style.isUnderline || style.isStrikethrough ||
           style.isSmallCaps || style.isAllCaps || style.isDoubleStrikethrough || style.hasShadow ||
           style.isOutline || style.isEmbossed || style.isEngraved || style.isSuperscript ||
           style.isSubscript || (style.fontName && !style.fontName->empty()) || style.fontSize ||
           hexColor(style.color) || hexColor(style.highlightColor);
}

// Header and footer text: its field tokens as fields other programs
// compute, each showing a result until they do.
void appendZoneText(std::string& out, std::string_view text)
{
    for (const ZoneTextPiece& piece : splitZoneFields(text)) {
        if (!piece.field) {
            appendText(out, piece.text);
            continue;
        }
        switch (*piece.field) {
        case ZoneField::page:
            out += "<text:page-number text:select-page=\"current\">1</text:page-number>";
            break;
        case ZoneField::pageCount:
            out += "<text:page-count>1</text:page-count>";
            break;
        case ZoneField::date:
            out += "<text:date/>";
            break;
        case ZoneField::time:
            out += "<text:time/>";
            break;
        }
    }
}

} // namespace

void ContentWriter::writeRun(std::string& out, const Run& run, bool inNote)
{
    if (const auto* text = std::get_if<TextRun>(&run)) {
        if (m_writingBody && !inNote && !m_writingZones && !text->style.commentIds.empty()) {
            writeCommentedRun(out, *text, inNote);
            return;
        }
        const std::vector<std::string_view> bookmarks = writeBookmarkStarts(out, text->style);
        // An index's lines show their pages as text, as the format's own
        // indexes do: updating the index writes them afresh.
        const std::optional<std::string_view> pageOf =
            m_openTableOfContents.empty() ? pageReferenceName(text->style) : std::nullopt;
        const bool hasLink = text->style.hyperlinkURL && !text->style.hyperlinkURL->empty();
        if (hasLink) {
            out += "<text:a xlink:type=\"simple\"";
            attribute(out, "xlink:href", *text->style.hyperlinkURL);
            out += ">";
        }
        const bool formatted = isFormatted(text->style);
        if (formatted)
            out += "<text:span text:style-name=\"" + textStyle(text->style) + "\">";
        if (pageOf) {
            out += "<text:bookmark-ref text:reference-format=\"page\"";
            attribute(out, "text:ref-name", *pageOf);
            out += ">";
        }
        if (m_writingZones)
            appendZoneText(out, text->text);
        else
            appendText(out, text->text);
        if (pageOf)
            out += "</text:bookmark-ref>";
        if (formatted)
            out += "</text:span>";
        if (hasLink)
            out += "</text:a>";
        for (const std::string_view name : bookmarks) {
            out += "<text:bookmark-end";
            attribute(out, "text:name", name);
            out += "/>";
        }
    } else if (const auto* image = std::get_if<ImageRun>(&run)) {
        writeImage(out, *image);
    } else if (const auto* note = std::get_if<FootnoteReference>(&run)) {
        // Notes cannot nest; a reference inside a note body (or one
        // naming its own note) is left out rather than recursed into.
        if (!inNote)
            writeNote(out, *note);
    } else if (std::holds_alternative<LineBreak>(run)) {
        out += "<text:line-break/>";
    } else if (std::holds_alternative<Tab>(run)) {
        out += "<text:tab/>";
    }
}

void ContentWriter::appendFrameImage(std::string& out, const std::shared_ptr<const Bytes>& bytes)
{
    bool added = false;
    const std::size_t index = m_distinctPictures.add(bytes, &added);
    const DistinctPictures::Picture& distinct = m_distinctPictures.pictures()[index];
    if (added) {
        m_pictures.push_back(Picture{"Pictures/image" + std::to_string(index + 1) + "." +
                                         std::string(distinct.format.extension),
                                     distinct.format.mediaType, distinct.bytes});
    }
    out += "<draw:image xlink:href=\"" + m_pictures[index].path +
           "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>";
}

namespace {

std::string_view horizontalRelation(PictureAnchor::HorizontalFrom from)
{
    using From = PictureAnchor::HorizontalFrom;
    switch (from) {
    case From::column:
        return "paragraph";
    case From::margin:
        return "page-content";
    case From::page:
        return "page";
    case From::character:
        return "char";
    case From::leftMargin:
    case From::insideMargin:
        return "page-start-margin";
    case From::rightMargin:
    case From::outsideMargin:
        return "page-end-margin";
    }
    return "paragraph";
}

// The format has no relation to the top and bottom margins alone: a
// picture placed from them is placed from the page's edge.
std::string_view verticalRelation(PictureAnchor::VerticalFrom from)
{
    using From = PictureAnchor::VerticalFrom;
    switch (from) {
    case From::paragraph:
        return "paragraph";
    case From::line:
        return "line";
    case From::margin:
        return "page-content";
    case From::page:
    case From::topMargin:
    case From::bottomMargin:
    case From::insideMargin:
    case From::outsideMargin:
        return "page";
    }
    return "paragraph";
}

std::string_view position(const std::optional<PictureAnchor::Alignment>& alignment, bool horizontal)
{
    if (!alignment)
        return horizontal ? "from-left" : "from-top";
    switch (*alignment) {
    case PictureAnchor::Alignment::start:
        return horizontal ? "left" : "top";
    case PictureAnchor::Alignment::center:
        return horizontal ? "center" : "middle";
    case PictureAnchor::Alignment::end:
        return horizontal ? "right" : "bottom";
    case PictureAnchor::Alignment::inside:
        return horizontal ? "inside" : "top";
    case PictureAnchor::Alignment::outside:
        return horizontal ? "outside" : "bottom";
    }
    return horizontal ? "from-left" : "from-top";
}

// The graphic properties of a picture its anchor places: a picture the
// text takes no notice of runs through it, in front or behind; a wrap of
// the text above and below is the format's "none".
std::string anchoredFrameStyle(const PictureAnchor& anchor)
{
    std::string body = "><style:graphic-properties";
    using Wrap = PictureAnchor::Wrap;
    attribute(body, "style:wrap",
              anchor.wrap == Wrap::none || anchor.wrap == Wrap::through ? "run-through"
              : anchor.wrap == Wrap::topAndBottom                       ? "none"
              : anchor.wrap == Wrap::tight                              ? "dynamic"
                                                                        : "parallel");
    if (anchor.wrap == Wrap::none || anchor.wrap == Wrap::through)
        attribute(body, "style:run-through", anchor.behindText ? "background" : "foreground");
    attribute(body, "fo:margin-left", points(anchor.distanceLeft));
    attribute(body, "fo:margin-right", points(anchor.distanceRight));
    attribute(body, "fo:margin-top", points(anchor.distanceTop));
    attribute(body, "fo:margin-bottom", points(anchor.distanceBottom));
    attribute(body, "style:vertical-pos", position(anchor.verticalAlignment, false));
    attribute(body, "style:vertical-rel", verticalRelation(anchor.verticalFrom));
    attribute(body, "style:horizontal-pos", position(anchor.horizontalAlignment, true));
    attribute(body, "style:horizontal-rel", horizontalRelation(anchor.horizontalFrom));
    body += "/>";
    return body;
}

} // namespace

void ContentWriter::writeImage(std::string& out, const ImageRun& image)
{
    const std::shared_ptr<const Bytes> bytes = image.resolveImageData();
    if (!bytes || bytes->empty())
        return;
    out += "<draw:frame";
    if (image.anchor)
        attribute(out, "draw:style-name", styleName("Fr", "graphic", anchoredFrameStyle(*image.anchor)));
    out += " draw:name=\"Image" + std::to_string(++m_frameCount) + "\"";
    if (image.anchor) {
        // Anchored at its character, placed from what its anchor names.
        out += " text:anchor-type=\"char\"";
        if (!image.anchor->horizontalAlignment)
            attribute(out, "svg:x", points(image.anchor->horizontalOffset));
        if (!image.anchor->verticalAlignment)
            attribute(out, "svg:y", points(image.anchor->verticalOffset));
        attribute(out, "draw:z-index", std::to_string(image.anchor->behindText ? 0 : 1));
    } else {
        out += " text:anchor-type=\"as-char\" draw:z-index=\"0\"";
    }
    if (std::isfinite(image.width) && image.width > 0)
        attribute(out, "svg:width", points(image.width));
    if (std::isfinite(image.height) && image.height > 0)
        attribute(out, "svg:height", points(image.height));
    out += '>';
    // A frame's images are forms of one picture, the preferred first:
    // readers show the first they can draw.
    appendFrameImage(out, bytes);
    if (const std::shared_ptr<const Bytes> fallback = image.resolveFallbackData();
        fallback && !fallback->empty())
        appendFrameImage(out, fallback);
    if (image.altText && !image.altText->empty()) {
        out += "<svg:desc>";
        XmlText::appendEscaped(out, *image.altText);
        out += "</svg:desc>";
    }
    out += "</draw:frame>";
}

} // namespace tarno::odtwriter
