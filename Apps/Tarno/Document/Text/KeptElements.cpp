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

void setKeptElements(QTextFormat& blockFormat, std::vector<KeptElement> elements)
{
    if (elements.empty())
        blockFormat.clearProperty(keptElementsProperty);
    else
        blockFormat.setProperty(keptElementsProperty,
                                QVariant::fromValue(KeptElementList{std::move(elements)}));
}

} // namespace tarno
