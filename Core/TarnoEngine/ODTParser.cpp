#include "TarnoEngine/ODTParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/ODTContentParser.h"
#include "TarnoEngine/ODTError.h"
#include "TarnoEngine/ODTSettings.h"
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

// A first page that shows other zones than the rest is, in files of other
// programs, a master page of its own whose next page is the plain one:
// that one, when `master` names another. A master page that only starts
// on an odd or even page and then goes on with the same zones is not one.
std::optional<std::string> pagesAfterFirst(const ODTStyleTable& styles, const std::string& master)
{
    const auto found = styles.masterPages.find(master);
    if (found == styles.masterPages.end() || found->second.nextPage.empty() ||
        found->second.nextPage == master || !styles.masterPages.contains(found->second.nextPage))
        return std::nullopt;
    return found->second.nextPage;
}

bool sameZones(const ODTContentParser::MasterPageZones& a, const ODTContentParser::MasterPageZones& b)
{
    return a.header == b.header && a.footer == b.footer && a.evenHeader == b.evenHeader &&
           a.evenFooter == b.evenFooter;
}

bool onlyStartsOnOddOrEven(const ODTStyleTable& styles, const std::string& master)
{
    const auto found = styles.masterPages.find(master);
    return found != styles.masterPages.end() && styles.pageLayoutUsages.contains(found->second.pageLayout);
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
    const auto zonesOf = [&](const std::string& master) {
        return ODTContentParser(zoneStyles, archive, store, &budget).parseMasterPageZones(stylesPart, master);
    };
    // The first page's own master page, where the document starts on one,
    // and the plain one its other pages take.
    std::optional<ODTContentParser::MasterPageZones> firstPage;
    std::optional<std::string> documentPages;
    if (!stylesPart.empty() && parser.documentMasterPage()) {
        if (auto next = pagesAfterFirst(styles, *parser.documentMasterPage())) {
            firstPage = zonesOf(*parser.documentMasterPage());
            documentPages = std::move(next);
        }
    }
    if (!stylesPart.empty())
        readZones(document, zonesOf(documentPages.value_or(std::string())));
    if (firstPage) {
        document.differentFirstPage = true;
        document.firstPageHeaderBlocks = firstPage->header.value_or(std::vector<DocumentBlock>());
        document.firstPageFooterBlocks = firstPage->footer.value_or(std::vector<DocumentBlock>());
    }
    // A section on another master page than the one before has that
    // page's zones; one on the same goes on with them.
    const std::vector<std::string>& masters = parser.sectionMasterPages();
    std::string previous =
        parser.documentMasterPage().value_or(styles.firstMasterPage.value_or(std::string()));
    for (std::size_t k = 0; k < masters.size() && k < document.laterSections.size(); ++k) {
        // Columns on the same page keep its zones.
        if (masters[k].empty())
            continue;
        DocumentSection& section = document.laterSections[k];
        // A section that starts on a first page of its own takes that
        // page's zones even where the section before started on it too.
        const std::optional<std::string> next = pagesAfterFirst(styles, masters[k]);
        if ((masters[k] != previous || next) && !stylesPart.empty()) {
            ODTContentParser::MasterPageZones zones = zonesOf(masters[k]);
            std::optional<ODTContentParser::MasterPageZones> nextZones;
            if (next)
                nextZones = zonesOf(*next);
            if (nextZones && !(onlyStartsOnOddOrEven(styles, masters[k]) && sameZones(zones, *nextZones))) {
                // The section's pages are those of the plain master page;
                // its first page shows the zones of its own.
                const DocumentSection plain = styles.sectionOf(*next);
                section.page = plain.page;
                section.pageNumberFormat = plain.pageNumberFormat;
                section.pageNumberFormatName = plain.pageNumberFormatName;
                section.columns = plain.columns;
                readSectionZones(section, *nextZones, document.oddEvenHeaders);
                section.differentFirstPage = true;
                section.firstPageHeaderBlocks = zones.header.value_or(std::vector<DocumentBlock>());
                section.firstPageFooterBlocks = zones.footer.value_or(std::vector<DocumentBlock>());
            } else {
                readSectionZones(section, zones, document.oddEvenHeaders);
            }
        }
        previous = masters[k];
    }
    document.imageStore = std::move(store);
    document.pageSetup = styles.pageSetup();
    document.pageColor = styles.pageColor();
    document.pageNumbering.format = styles.pageNumberFormat().format;
    document.pageNumbering.formatName = styles.pageNumberFormat().formatName;
    document.columns = styles.columns();
    if (documentPages) {
        const DocumentSection plain = styles.sectionOf(*documentPages);
        if (plain.page)
            document.pageSetup = plain.page;
        document.pageNumbering.format = plain.pageNumberFormat;
        document.pageNumbering.formatName = plain.pageNumberFormatName;
        document.columns = plain.columns;
    }
    if (const auto& columns = parser.firstSectionColumns())
        document.columns = *columns;
    document.footnoteNumbering = styles.footnoteNumbering;
    if (archive->hasPart("settings.xml")) {
        try {
            charge("settings.xml");
            odtsettings::readSettings(archive->readPart("settings.xml"), document);
        } catch (const FormatKitError&) {
            // Optional too: without it the spaces between paragraphs add up.
        }
    }
    return document;
}

} // namespace tarno
