#pragma once

// Text that is shown but is no part of the document's content, such as the
// line numbers of a code listing. Its characters carry the char-format flag
// below; saving, plain text, copying and word counts go through the helpers
// here, so the numbers never reach a file, the clipboard or a count.

#include "Platform/TextPropertyIds.h"

#include <QString>
#include <QTextFormat>

class QTextDocument;

namespace tarno {

namespace TextFlags {
// Boolean char-format property: true on display-only characters.
inline constexpr int displayOnly = TextPropertyId::displayOnly;
} // namespace TextFlags

bool isDisplayOnly(const QTextFormat& format);
void setDisplayOnly(QTextFormat& format);

// The document's text, blocks joined by "\n" in document order (table cells
// included, no frame characters), without display-only characters. For a
// document that has none it equals CanonicalText's text.
QString textSkippingDisplayOnly(const QTextDocument& document);

// Keeps what the user types out of display-only text. Qt gives typed text
// the format of the character before it, so text typed right after a line
// number would be flagged too and then left out of every save. After each
// change, a display-only character stays flagged only inside its line's
// leading number ("  7  ": spaces, digits, two spaces); the flag of any
// other comes off, joined to the edit's own undo step, on the next turn of
// the event loop. Qt reports changes only of a document that has a layout,
// as every shown document does. Call once per document; the watcher
// belongs to the document.
void watchDisplayOnlyText(QTextDocument* document);

// Removes every display-only character, e.g. from the copy of a selection
// before it goes to the clipboard. One undo step; returns how many were
// removed.
int removeDisplayOnly(QTextDocument& document);

} // namespace tarno
