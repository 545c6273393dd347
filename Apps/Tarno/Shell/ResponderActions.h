#pragma once

// Menu items that act on whatever has the keyboard focus: the first widget
// up from the focus widget that answers the request handles it; when none
// does, nothing happens.

namespace tarno::ResponderActions {

enum class Edit
{
    undo,
    redo,
    cut,
    copy,
    paste,
    deleteSelection,
    selectAll,
};

void edit(Edit request);
// Pastes the clipboard's plain text: text fields, text editors and the page.
void pasteAsPlainText();
// Pastes with the copied formatting kept: the page, or a widget with the
// slot pasteOriginal().
void pasteOriginal();

} // namespace tarno::ResponderActions
