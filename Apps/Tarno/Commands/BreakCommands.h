#pragma once

// Breaks and the horizontal rule, put at the caret of the target text (over
// a selection, in its place). Each is one undo step, and the pages follow at
// once: a break starts its new page as soon as it is in.

#include "Commands/CommandTarget.h"

namespace tarno::RichTextCommands {

// U+000C with the typing attributes, without a link; the caret after it.
// Neither break goes into a header or footer zone: there both do nothing.
void insertPageBreak(const CommandTarget& target = activeTextView());
// U+001D likewise, marked as a section break.
void insertSectionBreak(const CommandTarget& target = activeTextView());
// A rule in a centred paragraph of its own with 8 points before and after;
// text around the caret goes to the lines before and after it, and the caret
// to the start of the text after it.
void insertHorizontalRule(const CommandTarget& target = activeTextView());

} // namespace tarno::RichTextCommands
