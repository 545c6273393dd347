/*
 * Maps a header or footer zone to the document's own paragraph list for it, by reference and
 * without a copy, for reading or for editing in place.
 */
#include "Document/HeaderFooterZone.h"

#include <utility>

namespace tarno {

const std::vector<Paragraph>& zoneParagraphs(const RichDocument& document, HeaderFooterZone zone)
{
    switch (zone) {
    case HeaderFooterZone::header:
        return document.headerParagraphs;
    case HeaderFooterZone::footer:
        return document.footerParagraphs;
    case HeaderFooterZone::firstPageHeader:
        return document.firstPageHeaderParagraphs;
    case HeaderFooterZone::firstPageFooter:
        return document.firstPageFooterParagraphs;
    case HeaderFooterZone::evenHeader:
        return document.evenHeaderParagraphs;
    case HeaderFooterZone::evenFooter:
        // Left to the return below, so every path returns a list.
        break;
    }
    return document.evenFooterParagraphs;
}

std::vector<Paragraph>& zoneParagraphs(RichDocument& document, HeaderFooterZone zone)
{
    // as_const picks the const overload; without it this would call itself.
    return const_cast<std::vector<Paragraph>&>(zoneParagraphs(std::as_const(document), zone));
}

} // namespace tarno
