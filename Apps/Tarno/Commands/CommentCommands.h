#pragma once

// Comments on the target text: the comment's keys over the commented range,
// shown with a highlight and underline of the comment colours.

#include "Commands/CommandTarget.h"

namespace tarno::RichTextCommands {

// Comments the selection with `text` (empty text too): a new id (upper-case
// UUID), the user's full name from the password database (empty when it has
// none) and the UTC date. The caret goes to the end of the range; typing
// there is not part of the comment. Nothing without a selection.
void addComment(const QString& text, const CommandTarget& target = activeTextView());
// Removes the comment marks over the selection, or at a caret the whole
// comment run holding the caret's character (with or without an id). Only
// the comment's own marks go: a highlight or underline the user set stays.
void removeComment(const CommandTarget& target = activeTextView());

// The full name of the logged-in user: the password database's name field
// up to its first comma; empty when there is none.
QString currentUserFullName();

} // namespace tarno::RichTextCommands
