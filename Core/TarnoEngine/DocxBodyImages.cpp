#include "TarnoEngine/DocxBodyHandler.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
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
    const auto relationship = m_context.relationships.find(std::string(id));
    if (relationship == m_context.relationships.end() || relationship->second.type != "image" ||
        relationship->second.isExternal)
        return;
    const auto path = DocxRelationshipsParser::resolveTarget(m_context.partPath, relationship->second.target);
    const double width = m_pendingImageWidth > 0 ? std::min(m_pendingImageWidth, docx::maxImageExtentPoints)
                                                 : defaultImageWidth;
    const double height = m_pendingImageHeight > 0
                              ? std::min(m_pendingImageHeight, docx::maxImageExtentPoints)
                              : defaultImageHeight;
    auto description = std::move(m_pendingImageDescription);
    m_pendingImageWidth = 0;
    m_pendingImageHeight = 0;
    m_pendingImageDescription.reset();
    if (!path)
        return;
    std::optional<ImageRun> picture;
    if (m_context.imageStore) {
        picture = ImageRun::lazy(m_context.imageStore, *path, width, height, std::move(description));
    } else if (m_context.archive) {
        try {
            picture =
                ImageRun::withData(m_context.archive->readPart(*path), width, height, std::move(description));
        } catch (const FormatKitError&) {
            // An unreadable picture is left out; the rest of the part reads on.
        }
    }
    if (!picture)
        return;
    // A header or footer (the parts that show field placeholders) keeps its
    // pictures in its lines: the band is laid out as its text.
    auto* open = frame();
    if (!m_pendingImageFloats || !open || m_context.fieldPlaceholders) {
        addInline(std::move(*picture));
        return;
    }
    // Text flows around a floating picture, or above and below it; here it
    // stands above its paragraph, at its size.
    Paragraph above;
    above.style = m_context.defaults ? m_context.defaults->paragraph : fileFormatParagraphDefaults();
    above.style.alignment = m_pendingImageAlignment;
    above.runs.emplace_back(std::move(*picture));
    open->leading.push_back(std::move(above));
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
