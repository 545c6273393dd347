#pragma once

// Text set in columns side by side: a one-row table without borders whose
// first column takes the selected paragraphs.

#include "Commands/CommandTarget.h"

namespace tarno::RichTextCommands {

// Two or more: the selected paragraphs move into the first of `count`
// columns, keeping their formatting (alignment, indents and lists too); the
// other columns hold a space. The caret goes after the columns. One or
// fewer: every table the selection touches dissolves into plain paragraphs,
// cell by cell in reading order, no text lost; nothing without a selection.
void applyTextColumns(int count, const CommandTarget& target = activeTextView());

} // namespace tarno::RichTextCommands
