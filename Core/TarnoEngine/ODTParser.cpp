#include "TarnoEngine/ODTParser.h"

#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/ODTError.h"

namespace tarno {

RichDocument ODTParser::parse(const Bytes& data)
{
    return parseArchive(std::make_shared<const OOXMLArchive>(data));
}

RichDocument ODTParser::parse(const std::filesystem::path& url)
{
    return parseArchive(std::make_shared<const OOXMLArchive>(url));
}

RichDocument ODTParser::parseArchive(const std::shared_ptr<const OOXMLArchive>& archive)
{
    // The reader lands in the next step.
    throw ODTError::missingRequiredPart("content.xml");
}

} // namespace tarno
