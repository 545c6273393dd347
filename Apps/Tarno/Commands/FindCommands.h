#pragma once

// What find and replace (and the outline's jumps) do with a match. Each acts
// on the body text of the paged view it is given, never on a header or
// footer zone, whatever has the focus. Ranges are offsets into the body's
// canonical text (CanonicalText): the string the search ran over.

#include "Editor/TextSelectionState.h"

#include <QString>

namespace tarno {
class PagedDocumentView;
}

namespace tarno::RichTextCommands {

// Scrolls the match into view and flashes the find indicator over it; the
// selection and the focus stay as they are.
void highlightFindMatch(PagedDocumentView* view, const TextRange& range);
// Gives the keyboard focus to the body's text, so that the next key (Undo
// after a replacement made with the mouse) acts on it.
void focusBody(PagedDocumentView* view);
// Selects the range in the body, scrolls to it and flashes the find
// indicator. The keyboard focus stays where it is: a find field that steps
// through the matches keeps the keys, so a Return meant for it never
// replaces the selected match. A range that ends beyond the text is ignored.
void selectRange(PagedDocumentView* view, const TextRange& range);
// Replaces the range with plain text, which takes the format of the first
// replaced character (of the one before an empty range), as one undo step.
// Does nothing, and returns false, when the range no longer holds `expected`
// (the text changed since the search) or ends beyond the text. The
// selection is left alone.
bool replaceRange(PagedDocumentView* view, const TextRange& range, const QString& expected,
                  const QString& replacement);

} // namespace tarno::RichTextCommands
