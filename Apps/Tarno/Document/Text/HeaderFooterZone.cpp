/*
 * Finds the blocks of a header or footer zone in a document or a section, and translates page
 * number formats to and from their names. The zone lookups hand out references into the object
 * passed in, so they last only as long as it does, and edits through the mutable ones change it
 * directly.
 */
#include "Document/Text/HeaderFooterZone.h"

#include <utility>

namespace tarno {

const std::vector<DocumentBlock>& zoneBlocks(const RichDocument& document, HeaderFooterZone zone)
{
    return zoneBlocksField(document, zone);
}

std::vector<DocumentBlock>& zoneBlocks(RichDocument& document, HeaderFooterZone zone)
{
    return zoneBlocksField(document, zone);
}

// The optional itself is returned, so a caller can tell an absent zone from one that is present
// but empty.
const std::optional<std::vector<DocumentBlock>>& zoneBlocks(const DocumentSection& section,
                                                            HeaderFooterZone zone)
{
    return zoneBlocksField(section, zone);
}

std::optional<std::vector<DocumentBlock>>& zoneBlocks(DocumentSection& section, HeaderFooterZone zone)
{
    return zoneBlocksField(section, zone);
}

namespace {

// Both directions read this table. A format without a row here would be named "decimal" and come
// back as decimal.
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
    // The match is exact and case-sensitive: "romanLower" is found, "romanlower" falls through to
    // decimal.
    for (const auto& [value, formatName] : formatNames) {
        if (name == QLatin1String(formatName))
            return value;
    }
    return PageNumbering::Format::decimal;
}

} // namespace tarno
