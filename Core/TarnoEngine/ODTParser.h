#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/RichDocument.h"

#include <filesystem>
#include <memory>

namespace tarno {

class OOXMLArchive;
class ReadBudget;

// Reads OpenDocument text packages (.odt): paragraphs, headings, lists,
// tables, links, notes, comments and images with their formatting. Metadata,
// headers and footers are not read. A class of static functions only.
class ODTParser
{
public:
    ODTParser() = delete;

    // Reads a package held in memory. The bytes are copied to a temporary
    // package file that lives as long as the returned document's image store
    // (images are read from it the first time they are drawn).
    // Throws FormatKitError (not a ZIP archive), ODTError (no "content.xml",
    // "content.xml" not well-formed, or a document past the read budget) or std::filesystem::filesystem_error
    // (temporary copy not writable).
    static RichDocument parse(const Bytes& data);
    // Reads a package file in place; the file must stay readable for as long
    // as images may be drawn from the document.
    static RichDocument parse(const std::filesystem::path& url);

private:
    static RichDocument parseArchive(const std::shared_ptr<const OOXMLArchive>& archive);
    static RichDocument readPackage(const std::shared_ptr<const OOXMLArchive>& archive, ReadBudget& budget);
};

} // namespace tarno
