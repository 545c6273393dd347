#include "TarnoEngine/ODTParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/ODTContentParser.h"
#include "TarnoEngine/ODTError.h"
#include "TarnoEngine/ODTStylesParser.h"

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
    auto store = std::make_shared<DocumentImageStore>(archive);

    Bytes content;
    try {
        content = archive->readPart("content.xml");
    } catch (const FormatKitError&) {
        throw ODTError::missingRequiredPart("content.xml");
    }

    ODTStyleTable styles;
    if (archive->hasPart("styles.xml")) {
        try {
            styles = ODTStylesParser::parse(archive->readPart("styles.xml"));
        } catch (const FormatKitError&) {
            // "styles.xml" is optional: a damaged one leaves the content's
            // own automatic styles.
        }
    }
    styles.merge(ODTStylesParser::parse(content, styles.fontFaces));

    ODTContentParser parser(styles, archive, store);
    RichDocument document = parser.parse(content);
    document.imageStore = std::move(store);
    document.pageSetup = styles.pageSetup();
    return document;
}

} // namespace tarno
