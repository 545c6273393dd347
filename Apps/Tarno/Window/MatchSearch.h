#pragma once

// Where a find text occurs in a text: the hits the find bar counts, steps
// through and replaces. Hits are ranges of UTF-16 offsets into the text
// searched (the body's CanonicalText), in text order, never overlapping.

#include "Editor/TextSelectionState.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarno {

struct FindOptions
{
    bool caseSensitive = false;
    bool wholeWord = false; // plain search only
    bool useRegex = false;
    bool operator==(const FindOptions&) const = default;
};

// Plain search: case-insensitive by folding each character on its own, so
// offsets stay those of `text`; a whole word is bounded by neither a letter,
// a number nor "_". Regular expressions: "^" and "$" match at every line
// (U+2028 and U+2029 end lines too), case-insensitive without caseSensitive;
// a pattern that does not compile, or that runs into the engine's match
// limit, gives nothing, as does an empty pattern: no search took place.
std::optional<std::vector<TextRange>> matchSearch(const QString& text, const QString& pattern,
                                                  FindOptions options);
// The same with the text's foldedForSearch() given, for a caller that
// searches one text for many patterns.
std::optional<std::vector<TextRange>> matchSearch(const QString& text, const QString& foldedText,
                                                  const QString& pattern, FindOptions options);

// The text with each code point lower-cased on its own (length kept), as the
// plain search compares it without caseSensitive.
QString foldedForSearch(const QString& text);

} // namespace tarno
