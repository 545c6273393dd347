#pragma once

// Links in the target text: text carrying an anchor to a URL, drawn in the
// link colour with an underline of that colour, as links of opened documents
// are. The link popover calls these with the selection it noted.

#include "Commands/CommandTarget.h"
#include "Editor/TextSelectionState.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tarno::RichTextCommands {

// The URL a typed link text stands for: kept as typed when it begins with
// "scheme://", "mailto:" or "tel:"; anything else is a web address and gets
// "https://" ("localhost:3000" and "example.com:8080" are hosts, not
// schemes). Nothing when the result does not parse strictly, or names a web
// address without a host.
std::optional<QUrl> linkUrl(const QString& typed);

// Selects `savedRange` (when given) and links the selection to linkUrl(url),
// leaving the caret at the end of the linked text; at a caret it inserts the
// display text (else `url` as typed) as the link. Typing after the link is
// plain. A URL that cannot be made changes nothing but the selection.
void insertLinkWithSavedRange(const QString& url, const std::optional<QString>& displayText,
                              const std::optional<TextRange>& savedRange,
                              const CommandTarget& target = activeTextView());
// Selects `range` and removes the links over it; an empty range inside a
// link removes that whole link, an empty range elsewhere nothing.
void restoreSelectionAndRemoveLink(const TextRange& range, const CommandTarget& target = activeTextView());
// Removes the links over the selection, or the whole link at the caret (a
// caret after a link that ends the text takes that link).
void removeLink(const CommandTarget& target = activeTextView());
// Whether restoreSelectionAndRemoveLink(range) takes a link away at an
// empty range: only when the character after it is part of a link (a caret
// right after a link is outside it).
bool linkAtCaret(const TextRange& range, const CommandTarget& target = activeTextView());

} // namespace tarno::RichTextCommands
