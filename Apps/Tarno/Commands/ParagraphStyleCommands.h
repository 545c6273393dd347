#pragma once

// Named paragraph styles and clearing formatting.

#include "Commands/CommandTarget.h"

#include <QString>

namespace tarno::RichTextCommands {

// Gives every paragraph the selection touches, whole, the named style: its
// spacing, line height, alignment and indents (a fresh paragraph format: tab
// stops and list membership go; a table cell stays in its table), its size
// and traits on every run (each run keeps its own family when that family
// has the face, and its italic), its colour unless it is the text colour,
// its name, and a callout's shading and bar (any other style removes them).
// The typing attributes follow. An unknown name does nothing.
void applyParagraphStyle(const QString& name, const CommandTarget& target = focusedTextView());

// Over a selection (a caret does nothing): removes font, colours, underline,
// strikethrough, vertical alignment and the style name, and sets the system
// font at 12 points. Paragraph formats and links stay.
void clearFormatting(const CommandTarget& target = activeTextView());

} // namespace tarno::RichTextCommands
