/*
 * Turns the DrawingML and VML pictures of a story part into image runs and decides where each
 * stands: in the open run, or in a paragraph of its own above the open one. Size, description,
 * floating and anchor collect in the pending members as the enclosing elements are read, and
 * addPicture uses them up when the relationship id arrives. Inside alternate content the choice's
 * first picture waits on its frame until the block ends, so that the fallback's picture can join
 * it. VML shapes are also tracked as a stack of boxes in points, which lets the pictures of a
 * floating text box take the box's place once the outermost shape ends.
 */
#include "TarnoEngine/DocxBodyHandler.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/DocxPlacement.h"
#include "TarnoEngine/DocxValues.h"

#include <algorithm>

namespace tarno::docxbody {

// Size, description and anchor must be pending by the time this runs, because addPicture reads
// them at once and what comes later would go to the next picture.
void BodyHandler::image(const XmlAttributes& attributes)
{
    if (const auto id = attributes.value("embed", "r:embed"))
        addPicture(*id);
}

// Leaves the shape's size, floating, alignment and description pending for the v:imagedata inside
// it, which vmlImageData reads.
void BodyHandler::vmlShape(const XmlAttributes& attributes)
{
    // A picture watermark is page furniture drawn behind the text, not a
    // picture of the flow.
    if (attributes.value("id").value_or("").starts_with("WordPictureWatermark")) {
        // The flag holds until the next shape starts, so the image data inside the watermark is
        // passed over too.
        m_vmlShapeSkipped = true;
        return;
    }
    m_vmlShapeSkipped = false;
    const std::string_view style = attributes.value("style").value_or("");
    m_pendingImageFloats = docx::vmlStyleValue(style, "position") == "absolute";
    m_pendingImageAlignment =
        floatAlignment(docx::vmlStyleValue(style, "mso-position-horizontal").value_or(""));
    // Zero stands for a size that is not stated or not readable; addPicture then puts the default
    // in.
    m_pendingImageWidth = docx::vmlStyleLength(style, "width").value_or(0);
    m_pendingImageHeight = docx::vmlStyleLength(style, "height").value_or(0);
    // Cleared first, so that a shape without alternative text does not take over that of a shape
    // before it.
    m_pendingImageDescription.reset();
    if (const auto alt = attributes.value("alt"); alt && !alt->empty())
        m_pendingImageDescription = std::string(*alt);
}

void BodyHandler::vmlImageData(const XmlAttributes& attributes)
{
    if (m_vmlShapeSkipped)
        return;
    // The shape's own alternative text wins; the image data's title only fills the gap.
    if (!m_pendingImageDescription) {
        if (const auto title = attributes.value("o:title"); title && !title->empty())
            m_pendingImageDescription = std::string(*title);
    }
    if (const auto id = attributes.value("r:id", "o:relid"))
        addPicture(*id);
}

void BodyHandler::addPicture(std::string_view id)
{
    // Each side falls back on its own, without regard to proportions: a pending 0 by 90 becomes
    // 200 by 90. A stated side is capped at maxImageExtentPoints.
    const double width = m_pendingImageWidth > 0 ? std::min(m_pendingImageWidth, docx::maxImageExtentPoints)
                                                 : defaultImageWidth;
    const double height = m_pendingImageHeight > 0
                              ? std::min(m_pendingImageHeight, docx::maxImageExtentPoints)
                              : defaultImageHeight;
    // The pending values are used up before the look-up, so a picture that cannot be read does not
    // leave its size or description to the next one.
    auto description = std::move(m_pendingImageDescription);
    m_pendingImageWidth = 0;
    m_pendingImageHeight = 0;
    m_pendingImageDescription.reset();
    std::optional<ImageRun> picture = pictureFor(id, width, height, std::move(description));
    if (!picture)
        return;
    // An inline picture never takes an anchor. A floating one may still end up without one, when
    // nothing is pending, and placePicture treats that case apart.
    if (m_pendingImageFloats)
        picture->anchor = m_pendingAnchor;
    // With an overflow count the innermost block has no frame of its own, and back() would be a
    // block further out, so the picture is placed directly.
    if (m_alternateContentOverflow == 0 && !m_alternateContent.empty()) {
        AlternateContentFrame& alternate = m_alternateContent.back();
        // Only the first picture of the choice is held for the fallback; a further one in the same
        // choice is placed at once.
        if (alternate.inChoice && !alternate.picture) {
            alternate.picture = std::move(picture);
            alternate.pictureFloats = m_pendingImageFloats;
            alternate.pictureAlignment = m_pendingImageAlignment;
            return;
        }
    }
    placePicture(std::move(*picture), m_pendingImageFloats, m_pendingImageAlignment);
}

// Looks the id up among the part's relationships and makes an image run from the part it leads to.
// An unknown id, a relationship of another type, an external target and a target that does not
// resolve all give nothing, and callers then go on without the picture.
std::optional<ImageRun> BodyHandler::pictureFor(std::string_view id, double width, double height,
                                                std::optional<std::string> description)
{
    const auto relationship = m_context.relationships.find(std::string(id));
    if (relationship == m_context.relationships.end() || relationship->second.type != "image" ||
        relationship->second.isExternal)
        return std::nullopt;
    const auto path = DocxRelationshipsParser::resolveTarget(m_context.partPath, relationship->second.target);
    if (!path)
        return std::nullopt;
    // The image store comes first; the archive is read here only when there is no store.
    if (m_context.imageStore)
        return ImageRun::lazy(m_context.imageStore, *path, width, height, std::move(description));
    if (m_context.archive) {
        // Only the archive's own errors are caught; anything else ends the pass.
        try {
            return ImageRun::withData(m_context.archive->readPart(*path), width, height,
                                      std::move(description));
        } catch (const FormatKitError&) {
            // An unreadable picture is left out; the rest of the part reads on.
        }
    }
    return std::nullopt;
}

void BodyHandler::placePicture(ImageRun picture, bool floats, ParagraphStyle::TextAlignment alignment)
{
    // Counted for both ways of placing. Keeping::pictures notes such a count for the element being
    // written down.
    ++m_picturesPlaced;
    // A header or footer (the parts that show field placeholders) keeps its
    // pictures in its lines: the band is laid out as its text. A picture
    // that takes no room stays in its paragraph too, which it is placed
    // from wherever the text goes, and so does one the body's text wraps
    // around: the page layout places it and flows the lines beside it.
    auto* open = frame();
    // True only directly in the body: a paragraph in a text box is at least the second open frame,
    // and table cells and notes are ruled out as well.
    const bool bodyParagraph = m_frames.size() == 1 && m_tables.empty() && !m_context.notes;
    // For example, a square-wrapped picture with an anchor goes into the run in a body paragraph,
    // but above the paragraph in a table cell. A floating picture without an anchor goes above
    // even in the body. With no open paragraph there is nothing to stand above, so addInline gets
    // the picture.
    if (!floats || !open || m_context.fieldPlaceholders ||
        (picture.anchor && (picture.anchor->takesNoRoom() || bodyParagraph))) {
        m_lastPictureAbove = false;
        addInline(std::move(picture));
        return;
    }
    // In a table cell or a text box the text does not flow around it: it
    // stands above its paragraph, at its size, as a picture of the lines.
    picture.anchor.reset();
    // The new paragraph starts from the document defaults and not from the open paragraph's style,
    // so that style's indents and spacing do not move the picture; only the float's alignment is
    // added.
    Paragraph above;
    above.style = m_context.defaults ? m_context.defaults->paragraph : fileFormatParagraphDefaults();
    above.style.alignment = alignment;
    above.runs.emplace_back(std::move(picture));
    // Appended, so several floating pictures of one paragraph stand above it in the order they
    // were read.
    open->leading.push_back(std::move(above));
    m_lastPictureAbove = true;
}

// Opens the frame that startChoice, skippedContent and endAlternateContent work on; they take the
// innermost one without checking that it exists. The block's own namespaces are saved now because
// startChoice needs them to resolve its prefixes.
void BodyHandler::startAlternateContent(const XmlAttributes& attributes)
{
    AlternateContentFrame alternate;
    alternate.namespaces = docx::namespaceDeclarations(attributes);
    m_alternateContent.push_back(std::move(alternate));
}

// Marks the choice as being read and narrows the frame's namespaces down to those its Requires
// attribute names, which a fallback later carries along.
void BodyHandler::startChoice(const XmlAttributes& attributes)
{
    AlternateContentFrame& alternate = m_alternateContent.back();
    alternate.choiceRead = true;
    alternate.inChoice = true;
    alternate.requirement = std::string(attributes.value("Requires").value_or(""));
    // The URIs of what the choice requirement, from the nearest declaration.
    auto own = docx::namespaceDeclarations(attributes);
    // Nearest first: the choice's declarations, then the block's, then the root's. The search
    // below stops at the first match, so a prefix declared on both the choice and the root gets
    // the choice's URI.
    own.insert(own.end(), alternate.namespaces.begin(), alternate.namespaces.end());
    own.insert(own.end(), m_rootNamespaces.begin(), m_rootNamespaces.end());
    // The block's declarations are already copied into the list above, so the same member can now
    // collect the result.
    alternate.namespaces.clear();
    std::string_view rest = alternate.requirement;
    while (!rest.empty()) {
        // "wps  wp14" with two spaces gives "wps", then an empty prefix that is skipped, then
        // "wp14"; no space is left after that, so the rest becomes empty and the loop ends.
        const auto space = rest.find(' ');
        const std::string_view prefix = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (prefix.empty())
            continue;
        const auto declared =
            std::find_if(own.begin(), own.end(), [&](const auto& d) { return d.first == prefix; });
        // A prefix that nobody declares is left out of the namespaces but stays in the requirement
        // text.
        if (declared != own.end())
            alternate.namespaces.push_back(*declared);
    }
}

// Notes the relationship id of the first picture in the fallback, whose content is otherwise not
// read. The id is resolved only in endAlternateContent.
void BodyHandler::skippedContent(std::string_view name, const XmlAttributes& attributes)
{
    // Only the fallback of a choice that held a picture is observed.
    AlternateContentFrame& alternate = m_alternateContent.back();
    if (alternate.fallbackId)
        return;
    std::optional<std::string_view> id;
    if (name == "blip")
        id = attributes.value("embed", "r:embed");
    else if (name == "imagedata")
        id = attributes.value("r:id", "o:relid");
    // An empty id is not recorded, so a later picture of the fallback can still supply one.
    if (id && !id->empty())
        alternate.fallbackId = std::string(*id);
}

// Closes the innermost block and places the picture its choice held, if there was one.
void BodyHandler::endAlternateContent()
{
    // The frame leaves the stack even when it holds no picture, which keeps starts and ends
    // paired.
    AlternateContentFrame alternate = std::move(m_alternateContent.back());
    m_alternateContent.pop_back();
    if (!alternate.picture)
        return;
    ImageRun picture = std::move(*alternate.picture);
    if (alternate.fallbackId) {
        // The fallback is made at the size of the choice's picture. If it cannot be read, the
        // picture is placed without a fallback.
        if (const auto second =
                pictureFor(*alternate.fallbackId, picture.width, picture.height, std::nullopt)) {
            ImageFallback fallback;
            fallback.imageData = second->imageData;
            fallback.imagePath = second->imagePath;
            fallback.requirement = std::move(alternate.requirement);
            fallback.namespaces = std::move(alternate.namespaces);
            picture.fallback = std::move(fallback);
        }
    }
    // The floating state and alignment come from the frame, since a later picture in the choice
    // may have changed the pending ones.
    placePicture(std::move(picture), alternate.pictureFloats, alternate.pictureAlignment);
}

// Records in the pending anchor what a child of wp:anchor states. Without a pending anchor, or
// outside such an element, it does nothing.
void BodyHandler::anchorElement(Element element, const XmlAttributes& attributes)
{
    if (!m_pendingAnchor || !isOpen(Element::anchor))
        return;
    PictureAnchor& anchor = *m_pendingAnchor;
    switch (element) {
    case Element::positionH:
        // A missing relativeFrom leaves the anchor as it is, while an unknown one counts as the
        // column.
        if (const auto from = attributes.value("relativeFrom"))
            anchor.horizontalFrom =
                docx::horizontalFrom(*from).value_or(PictureAnchor::HorizontalFrom::column);
        break;
    case Element::positionV:
        if (const auto from = attributes.value("relativeFrom"))
            anchor.verticalFrom = docx::verticalFrom(*from).value_or(PictureAnchor::VerticalFrom::paragraph);
        break;
    // Emptied for each placement, or texts would run together: a horizontal 914400 followed by a
    // vertical 0 would read as 9144000.
    case Element::posOffset:
    case Element::align:
        m_placementText.clear();
        break;
    case Element::wrapNone:
        anchor.wrap = PictureAnchor::Wrap::none;
        break;
    case Element::wrapSquare:
    case Element::wrapTight:
    case Element::wrapThrough:
        anchor.wrap = element == Element::wrapSquare  ? PictureAnchor::Wrap::square
                      : element == Element::wrapTight ? PictureAnchor::Wrap::tight
                                                      : PictureAnchor::Wrap::through;
        if (const auto side = attributes.value("wrapText"))
            anchor.wrapSide = docx::wrapSide(*side).value_or(PictureAnchor::WrapSide::bothSides);
        break;
    case Element::wrapTopAndBottom:
        anchor.wrap = PictureAnchor::Wrap::topAndBottom;
        break;
    default:
        break;
    }
}

// Uses the text collected since the wp:posOffset or wp:align began. It must run while wp:positionH
// or wp:positionV is still open, because only that tells which axis the text belongs to.
void BodyHandler::endAnchorPlacement(Element element)
{
    if (!isOpen(Element::drawing))
        return;
    const bool horizontal = isOpen(Element::positionH);
    if (!horizontal && !isOpen(Element::positionV))
        return;
    // Also kept apart from the anchor, for a picture that placePicture puts above its paragraph,
    // where the anchor is dropped and only this alignment counts.
    if (element == Element::align && horizontal)
        m_pendingImageAlignment = floatAlignment(m_placementText);
    if (!m_pendingAnchor || !isOpen(Element::anchor))
        return;
    PictureAnchor& anchor = *m_pendingAnchor;
    // An offset that cannot be read counts as zero, whereas an unknown alignment leaves the
    // anchor's alignment unchanged.
    if (element == Element::posOffset) {
        const double offset = docx::anchorOffset(m_placementText).value_or(0);
        (horizontal ? anchor.horizontalOffset : anchor.verticalOffset) = offset;
    } else if (const auto alignment = docx::anchorAlignment(m_placementText)) {
        (horizontal ? anchor.horizontalAlignment : anchor.verticalAlignment) = alignment;
    }
}

ParagraphStyle::TextAlignment BodyHandler::floatAlignment(std::string_view value)
{
    // The comparison is exact, so "Center" or a value with spaces around it counts as left.
    if (value == "center")
        return ParagraphStyle::TextAlignment::center;
    if (value == "right" || value == "outside")
        return ParagraphStyle::TextAlignment::right;
    return ParagraphStyle::TextAlignment::left;
}

namespace {

// A VML length with its sign (a shape may stand left of or above what it
// is placed from); a bare number is in the units of the group around it.
std::optional<double> signedVmlNumber(std::string_view style, std::string_view property, bool inGroup)
{
    auto value = docx::vmlStyleValue(style, property);
    if (!value || value->empty())
        return std::nullopt;
    // The sign is taken off before parsing and put back at the end: "-12pt" is read as 12 and
    // returned as -12.
    const bool negative = value->front() == '-';
    if (negative)
        value->remove_prefix(1);
    std::optional<double> number;
    if (inGroup) {
        number = docx::parseDecimal(*value);
    } else {
        // vmlStyleLength looks a property up in a style text, so the unsigned value is wrapped as
        // a declaration of its own, such as "margin-left:12pt".
        const std::string declaration = std::string(property) + ":" + std::string(*value);
        number = docx::vmlStyleLength(declaration, property);
        // A bare zero needs no unit, so it counts even where the length reader gives nothing.
        if (!number && docx::parseDecimal(*value) == 0.0)
            number = 0.0;
    }
    if (!number)
        return std::nullopt;
    return negative ? -*number : *number;
}

std::pair<double, double> vmlPair(std::optional<std::string_view> text, std::pair<double, double> absent)
{
    if (!text)
        return absent;
    // Each half falls back on its own: "500" with an absent pair of 1000 and 1000 gives 500 and
    // 1000.
    const auto comma = text->find(',');
    const auto first = docx::parseDecimal(text->substr(0, comma));
    const auto second =
        comma == std::string_view::npos ? std::nullopt : docx::parseDecimal(text->substr(comma + 1));
    return {first.value_or(absent.first), second.value_or(absent.second)};
}

bool isVmlShape(std::string_view name)
{
    // These names open a box on the stack. A shapetype is not among them, so a shape's template
    // gives no box.
    return name == "shape" || name == "rect" || name == "roundrect" || name == "oval" || name == "group" ||
           name == "line" || name == "polyline" || name == "arc" || name == "image";
}

// The paragraphs of a text box that show nothing but pictures.
bool onlyPictures(const std::vector<ParagraphEntry>& entries, std::size_t first, std::size_t end)
{
    // An empty range and paragraphs without runs pass as well, so an empty paragraph after a
    // picture does not disqualify the box.
    for (std::size_t k = first; k < end; ++k) {
        for (const Run& run : entries[k].paragraph.runs) {
            if (const auto* text = std::get_if<TextRun>(&run)) {
                // Spaces and tabs between pictures do not count as text.
                if (text->text.find_first_not_of(" \t") != std::string::npos)
                    return false;
            } else if (!std::holds_alternative<ImageRun>(run)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Follows the VML elements of a w:pict and keeps a box for each open shape. Depths are taken from
// the size of m_stack, so the stack must be as deep when vmlElementEnd is called for an element as
// it was here.
void BodyHandler::vmlElementStart(std::string_view name, const XmlAttributes& attributes)
{
    if (name == "txbxContent") {
        auto* open = frame();
        // The count of trailing paragraphs marks where this text box's own will begin. Only the
        // outermost text box of a floating shape is noted, and none in a header or footer.
        if (!m_openTextBox && !m_vmlBoxes.empty() && m_vmlBoxes.back().floats && open &&
            !m_context.fieldPlaceholders)
            m_openTextBox = std::pair{m_stack.size(), open->trailing.size()};
        return;
    }
    if (m_openTextBox)
        return; // the shapes inside a text box are its text's
    if (name == "wrap") {
        const auto type = attributes.value("type");
        // Each open box is marked, because vmlElementEnd looks only at the outermost one. A wrap
        // without a type counts as wrapping, and a later "none" does not undo it.
        for (VmlBox& box : m_vmlBoxes)
            box.wrapped = box.wrapped || !type || *type != "none";
        return;
    }
    if (name == "textbox" && !m_vmlBoxes.empty()) {
        // The room between the box's edges and its text.
        const auto inset = attributes.value("inset");
        if (inset) {
            VmlBox& box = m_vmlBoxes.back();
            // Left and top are wrapped as one-property styles for the length reader: "5pt,2pt,1pt"
            // gives "l:5pt" and "t:2pt". With no second comma the top runs to the end of the text.
            const std::string left = "l:" + std::string(inset->substr(0, inset->find(',')));
            const auto comma = inset->find(',');
            const std::string top =
                comma == std::string_view::npos
                    ? std::string()
                    : "t:" + std::string(inset->substr(comma + 1, inset->find(',', comma + 1) - comma - 1));
            // A bare zero is recognised by its text; a missing or unreadable inset keeps the box's
            // default.
            box.insetLeft = docx::vmlStyleLength(left, "l").value_or(left == "l:0" ? 0 : box.insetLeft);
            box.insetTop = docx::vmlStyleLength(top, "t").value_or(top == "t:0" ? 0 : box.insetTop);
        }
        return;
    }
    if (!isVmlShape(name))
        return;
    const std::string_view style = attributes.value("style").value_or("");
    VmlBox box;
    box.depth = m_stack.size();
    // A shape inside another takes over what the outer one is placed from, and its numbers are
    // turned from the group's units into points. With the group at 100 points, an origin of 250
    // and 0.2 points per unit, a left of 500 gives 100 + (500 - 250) * 0.2 = 150.
    if (!m_vmlBoxes.empty()) {
        const VmlBox& group = m_vmlBoxes.back();
        box.floats = group.floats;
        box.horizontalFrom = group.horizontalFrom;
        box.verticalFrom = group.verticalFrom;
        box.behindText = group.behindText;
        box.left =
            group.left + (signedVmlNumber(style, "left", true).value_or(0) - group.originX) * group.unitX;
        box.top = group.top + (signedVmlNumber(style, "top", true).value_or(0) - group.originY) * group.unitY;
        box.width = signedVmlNumber(style, "width", true).value_or(0) * group.unitX;
        box.height = signedVmlNumber(style, "height", true).value_or(0) * group.unitY;
    } else {
        using H = PictureAnchor::HorizontalFrom;
        using V = PictureAnchor::VerticalFrom;
        box.floats = docx::vmlStyleValue(style, "position") == "absolute";
        // The margin and the plain offset add up, and either may be missing or negative.
        box.left = signedVmlNumber(style, "margin-left", false).value_or(0) +
                   signedVmlNumber(style, "left", false).value_or(0);
        box.top = signedVmlNumber(style, "margin-top", false).value_or(0) +
                  signedVmlNumber(style, "top", false).value_or(0);
        box.width = docx::vmlStyleLength(style, "width").value_or(0);
        box.height = docx::vmlStyleLength(style, "height").value_or(0);
        const std::string_view horizontal =
            docx::vmlStyleValue(style, "mso-position-horizontal-relative").value_or("text");
        box.horizontalFrom = horizontal == "margin"              ? H::margin
                             : horizontal == "page"              ? H::page
                             : horizontal == "char"              ? H::character
                             : horizontal == "left-margin-area"  ? H::leftMargin
                             : horizontal == "right-margin-area" ? H::rightMargin
                                                                 : H::column;
        const std::string_view vertical =
            docx::vmlStyleValue(style, "mso-position-vertical-relative").value_or("text");
        box.verticalFrom = vertical == "margin"               ? V::margin
                           : vertical == "page"               ? V::page
                           : vertical == "line"               ? V::line
                           : vertical == "top-margin-area"    ? V::topMargin
                           : vertical == "bottom-margin-area" ? V::bottomMargin
                                                              : V::paragraph;
        const auto zIndex = docx::vmlStyleValue(style, "z-index");
        // A negative z-index puts the shape behind the text.
        box.behindText = zIndex && zIndex->starts_with('-');
    }
    if (name == "group") {
        const auto [originX, originY] = vmlPair(attributes.value("coordorigin"), {0, 0});
        const auto [sizeX, sizeY] = vmlPair(attributes.value("coordsize"), {1000, 1000});
        box.originX = originX;
        box.originY = originY;
        // The box is already in points here, for nested groups too, so 200 points over 1000 units
        // make 0.2 points per unit. A size of zero or less gives a unit of 0, which avoids the
        // division and puts the children on one spot.
        box.unitX = sizeX > 0 ? box.width / sizeX : 0;
        box.unitY = sizeY > 0 ? box.height / sizeY : 0;
    }
    m_vmlBoxes.push_back(box);
}

// Closes the text box or shape that ends here and, once the outermost shape is closed, places the
// pictures its text boxes held.
void BodyHandler::vmlElementEnd(std::string_view name)
{
    // The depth must match as well as the name, so a text box nested in this one does not close
    // it.
    if (m_openTextBox && m_openTextBox->first == m_stack.size() && name == "txbxContent") {
        const std::size_t first = m_openTextBox->second;
        m_openTextBox.reset();
        auto* open = frame();
        // The box is copied along with the range, because it is taken off the stack before the
        // pictures are placed.
        if (open && !m_vmlBoxes.empty() && first <= open->trailing.size() &&
            onlyPictures(open->trailing, first, open->trailing.size()))
            m_boxedPictures.push_back({first, open->trailing.size(), m_vmlBoxes.back()});
        return;
    }
    // Elements that opened no box end at another depth and are ignored here.
    if (m_openTextBox || m_vmlBoxes.empty() || m_vmlBoxes.back().depth != m_stack.size())
        return;
    const bool wrapped = m_vmlBoxes.back().wrapped;
    m_vmlBoxes.pop_back();
    // Pictures wait for the outermost shape to end, since a w10:wrap may follow the text box and
    // still decides for the whole shape.
    if (!m_vmlBoxes.empty())
        return;
    // Text flowing around the shape is not laid out: its boxes' pictures
    // stay as lines after their paragraph.
    if (wrapped)
        m_boxedPictures.clear();
    placeBoxedPictures();
}

// Moves the pictures of the noted text boxes out of the trailing paragraphs and into the open
// paragraph, anchored where their boxes stood.
void BodyHandler::placeBoxedPictures()
{
    auto* open = frame();
    if (!open || m_boxedPictures.empty()) {
        m_boxedPictures.clear();
        return;
    }
    std::vector<ImageRun> pictures;
    auto& trailing = open->trailing;
    // From the last box on, so that the earlier ones' places hold.
    for (auto it = m_boxedPictures.rbegin(); it != m_boxedPictures.rend(); ++it) {
        // A range that no longer fits the trailing paragraphs is passed over, and its pictures
        // stay where they are.
        if (it->end > trailing.size() || it->first > it->end)
            continue;
        // Pictures are stacked downwards from the box's inner top edge: a top of 10 and an inset
        // of 3.6 put the first at 13.6, and if that one is 50 high the next stands at 63.6.
        // Pictures on one line are stacked too.
        double y = it->box.top + it->box.insetTop;
        std::vector<ImageRun> inBox;
        for (std::size_t k = it->first; k < it->end; ++k) {
            for (Run& run : trailing[k].paragraph.runs) {
                auto* picture = std::get_if<ImageRun>(&run);
                if (!picture)
                    continue;
                PictureAnchor anchor;
                anchor.horizontalFrom = it->box.horizontalFrom;
                anchor.horizontalOffset = it->box.left + it->box.insetLeft;
                anchor.verticalFrom = it->box.verticalFrom;
                anchor.verticalOffset = y;
                anchor.behindText = it->box.behindText;
                anchor.wrap = PictureAnchor::Wrap::none;
                y += picture->height;
                picture->anchor = anchor;
                inBox.push_back(std::move(*picture));
            }
        }
        // The emptied paragraphs go with their pictures, or they would remain as blank lines after
        // the paragraph.
        trailing.erase(trailing.begin() + std::ptrdiff_t(it->first),
                       trailing.begin() + std::ptrdiff_t(it->end));
        // Inserted at the front, because the boxes are visited backwards; this restores the
        // document's order.
        pictures.insert(pictures.begin(), std::make_move_iterator(inBox.begin()),
                        std::make_move_iterator(inBox.end()));
    }
    m_boxedPictures.clear();
    // Goes straight to addInline: placePicture already counted these when they were read, and
    // their anchors are now settled.
    for (ImageRun& picture : pictures)
        addInline(std::move(picture));
}

} // namespace tarno::docxbody
