#pragma once

// Markdown-style shortcuts typed into the page text: "# " to "#### "
// headings, "> " a quote, "- " or "* " a bullet, "1. " a numbered item and
// "---" a rule at the start of a Body paragraph, and "**bold** ", "*italic* ",
// "`code` ", "~~struck~~ " anywhere. A rule fires only as the character that
// completes it is typed, never in a list or a header or footer. Each
// conversion is one undo step and is recorded for the Backspace revert.

#include <QDateTime>
#include <QString>

#include <functional>

namespace tarno {
class PageTextItem;
}

namespace tarno::RichTextCommands {

// A conversion can be reverted this long after it was made.
inline constexpr qint64 conversionRevertMs = 3000;

// The clock conversions are stamped and aged by; tests set their own.
QDateTime inputRuleNow();
void setInputRuleClock(std::function<QDateTime()> clock);

// Runs the rules for the caret's paragraph after `typed` was inserted there.
void applyMarkdownInputRules(PageTextItem* item, const QString& typed);

} // namespace tarno::RichTextCommands
