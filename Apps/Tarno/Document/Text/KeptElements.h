#pragma once

// The elements of an opened DOCX that nothing shows and a DOCX save writes
// back as they were (TarnoEngine's KeptElement: a drawn shape, a chart), in
// the editor's text: on the block format of the paragraph that held them, so
// that they go with the paragraph and never stand between its characters. A
// paragraph split in two gives both halves the list; the conversion back
// keeps each element once, in the first paragraph that has it. The
// paragraphs their text boxes show name them too.

#include "Platform/TextPropertyIds.h"
#include "TarnoEngine/RichDocument.h"

#include <QMetaType>
#include <QTextFormat>

#include <vector>

namespace tarno {

struct KeptElementList
{
    std::vector<KeptElement> elements;

    bool operator==(const KeptElementList&) const = default;
};

} // namespace tarno

Q_DECLARE_METATYPE(tarno::KeptElementList)

namespace tarno {

inline constexpr int keptElementsProperty = TextPropertyId::keptElements;
// On the block format of a paragraph a text box of kept markup shows: that
// markup (Paragraph::shownBy).
inline constexpr int shownByKeptProperty = TextPropertyId::shownByKept;

// The paragraph's kept elements, in the order its runs held them.
std::vector<KeptElement> keptElementsOf(const QTextFormat& blockFormat);
std::vector<KeptElement> keptElementsIn(const Paragraph& paragraph);
void setKeptElements(QTextFormat& blockFormat, std::vector<KeptElement> elements);
std::shared_ptr<const KeptMarkup> shownByOf(const QTextFormat& blockFormat);
void setShownBy(QTextFormat& blockFormat, std::shared_ptr<const KeptMarkup> markup);

} // namespace tarno
