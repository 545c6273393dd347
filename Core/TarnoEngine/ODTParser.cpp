#include "TarnoEngine/ODTParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/ODTContentParser.h"
#include "TarnoEngine/ODTError.h"
#include "TarnoEngine/ODTStylesParser.h"
#include "TarnoEngine/ReadBudget.h"

namespace tarno {

namespace {

// A page without a left or first-page zone of its own shows the default one,
// which the model asks for by name.
void readZones(RichDocument& document, const ODTContentParser::MasterPageZones& zones)
{
    document.headerBlocks = zones.header.value_or(std::vector<DocumentBlock>());
    document.footerBlocks = zones.footer.value_or(std::vector<DocumentBlock>());
    document.oddEvenHeaders = zones.evenHeader || zones.evenFooter;
    if (document.oddEvenHeaders) {
        document.evenHeaderBlocks = zones.evenHeader.value_or(document.headerBlocks);
        document.evenFooterBlocks = zones.evenFooter.value_or(document.footerBlocks);
    }
    document.differentFirstPage = zones.firstPageHeader || zones.firstPageFooter;
    if (document.differentFirstPage) {
        document.firstPageHeaderBlocks = zones.firstPageHeader.value_or(document.headerBlocks);
        document.firstPageFooterBlocks = zones.firstPageFooter.value_or(document.footerBlocks);
    }
}

// A later section's master page decides all of its zones: one it does not
// have is empty, not the section before's.
void readSectionZones(DocumentSection& section, const ODTContentParser::MasterPageZones& zones,
                      bool oddEvenHeaders)
{
    section.headerBlocks = zones.header.value_or(std::vector<DocumentBlock>());
    section.footerBlocks = zones.footer.value_or(std::vector<DocumentBlock>());
    if (oddEvenHeaders) {
        section.evenHeaderBlocks = zones.evenHeader.value_or(*section.headerBlocks);
        section.evenFooterBlocks = zones.evenFooter.value_or(*section.footerBlocks);
    }
    section.differentFirstPage = zones.firstPageHeader || zones.firstPageFooter;
    if (section.differentFirstPage) {
        section.firstPageHeaderBlocks = zones.firstPageHeader.value_or(*section.headerBlocks);
        section.firstPageFooterBlocks = zones.firstPageFooter.value_or(*section.footerBlocks);
    }
}

} // namespace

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
    Bytes stylesPart;
    if (archive->hasPart("styles.xml")) {
        try {
            charge("styles.xml");
            stylesPart = archive->readPart("styles.xml");
            styles = ODTStylesParser::parse(stylesPart);
        } catch (const FormatKitError&) {
            // "styles.xml" is optional: a damaged one leaves the content's
            // own automatic styles.
        }
    }
    // The master page's zones name the style part's own automatic styles,
    // which the content part's may reuse the names of.
    const ODTStyleTable zoneStyles = styles;
    styles.merge(ODTStylesParser::parse(content, styles.fontFaces));

    ODTContentParser parser(styles, archive, store, &budget);
    RichDocument document = parser.parse(content);
    if (!stylesPart.empty())
        readZones(document,
                  ODTContentParser(zoneStyles, archive, store, &budget).parseMasterPageZones(stylesPart));
    // A section on another master page than the one before has that
    // page's zones; one on the same goes on with them.
    const std::vector<std::string>& masters = parser.sectionMasterPages();
    std::string previous = styles.firstMasterPage.value_or(std::string());
    for (std::size_t k = 0; k < masters.size() && k < document.laterSections.size(); ++k) {
        if (masters[k] != previous && !stylesPart.empty()) {
            readSectionZones(document.laterSections[k],
                             ODTContentParser(zoneStyles, archive, store, &budget)
                                 .parseMasterPageZones(stylesPart, masters[k]),
                             document.oddEvenHeaders);
        }
        previous = masters[k];
    }
    document.imageStore = std::move(store);
    document.pageSetup = styles.pageSetup();
    document.pageNumbering.format = styles.pageNumberFormat();
    document.columns = styles.columns();
    document.footnoteNumbering = styles.footnoteNumbering;
    return document;
}

} // namespace tarno
