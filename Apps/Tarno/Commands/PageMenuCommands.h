#pragma once

namespace tarno {
class PagedDocumentView;
}

namespace tarno::RichTextCommands {

// Gives the view's page text its context menu's picture and table items,
// each acting on that text.
void installPageMenuCommands(PagedDocumentView* view);

} // namespace tarno::RichTextCommands
