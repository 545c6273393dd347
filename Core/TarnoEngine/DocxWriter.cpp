#include "TarnoEngine/DocxWriter.h"

#include "FormatKit/OOXMLArchiveWriter.h"
#include "TarnoEngine/DocxParser.h"

namespace tarno {

namespace {

OOXMLArchiveWriter archiveOf(std::vector<DocxWriter::Part> parts)
{
    OOXMLArchiveWriter archive;
    for (auto& part : parts) {
        if (part.isXML()) {
            // Handed over, not copied: two copies of a long body at once
            // took a save past the memory the allocator keeps from one save
            // to the next, and every save then paid for fresh pages.
            archive.addXMLPart(std::move(part.path), std::move(part.xml));
        } else {
            archive.addPart(std::move(part.path), *part.data);
        }
    }
    return archive;
}

} // namespace

Bytes DocxWriter::writeToData() const
{
    return archiveOf(generateParts()).writeToData();
}

void DocxWriter::write(const std::filesystem::path& url) const
{
    archiveOf(generateParts()).write(url);
}

Bytes DocxParser::writeToData(const RichDocument& document)
{
    return DocxWriter(document).writeToData();
}

void DocxParser::write(const RichDocument& document, const std::filesystem::path& url)
{
    DocxWriter(document).write(url);
}

} // namespace tarno
