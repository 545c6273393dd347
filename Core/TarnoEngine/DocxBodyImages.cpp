#include "TarnoEngine/DocxBodyHandler.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/DocxValues.h"

#include <algorithm>

namespace tarno::docxbody {

void BodyHandler::image(const XmlAttributes& attributes)
{
    const auto id = attributes.value("embed", "r:embed");
    if (!id)
        return;
    const auto relationship = m_context.relationships.find(std::string(*id));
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
    if (m_context.imageStore) {
        addInline(ImageRun::lazy(m_context.imageStore, *path, width, height, std::move(description)));
    } else if (m_context.archive) {
        try {
            addInline(ImageRun::withData(m_context.archive->readPart(*path), width, height,
                                         std::move(description)));
        } catch (const FormatKitError&) {
            // An unreadable picture is left out; the rest of the part reads on.
        }
    }
}

} // namespace tarno::docxbody
