/*
 * Keeps elements and the markup that shows a paragraph as custom properties on its block format,
 * and reads them back. Both properties hold a KeptElementList; the one for the showing markup has
 * a single element. The setters store a hash along with the list, and clear the property when
 * there is nothing to keep.
 */
#include "Document/Text/KeptElements.h"

#include "Document/Text/FormatValueHash.h"

#include <QVariant>

#include <functional>

namespace tarno {
namespace {

// Elements are equal when they share their markup.
std::size_t hashOf(const std::vector<KeptElement>& elements)
{
    std::size_t hash = 0;
    // Order counts: elements hashing to 5 and 7 give 5 * 31 + 7 = 162, the other way round 222.
    // The markup's address is hashed, not its text, so equal markup in two objects hashes apart.
    for (const KeptElement& element : elements)
        hash = hash * 31 + std::hash<const KeptMarkup*>()(element.markup.get());
    return hash;
}

} // namespace

std::vector<KeptElement> keptElementsOf(const QTextFormat& blockFormat)
{
    const QVariant value = blockFormat.property(keptElementsProperty);
    // A format without the property gives an invalid variant, which fails this test too.
    if (value.metaType() != QMetaType::fromType<KeptElementList>())
        return {};
    return value.value<KeptElementList>().elements;
}

std::vector<KeptElement> keptElementsIn(const Paragraph& paragraph)
{
    std::vector<KeptElement> elements;
    for (const Run& run : paragraph.runs) {
        // An element without markup is left out, as it has nothing to write back.
        if (const auto* kept = std::get_if<KeptElement>(&run); kept && kept->markup)
            elements.push_back(*kept);
    }
    return elements;
}

std::shared_ptr<const KeptMarkup> shownByOf(const QTextFormat& blockFormat)
{
    const QVariant value = blockFormat.property(shownByKeptProperty);
    if (value.metaType() != QMetaType::fromType<KeptElementList>())
        return nullptr;
    const std::vector<KeptElement> elements = value.value<KeptElementList>().elements;
    return elements.empty() ? nullptr : elements.front().markup;
}

void setShownBy(QTextFormat& blockFormat, std::shared_ptr<const KeptMarkup> markup)
{
    if (!markup) {
        clearHashedProperty(blockFormat, shownByKeptProperty);
        return;
    }
    std::vector<KeptElement> elements{KeptElement{std::move(markup)}};
    // The hash must be taken before the list is moved into the variant, since a moved-from list no
    // longer holds the elements.
    const std::size_t hash = hashOf(elements);
    setHashedProperty(blockFormat, shownByKeptProperty,
                      QVariant::fromValue(KeptElementList{std::move(elements)}), hash);
}

void setKeptElements(QTextFormat& blockFormat, std::vector<KeptElement> elements)
{
    if (elements.empty()) {
        clearHashedProperty(blockFormat, keptElementsProperty);
        return;
    }
    const std::size_t hash = hashOf(elements);
    setHashedProperty(blockFormat, keptElementsProperty,
                      QVariant::fromValue(KeptElementList{std::move(elements)}), hash);
}

} // namespace tarno
