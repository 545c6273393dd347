#pragma once

// The page text's word-processor keys and typed shortcuts, installed on a
// paged view by the window that shows it.

class QKeyEvent;

namespace tarno {
class PageTextItem;
class PagedDocumentView;
} // namespace tarno

namespace tarno::RichTextCommands {

// Return, Shift+Return, Tab, Shift+Tab, Backspace and Delete in lists,
// tables, shaded paragraphs and around page and section breaks, and
// Backspace right after a typed conversion. True when a rule took the key.
bool handlePageKey(PageTextItem* item, QKeyEvent* event);

// Gives the view's page text these keys and the typed input rules.
void installPageRules(PagedDocumentView* view);

} // namespace tarno::RichTextCommands
