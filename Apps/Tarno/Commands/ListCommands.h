#pragma once

// Lists and indents of the paragraphs a selection touches. Each command is
// one undo step.

#include "Commands/CommandTarget.h"

#include <QString>

#include <optional>

namespace tarno::RichTextCommands {

// Makes the paragraphs items of a list of the marker format ("{disc}",
// "{decimal}", ...), each with its marker and a TAB, at the first level;
// numbered items are numbered. Without a format their lists go.
void setListStyle(const std::optional<QString>& format, const CommandTarget& target = activeTextView());
// Takes the paragraphs out of their lists; their tab stops stay.
void removeList(const CommandTarget& target = activeTextView());
// Restarts the numbered list at the caret at `number`; nothing in a bullet
// list or outside a list.
void setListStartingNumber(int number, const CommandTarget& target = activeTextView());

// Moves the paragraphs one level (36 points) right or left; a list item's
// marker follows its new level. Decreasing stops at 0, where a list item
// keeps its marker.
void increaseIndent(const CommandTarget& target = activeTextView());
void decreaseIndent(const CommandTarget& target = activeTextView());

} // namespace tarno::RichTextCommands
