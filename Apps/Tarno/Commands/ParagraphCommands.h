#pragma once

// Paragraph spacing, indents, shading and borders. Each acts on every
// paragraph the selection touches, whole (the caret's paragraph), as one
// undo step.

#include "Commands/CommandTarget.h"

#include <QColor>
#include <QString>
#include <QTextBlockFormat>

#include <functional>
#include <optional>

namespace tarno::RichTextCommands {

// Applies `change` to a copy of each touched paragraph's format.
void applyParagraphAttribute(const std::function<void(QTextBlockFormat&)>& change,
                             const CommandTarget& target = activeTextView());

// A line-height multiple; any fixed line spacing goes.
void setLineSpacing(qreal multiple, const CommandTarget& target = activeTextView());
void setSpacingBefore(qreal points, const CommandTarget& target = activeTextView());
void setSpacingAfter(qreal points, const CommandTarget& target = activeTextView());
// Moves the first line with the rest: any first-line or hanging indent goes.
void setIndentLeft(qreal points, const CommandTarget& target = activeTextView());
// From the left margin, like the left indent.
void setFirstLineIndent(qreal points, const CommandTarget& target = activeTextView());
// From the right margin.
void setIndentRight(qreal points, const CommandTarget& target = activeTextView());

// Shades the paragraphs; without a colour removes the shading and any
// character background of the paragraphs.
void setParagraphShading(const std::optional<QColor>& color, const CommandTarget& target = activeTextView());
// Borders on the named sides ("all", "topBottom" or "bottom"), `width` in
// points; the other sides lose theirs. Unknown sides change nothing.
void setParagraphBorder(const QColor& color, qreal width, const QString& sides,
                        const CommandTarget& target = activeTextView());
// Removes the borders of all four sides; the shading stays.
void removeParagraphBorder(const CommandTarget& target = activeTextView());

} // namespace tarno::RichTextCommands
