/*
 * Works out which header and footer texts a page shows. shownIn starts from the first section's
 * texts and lays each later section's own zones over them, building those texts from the break's
 * settings and keeping them per section. zoneForPage then takes that result and picks the zone for
 * one page.
 */
#include "Editor/SectionZoneTexts.h"

#include "Document/TarnoDocument.h"
#include "Document/Text/HeaderFooterZone.h"
#include "Document/Text/SectionBreaks.h"
#include "Editor/PagedLayout.h"

#include <QTextDocument>

namespace tarno {

SectionZoneTexts::Shown SectionZoneTexts::shownIn(int section, const ZoneTexts& first,
                                                  bool firstDifferent) const
{
    if (section <= 0)
        return {first, firstDifferent};
    // Recursion carries inheritance: section 2 asks for section 1, which asks for section 0, so a
    // zone no break states keeps the first section's text.
    Shown shown = shownIn(section - 1, first, firstDifferent);
    // The breaks are looked for again only after the text changed.
    const QTextDocument& text = *m_layout.document();
    if (text.revision() != m_revision || m_breaks.empty()) {
        m_breaks = sectionBreaks(text);
        m_revision = text.revision();
    }
    // Section n reads break n - 1; with one break, section 2 just repeats section 1.
    if (std::size_t(section) > m_breaks.size())
        return shown;
    const std::optional<DocumentSection>& settings = m_breaks[std::size_t(section) - 1].section;
    // Only a section whose own settings say so shows first-page zones; the
    // zones themselves come from the sections before where it has none.
    shown.differentFirstPage = settings && settings->differentFirstPage;
    if (!settings)
        return shown;
    Made& made = m_made[section];
    if (!(made.section == *settings)) {
        made.section = *settings;
        for (const HeaderFooterZone zone : allHeaderFooterZones) {
            const auto& blocks = zoneBlocks(*settings, zone);
            made.texts[zoneIndex(zone)] =
                blocks ? std::shared_ptr<QTextDocument>(
                             TarnoDocument::hfAttributedString(*blocks, settings->page))
                       : nullptr;
        }
    }
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        // The pointers handed out are owned by m_made, so they last only until this section's
        // settings change and its texts are rebuilt.
        if (zoneBlocks(*settings, zone))
            shown.texts[zoneIndex(zone)] = made.texts[zoneIndex(zone)].get();
    }
    return shown;
}

HeaderFooterZone SectionZoneTexts::zoneForPage(int page, bool header, bool oddEvenHeaders,
                                               const Shown& shown) const
{
    if (shown.differentFirstPage && m_layout.isFirstPageOfSection(page))
        return header ? HeaderFooterZone::firstPageHeader : HeaderFooterZone::firstPageFooter;
    // Pages count from 0, so page 1 is the second page and even: (1 + 1) % 2 == 0.
    if (oddEvenHeaders && (page + 1) % 2 == 0)
        return header ? HeaderFooterZone::evenHeader : HeaderFooterZone::evenFooter;
    return header ? HeaderFooterZone::header : HeaderFooterZone::footer;
}

} // namespace tarno
