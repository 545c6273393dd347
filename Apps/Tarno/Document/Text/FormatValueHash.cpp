/*
 * Writes or clears a kept value together with its companion hash. Both functions find the
 * companion through companionOf, so the two properties stay in step as long as callers come this
 * way.
 */
#include "Document/Text/FormatValueHash.h"

#include "Platform/TextPropertyIds.h"

#include <QTextFormat>

#include <cassert>

namespace tarno {
namespace {

int companionOf(int property)
{
    using namespace TextPropertyId;
    switch (property) {
    case keptElements:
        return keptElementsHash;
    case shownByKept:
        return shownByKeptHash;
    case keptRunProperties:
        return keptRunPropertiesHash;
    case keptParagraphProperties:
        return keptParagraphPropertiesHash;
    case keptTableProperties:
        return keptTablePropertiesHash;
    case keptRowProperties:
        return keptRowPropertiesHash;
    case keptCellProperties:
        return keptCellPropertiesHash;
    default:
        // Where asserts are compiled out, the -1 makes both callers leave the companion alone.
        assert(false && "a property without a hash of its own");
        return -1;
    }
}

} // namespace

// The upper half of a 64-bit hash is folded into the lower before the cut to int: 0x100000002
// gives 1 ^ 2 = 3.
void setHashedProperty(QTextFormat& format, int property, const QVariant& value, std::size_t hash)
{
    format.setProperty(property, value);
    // An int, which Qt hashes by its value.
    if (const int companion = companionOf(property); companion >= 0)
        format.setProperty(companion, int(hash ^ (hash >> 32)));
}

void clearHashedProperty(QTextFormat& format, int property)
{
    format.clearProperty(property);
    if (const int companion = companionOf(property); companion >= 0)
        format.clearProperty(companion);
}

} // namespace tarno
