#pragma once

// The header and footer texts the pages of each section show. The first
// section's are the document's own, which the zone editors edit; a later
// section shows the zones its break states, read from the text, and those
// of the section before it where it states none. Made when first drawn and
// made again when the break's settings change.

#include "Document/Text/SectionBreaks.h"
#include "Editor/HeaderFooterBand.h"

#include "TarnoEngine/RichDocument.h"

#include <map>
#include <memory>
#include <vector>

class QTextDocument;

namespace tarno {

class PagedLayout;

class SectionZoneTexts
{
public:
    explicit SectionZoneTexts(const PagedLayout& layout) : m_layout(layout) {}

    // What a page of `section` shows: its six texts and whether its
    // section's first page shows its own first-page zones. `first` holds
    // the first section's texts and switch.
    struct Shown
    {
        ZoneTexts texts;
        bool differentFirstPage = false;
    };
    Shown shownIn(int section, const ZoneTexts& first, bool firstDifferent) const;
    // The zone a page shows in its header or footer band, by the same
    // rule as the first section's pages: the first-page zone on its
    // section's first page, the even zone on even pages.
    HeaderFooterZone zoneForPage(int page, bool header, bool oddEvenHeaders, const Shown& shown) const;

private:
    struct Made
    {
        DocumentSection section;
        std::array<std::shared_ptr<QTextDocument>, 6> texts;
    };
    const PagedLayout& m_layout;
    mutable std::map<int, Made> m_made;
    mutable std::vector<SectionBreak> m_breaks;
    mutable int m_revision = -1;
};

} // namespace tarno
