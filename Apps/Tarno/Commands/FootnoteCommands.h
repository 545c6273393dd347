#pragma once

// Footnotes in the target text: a marker (the note's number, small and
// raised) whose characters carry the number, the note's text and a stable
// id. Numbers always follow text order: every insertion and removal
// renumbers all markers within its own undo step. Notes belong to the
// body: in a header or footer zone every command here does nothing.

#include "Commands/CommandTarget.h"

namespace tarno::RichTextCommands {

// Inserts a marker at the caret (after a selection, whose words stay),
// numbered by its place in the text, with the placeholder note; the caret
// goes after it and the note editor opens for it. The insertion and the
// note's first text are one undo step. Typing after the marker is plain
// text.
void insertFootnote(const CommandTarget& target = activeTextView());
// Removes the marker just before the caret, else the one just after it;
// nothing at the start of the text or away from markers. The markers left
// are renumbered.
void removeFootnote(const CommandTarget& target = activeTextView());
// Numbers every marker 1, 2, 3... in text order; a marker that shares
// another's id (a pasted copy) gets an id of its own.
void renumberFootnotes(const CommandTarget& target = activeTextView());
// Opens the note editor for the marker holding the character at `position`,
// anchored at the marker; nothing when that character is no marker.
void editFootnoteAt(const CommandTarget& target, int position);

} // namespace tarno::RichTextCommands
