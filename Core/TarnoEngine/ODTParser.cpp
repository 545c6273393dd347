#include "TarnoEngine/ODTParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/ODTContentParser.h"
#include "TarnoEngine/ODTError.h"
#include "TarnoEngine/ODTStylesParser.h"
#include "TarnoEngine/ReadBudget.h"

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
    ReadBudget budget;
    try {
        return readPackage(archive, budget);
    } catch (const ReadBudget::Exceeded& exceeded) {
        throw ODTError::documentTooLarge(ReadBudget::description(exceeded.limit));
    }
}

RichDocument ODTParser::readPackage(const std::shared_ptr<const OOXMLArchive>& archive, ReadBudget& budget)
{
    auto store = std::make_shared<DocumentImageStore>(archive);

    // Each part's markup is charged before it is inflated.
    const auto charge = [&](const char* path) {
        budget.addMarkup(archive->declaredPartSize(path).value_or(0));
    };
    Bytes content;
    try {
        charge("content.xml");
        content = archive->readPart("content.xml");
    } catch (const FormatKitError&) {
        throw ODTError::missingRequiredPart("content.xml");
    }

    ODTStyleTable styles;
    if (archive->hasPart("styles.xml")) {
        try {
            charge("styles.xml");
            styles = ODTStylesParser::parse(archive->readPart("styles.xml"));
        } catch (const FormatKitError&) {
            // "styles.xml" is optional: a damaged one leaves the content's
            // own automatic styles.
        }
    }
    styles.merge(ODTStylesParser::parse(content, styles.fontFaces));

    ODTContentParser parser(styles, archive, store, &budget);
    RichDocument document = parser.parse(content);
    document.imageStore = std::move(store);
    document.pageSetup = styles.pageSetup();
    return document;
}

} // namespace tarno
