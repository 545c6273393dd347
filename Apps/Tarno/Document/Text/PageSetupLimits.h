#pragma once

// What a page must leave for text, shared by every place a page size or
// margins come in: a file being opened, and the page settings a user types.

#include "TarnoEngine/RichDocument.h"

namespace tarno {

// The narrowest text width and the lowest text height a page may leave, in
// points: less could not hold a word or a line of ordinary text.
inline constexpr double minimumTextExtent = 72;

// True when the paper is finite and above zero, every margin finite and
// not negative, and the margins leave at least minimumTextExtent of text
// width and height. The header and footer distances are not judged.
bool leavesTextArea(const PageSetup& page);

// The page `asked` for where it leaves a text area; else its paper with the
// margins of `fallback`; else `fallback` itself.
PageSetup usablePageSetup(const PageSetup& asked, const PageSetup& fallback);

} // namespace tarno
