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

const std::optional<std::vector<DocumentBlock>>& zoneBlocks(const DocumentSection& section,
                                                            HeaderFooterZone zone)
{
    switch (zone) {
    case HeaderFooterZone::header:
        return section.headerBlocks;
    case HeaderFooterZone::footer:
        return section.footerBlocks;
    case HeaderFooterZone::firstPageHeader:
        return section.firstPageHeaderBlocks;
    case HeaderFooterZone::firstPageFooter:
        return section.firstPageFooterBlocks;
    case HeaderFooterZone::evenHeader:
        return section.evenHeaderBlocks;
    case HeaderFooterZone::evenFooter:
        break;
    }
    return section.evenFooterBlocks;
}

std::optional<std::vector<DocumentBlock>>& zoneBlocks(DocumentSection& section, HeaderFooterZone zone)
{
    return const_cast<std::optional<std::vector<DocumentBlock>>&>(zoneBlocks(std::as_const(section), zone));
}

namespace {

const std::pair<PageNumbering::Format, const char*> formatNames[] = {
    {PageNumbering::Format::decimal, "decimal"},
    {PageNumbering::Format::upperRoman, "roman"},
    {PageNumbering::Format::lowerRoman, "romanLower"},
    {PageNumbering::Format::upperLetter, "alpha"},
    {PageNumbering::Format::lowerLetter, "alphaLower"}};

} // namespace

QString pageNumberFormatName(PageNumbering::Format format)
{
    for (const auto& [value, name] : formatNames) {
        if (value == format)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("decimal");
}

PageNumbering::Format pageNumberFormatNamed(const QString& name)
{
    for (const auto& [value, formatName] : formatNames) {
        if (name == QLatin1String(formatName))
            return value;
    }
    return PageNumbering::Format::decimal;
}

} // namespace tarno
