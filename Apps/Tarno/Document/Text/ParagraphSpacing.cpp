#include "Document/Text/ParagraphSpacing.h"

#include <algorithm>

namespace tarno {

DisplayedSpacing displayedSpacing(const ParagraphStyle& style)
{
    DisplayedSpacing spacing;
    // A file that asks for no space after a paragraph gets none.
    spacing.before = style.spacingBefore > 0 ? style.spacingBefore : 0;
    spacing.after = style.spacingAfter > 0 ? style.spacingAfter : 0;
    // Automatic spacing shows as its points; the layout takes it away where
    // the paragraph's neighbours leave none.
    if (style.autoSpacingBefore)
        spacing.before = autoSpacingPoints;
    if (style.autoSpacingAfter)
        spacing.after = autoSpacingPoints;
    const int heading = style.headingStyledByFile ? 0 : style.headingLevel.value_or(0);
    if (heading >= 1) {
        spacing.before = std::max(spacing.before, heading <= 2 ? 18.0 : 12.0);
        spacing.after = std::max(spacing.after, heading <= 2 ? 8.0 : 6.0);
    }
    // A list item keeps the space its file gives it: tightening it to 2
    // points drew long lists of outside documents far shorter than their
    // authors laid them out.
    return spacing;
}

} // namespace tarno
