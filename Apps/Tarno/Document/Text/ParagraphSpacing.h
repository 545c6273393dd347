#pragma once

// The spacing the editor shows for a model paragraph. Headings get minimum
// spacing unless their file styles them; list items and paragraphs in cells
// what the file gives; the model's own values are kept beside
// (TextKeys::sourceSpacingBefore/After) so that saving an unchanged
// paragraph writes them back unchanged.

#include "TarnoEngine/RichDocument.h"

namespace tarno {

struct DisplayedSpacing
{
    double before = 0;
    double after = 0;
};

DisplayedSpacing displayedSpacing(const ParagraphStyle& style);

} // namespace tarno
