#include "TarnoEngine/ODTContentWriter.h"

#include <algorithm>
#include <string>

// Sections: each later section that starts a page gets a master page of its
// own, with its page layout and the zones it shows; a section that goes on
// on the page before's has none, since the format starts a master page
// only on a new page: its columns are those of a text:section around its
// blocks.

namespace tarno::odtwriter {

void ContentWriter::writeSectionMasters()
{
    // What each section shows when it states nothing is the section
    // before's; a document that states no page is on the default one.
    PageSetup page = m_document.pageSetup.value_or(PageSetup{});
    ZoneSet zones = documentZones();
    const ZoneSet firstZones = zones;
    const PageSetup firstPage = page;
    m_styleTarget = &m_zoneStyles;
    m_writingZones = true;
    for (std::size_t k = 0; k < m_document.laterSections.size(); ++k) {
        const DocumentSection& section = m_document.laterSections[k];
        const PageSetup before = page;
        if (section.page)
            page = *section.page;
        const auto take = [](const std::optional<std::vector<DocumentBlock>>& own,
                             const std::vector<DocumentBlock>*& zone) {
            if (own)
                zone = &*own;
        };
        take(section.headerBlocks, zones.header);
        take(section.footerBlocks, zones.footer);
        take(section.firstPageHeaderBlocks, zones.firstPageHeader);
        take(section.firstPageFooterBlocks, zones.firstPageFooter);
        take(section.evenHeaderBlocks, zones.evenHeader);
        take(section.evenFooterBlocks, zones.evenFooter);
        zones.differentFirstPage = section.differentFirstPage;
        if (section.start == SectionStart::continuous && page.width == before.width &&
            page.height == before.height) {
            m_sectionMasterNames.emplace_back();
            continue;
        }
        // A section that shows just what the first does starts its master
        // page again, as files that break onto the same page style do.
        if (section.start == SectionStart::nextPage && page == firstPage && zones == firstZones &&
            section.pageNumberFormat == m_document.pageNumbering.format &&
            section.pageNumberFormatName == m_document.pageNumbering.formatName &&
            section.columns == m_document.columns) {
            // Its first page is a first page too.
            m_sectionMasterNames.emplace_back(showsFirstPage(zones) ? firstPageMaster : "Standard");
            continue;
        }
        std::string name = "Section" + std::to_string(k + 2);
        MasterZones written = writeZones(zones);
        // The section starts on its first page's master page where that
        // page shows other zones.
        m_sectionMasterNames.push_back(written.firstPage ? name + "First" : name);
        m_sectionMasters.push_back({std::move(name), page, section.pageNumberFormat,
                                    section.pageNumberFormatName, section.columns, section.start,
                                    std::move(written.zones), std::move(written.firstPage)});
    }
    m_writingZones = false;
    m_styleTarget = &m_bodyStyles;
}

void ContentWriter::enterSection(std::string& out, std::size_t section)
{
    closeColumnSection(out);
    if (section < 1 || section > m_document.laterSections.size() || !masterOfSection(section).empty())
        return;
    const TextColumns& columns = m_document.laterSections[section - 1].columns;
    if (columns.isSingle())
        return;
    std::string body = "><style:section-properties><style:columns fo:column-count=\"" +
                       std::to_string(std::max(1, columns.count)) + "\" fo:column-gap=\"" +
                       points(columns.spacing) + "\">";
    if (columns.separator)
        body += "<style:column-sep style:width=\"0.5pt\" style:color=\"#000000\" style:height=\"100%\"/>";
    body += "</style:columns></style:section-properties>";
    const std::string name = "Columns" + std::to_string(++m_columnSectionCount);
    out += "<text:section text:style-name=\"" + styleName("Sect", "section", body) + "\" text:name=\"" +
           name + "\">";
    m_columnSectionOpen = true;
}

void ContentWriter::closeColumnSection(std::string& out)
{
    if (!m_columnSectionOpen)
        return;
    out += "</text:section>";
    m_columnSectionOpen = false;
}

const std::string& ContentWriter::masterOfSection(std::size_t section) const
{
    static const std::string first = "Standard";
    if (section >= 1 && section <= m_sectionMasterNames.size())
        return m_sectionMasterNames[section - 1];
    // A break past the model's sections starts a page like the last one.
    for (auto it = m_sectionMasterNames.rbegin(); it != m_sectionMasterNames.rend(); ++it) {
        if (!it->empty())
            return *it;
    }
    return first;
}

} // namespace tarno::odtwriter
