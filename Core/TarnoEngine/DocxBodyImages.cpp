#include "TarnoEngine/DocxBodyHandler.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/DocxPlacement.h"
#include "TarnoEngine/DocxValues.h"

#include <algorithm>

namespace tarno::docxbody {

void BodyHandler::image(const XmlAttributes& attributes)
{
    if (const auto id = attributes.value("embed", "r:embed"))
        addPicture(*id);
}

void BodyHandler::vmlShape(const XmlAttributes& attributes)
{
    // A picture watermark is page furniture drawn behind the text, not a
    // picture of the flow.
    if (attributes.value("id").value_or("").starts_with("WordPictureWatermark")) {
        m_vmlShapeSkipped = true;
        return;
    }
    m_vmlShapeSkipped = false;
    const std::string_view style = attributes.value("style").value_or("");
    m_pendingImageFloats = docx::vmlStyleValue(style, "position") == "absolute";
    m_pendingImageAlignment =
        floatAlignment(docx::vmlStyleValue(style, "mso-position-horizontal").value_or(""));
    m_pendingImageWidth = docx::vmlStyleLength(style, "width").value_or(0);
    m_pendingImageHeight = docx::vmlStyleLength(style, "height").value_or(0);
    m_pendingImageDescription.reset();
    if (const auto alt = attributes.value("alt"); alt && !alt->empty())
        m_pendingImageDescription = std::string(*alt);
}

void BodyHandler::vmlImageData(const XmlAttributes& attributes)
{
    if (m_vmlShapeSkipped)
        return;
    if (!m_pendingImageDescription) {
        if (const auto title = attributes.value("o:title"); title && !title->empty())
            m_pendingImageDescription = std::string(*title);
    }
    if (const auto id = attributes.value("r:id", "o:relid"))
        addPicture(*id);
}

void BodyHandler::addPicture(std::string_view id)
{
    const double width = m_pendingImageWidth > 0 ? std::min(m_pendingImageWidth, docx::maxImageExtentPoints)
                                                 : defaultImageWidth;
    const double height = m_pendingImageHeight > 0
                              ? std::min(m_pendingImageHeight, docx::maxImageExtentPoints)
                              : defaultImageHeight;
    auto description = std::move(m_pendingImageDescription);
    m_pendingImageWidth = 0;
    m_pendingImageHeight = 0;
    m_pendingImageDescription.reset();
    std::optional<ImageRun> picture = pictureFor(id, width, height, std::move(description));
    if (!picture)
        return;
    if (m_pendingImageFloats)
        picture->anchor = m_pendingAnchor;
    if (m_alternateContentOverflow == 0 && !m_alternateContent.empty()) {
        AlternateContentFrame& alternate = m_alternateContent.back();
        if (alternate.inChoice && !alternate.picture) {
            alternate.picture = std::move(picture);
            alternate.pictureFloats = m_pendingImageFloats;
            alternate.pictureAlignment = m_pendingImageAlignment;
            return;
        }
    }
    placePicture(std::move(*picture), m_pendingImageFloats, m_pendingImageAlignment);
}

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
    if (m_context.imageStore)
        return ImageRun::lazy(m_context.imageStore, *path, width, height, std::move(description));
    if (m_context.archive) {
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
    ++m_picturesPlaced;
    // A header or footer (the parts that show field placeholders) keeps its
    // pictures in its lines: the band is laid out as its text. A picture
    // that takes no room stays in its paragraph too, which it is placed
    // from wherever the text goes.
    auto* open = frame();
    if (!floats || !open || m_context.fieldPlaceholders ||
        (picture.anchor && picture.anchor->takesNoRoom())) {
        addInline(std::move(picture));
        return;
    }
    // Text flows around a floating picture, or above and below it; here it
    // stands above its paragraph, at its size, as a picture of the lines.
    picture.anchor.reset();
    Paragraph above;
    above.style = m_context.defaults ? m_context.defaults->paragraph : fileFormatParagraphDefaults();
    above.style.alignment = alignment;
    above.runs.emplace_back(std::move(picture));
    open->leading.push_back(std::move(above));
}

void BodyHandler::startAlternateContent(const XmlAttributes& attributes)
{
    AlternateContentFrame alternate;
    alternate.namespaces = docx::namespaceDeclarations(attributes);
    m_alternateContent.push_back(std::move(alternate));
}

void BodyHandler::startChoice(const XmlAttributes& attributes)
{
    AlternateContentFrame& alternate = m_alternateContent.back();
    alternate.choiceRead = true;
    alternate.inChoice = true;
    alternate.requirement = std::string(attributes.value("Requires").value_or(""));
    // The URIs of what the choice requirement, from the nearest declaration.
    auto own = docx::namespaceDeclarations(attributes);
    own.insert(own.end(), alternate.namespaces.begin(), alternate.namespaces.end());
    own.insert(own.end(), m_rootNamespaces.begin(), m_rootNamespaces.end());
    alternate.namespaces.clear();
    std::string_view rest = alternate.requirement;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        const std::string_view prefix = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (prefix.empty())
            continue;
        const auto declared =
            std::find_if(own.begin(), own.end(), [&](const auto& d) { return d.first == prefix; });
        if (declared != own.end())
            alternate.namespaces.push_back(*declared);
    }
}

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
    if (id && !id->empty())
        alternate.fallbackId = std::string(*id);
}

void BodyHandler::endAlternateContent()
{
    AlternateContentFrame alternate = std::move(m_alternateContent.back());
    m_alternateContent.pop_back();
    if (!alternate.picture)
        return;
    ImageRun picture = std::move(*alternate.picture);
    if (alternate.fallbackId) {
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
    placePicture(std::move(picture), alternate.pictureFloats, alternate.pictureAlignment);
}

void BodyHandler::anchorElement(Element element, const XmlAttributes& attributes)
{
    if (!m_pendingAnchor || !isOpen(Element::anchor))
        return;
    PictureAnchor& anchor = *m_pendingAnchor;
    switch (element) {
    case Element::positionH:
        if (const auto from = attributes.value("relativeFrom"))
            anchor.horizontalFrom =
                docx::horizontalFrom(*from).value_or(PictureAnchor::HorizontalFrom::column);
        break;
    case Element::positionV:
        if (const auto from = attributes.value("relativeFrom"))
            anchor.verticalFrom = docx::verticalFrom(*from).value_or(PictureAnchor::VerticalFrom::paragraph);
        break;
    case Element::posOffset:
    case Element::align:
        m_placementText.clear();
        break;
    case Element::wrapNone:
        anchor.wrap = PictureAnchor::Wrap::none;
        break;
    case Element::wrapSquare:
        anchor.wrap = PictureAnchor::Wrap::square;
        break;
    case Element::wrapTight:
        anchor.wrap = PictureAnchor::Wrap::tight;
        break;
    case Element::wrapThrough:
        anchor.wrap = PictureAnchor::Wrap::through;
        break;
    case Element::wrapTopAndBottom:
        anchor.wrap = PictureAnchor::Wrap::topAndBottom;
        break;
    default:
        break;
    }
}

void BodyHandler::endAnchorPlacement(Element element)
{
    if (!isOpen(Element::drawing))
        return;
    const bool horizontal = isOpen(Element::positionH);
    if (!horizontal && !isOpen(Element::positionV))
        return;
    if (element == Element::align && horizontal)
        m_pendingImageAlignment = floatAlignment(m_placementText);
    if (!m_pendingAnchor || !isOpen(Element::anchor))
        return;
    PictureAnchor& anchor = *m_pendingAnchor;
    if (element == Element::posOffset) {
        const double offset = docx::anchorOffset(m_placementText).value_or(0);
        (horizontal ? anchor.horizontalOffset : anchor.verticalOffset) = offset;
    } else if (const auto alignment = docx::anchorAlignment(m_placementText)) {
        (horizontal ? anchor.horizontalAlignment : anchor.verticalAlignment) = alignment;
    }
}

ParagraphStyle::TextAlignment BodyHandler::floatAlignment(std::string_view value)
{
    if (value == "center")
        return ParagraphStyle::TextAlignment::center;
    if (value == "right" || value == "outside")
        return ParagraphStyle::TextAlignment::right;
    return ParagraphStyle::TextAlignment::left;
}

} // namespace tarno::docxbody
