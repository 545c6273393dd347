#pragma once

// Character formatting of the target text. Each command acts on the text the
// target rule picks unless it is handed a target (the controls of one
// window). With a selection it changes the selected text as one undo step;
// at a caret it changes only the typing attributes, which makes no undo step
// but still counts as a change of the document.

#include "Commands/CommandTarget.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

#include <optional>

namespace tarno::RichTextCommands {

// Each run flips its own bold (italic) trait, so a partly bold selection
// swaps; at a caret the typing font flips, from Helvetica 12 without one.
void toggleBold(const CommandTarget& target = activeTextView());
void toggleItalic(const CommandTarget& target = activeTextView());
// Decided by the selection's first character (the typing attributes at a
// caret), then set over the whole selection.
void toggleUnderline(const CommandTarget& target = activeTextView());
// Decided by the typing attributes, also with a selection.
void toggleStrikethrough(const CommandTarget& target = activeTextView());
// Decided by the typing attributes; the text keeps its size, the raised or
// lowered text is drawn smaller.
void toggleSuperscript(const CommandTarget& target = activeTextView());
void toggleSubscript(const CommandTarget& target = activeTextView());

// Every run keeps its weight, italic and size in the new family.
void setFontFamily(const QString& family, const CommandTarget& target = activeTextView());
// A face ("Bold", "Oblique", ...) of the typing font's family for every run
// at its own size. A face the family does not offer changes nothing.
void setFontVariant(const QString& face, const CommandTarget& target = activeTextView());
void setFontSize(qreal pointSize, const CommandTarget& target = activeTextView());
// Every paragraph the selection touches, whole; the caret's paragraph.
void setAlignment(Qt::Alignment alignment, const CommandTarget& target = activeTextView());
void setTextColor(const QColor& color, const CommandTarget& target = activeTextView());
// Without a colour the highlight is removed. Paragraph ends at the end of
// the selection stay unhighlighted.
void setHighlightColor(const std::optional<QColor>& color, const CommandTarget& target = activeTextView());

// The font in another family with the same weight, slant and size; a family
// without that face gives its regular face with the traits it can add; an
// unknown family gives the font back unchanged.
QFont convertToFamily(const QString& family, const QFont& font);

} // namespace tarno::RichTextCommands
