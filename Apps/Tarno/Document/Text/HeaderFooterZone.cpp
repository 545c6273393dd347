#include "Document/Text/HeaderFooterZone.h"

#include <utility>

namespace tarno {

const std::vector<DocumentBlock>& zoneBlocks(const RichDocument& document, HeaderFooterZone zone)
{
    switch (zone) {
    case HeaderFooterZone::header:
        return document.headerBlocks;
    case HeaderFooterZone::footer:
        return document.footerBlocks;
    case HeaderFooterZone::firstPageHeader:
        return document.firstPageHeaderBlocks;
    case HeaderFooterZone::firstPageFooter:
        return document.firstPageFooterBlocks;
    case HeaderFooterZone::evenHeader:
        return document.evenHeaderBlocks;
    case HeaderFooterZone::evenFooter:
        break;
    }
    return document.evenFooterBlocks;
}

std::vector<DocumentBlock>& zoneBlocks(RichDocument& document, HeaderFooterZone zone)
{
    return const_cast<std::vector<DocumentBlock>&>(zoneBlocks(std::as_const(document), zone));
}

} // namespace tarno
