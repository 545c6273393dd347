#include "Document/Text/KeptElements.h"

#include <QVariant>

namespace tarno {

std::vector<KeptElement> keptElementsOf(const QTextFormat& blockFormat)
{
    const QVariant value = blockFormat.property(keptElementsProperty);
    if (value.metaType() != QMetaType::fromType<KeptElementList>())
        return {};
    return value.value<KeptElementList>().elements;
}

std::vector<KeptElement> keptElementsIn(const Paragraph& paragraph)
{
    std::vector<KeptElement> elements;
    for (const Run& run : paragraph.runs) {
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
    if (markup)
        blockFormat.setProperty(shownByKeptProperty,
                                QVariant::fromValue(KeptElementList{{KeptElement{std::move(markup)}}}));
    else
        blockFormat.clearProperty(shownByKeptProperty);
}

void setKeptElements(QTextFormat& blockFormat, std::vector<KeptElement> elements)
{
    if (elements.empty())
        blockFormat.clearProperty(keptElementsProperty);
    else
        blockFormat.setProperty(keptElementsProperty,
                                QVariant::fromValue(KeptElementList{std::move(elements)}));
}

} // namespace tarno
