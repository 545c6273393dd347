#pragma once

// The six header and footer zones of a document: a default header and
// footer, the first page's own (used while differentFirstPage is set) and the
// even pages' own (used while oddEvenHeaders is set).

#include "TarnoEngine/RichDocument.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace tarno {

enum class HeaderFooterZone
{
    header,
    footer,
    firstPageHeader,
    firstPageFooter,
    evenHeader,
    evenFooter
};

inline constexpr std::array<HeaderFooterZone, 6> allHeaderFooterZones = {
    HeaderFooterZone::header,          HeaderFooterZone::footer,     HeaderFooterZone::firstPageHeader,
    HeaderFooterZone::firstPageFooter, HeaderFooterZone::evenHeader, HeaderFooterZone::evenFooter};

constexpr bool isHeaderZone(HeaderFooterZone zone)
{
    return zone == HeaderFooterZone::header || zone == HeaderFooterZone::firstPageHeader ||
           zone == HeaderFooterZone::evenHeader;
}

constexpr std::size_t zoneIndex(HeaderFooterZone zone)
{
    return static_cast<std::size_t>(zone);
}

// The field holding a zone's blocks in a type that keeps the six under
// their own names (the model, a later section).
template <class Owner> auto& zoneBlocksField(Owner& owner, HeaderFooterZone zone)
{
    switch (zone) {
    case HeaderFooterZone::header:
        return owner.headerBlocks;
    case HeaderFooterZone::footer:
        return owner.footerBlocks;
    case HeaderFooterZone::firstPageHeader:
        return owner.firstPageHeaderBlocks;
    case HeaderFooterZone::firstPageFooter:
        return owner.firstPageFooterBlocks;
    case HeaderFooterZone::evenHeader:
        return owner.evenHeaderBlocks;
    case HeaderFooterZone::evenFooter:
        break;
    }
    return owner.evenFooterBlocks;
}

// The model's blocks of one zone.
std::vector<DocumentBlock>& zoneBlocks(RichDocument& document, HeaderFooterZone zone);
const std::vector<DocumentBlock>& zoneBlocks(const RichDocument& document, HeaderFooterZone zone);
// A later section's own blocks of one zone; absent where it shows the
// section before's.
std::optional<std::vector<DocumentBlock>>& zoneBlocks(DocumentSection& section, HeaderFooterZone zone);
const std::optional<std::vector<DocumentBlock>>& zoneBlocks(const DocumentSection& section,
                                                            HeaderFooterZone zone);

// The field holding a zone's text in a type that keeps the six zone texts
// under their own names (the document, the editor's bound values).
template <class Texts> auto& zoneTextField(Texts& texts, HeaderFooterZone zone)
{
    switch (zone) {
    case HeaderFooterZone::header:
        return texts.headerAttributedText;
    case HeaderFooterZone::footer:
        return texts.footerAttributedText;
    case HeaderFooterZone::firstPageHeader:
        return texts.firstPageHeaderAttributedText;
    case HeaderFooterZone::firstPageFooter:
        return texts.firstPageFooterAttributedText;
    case HeaderFooterZone::evenHeader:
        return texts.evenHeaderAttributedText;
    case HeaderFooterZone::evenFooter:
        break;
    }
    return texts.evenFooterAttributedText;
}

// One text per zone (null where the document has none), the two switches
// that choose which zone each page shows, and how the page fields number.
struct HeaderFooterTexts
{
    std::array<std::shared_ptr<QTextDocument>, 6> texts;
    bool differentFirstPage = false;
    bool oddEvenHeaders = false;
    PageNumbering pageNumbering;

    std::shared_ptr<QTextDocument>& operator[](HeaderFooterZone zone) { return texts[zoneIndex(zone)]; }
    const std::shared_ptr<QTextDocument>& operator[](HeaderFooterZone zone) const
    {
        return texts[zoneIndex(zone)];
    }
};

// The page-number format by the name the view's page fields take ("decimal",
// "roman", "romanLower", "alpha", "alphaLower"); an unknown name is decimal.
QString pageNumberFormatName(PageNumbering::Format format);
PageNumbering::Format pageNumberFormatNamed(const QString& name);

} // namespace tarno
