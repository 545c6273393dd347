#pragma once

// What the page text does to what was just typed, as the platform's text
// views do while one types: straight quotes become typographic ones by
// their place, two hyphens become a dash, and a misspelled word that ends
// gets the spell checker's one sure correction.

#include <QString>

class QTextCursor;

namespace tarno {

class SpellChecker;

struct TypingSubstitutions
{
    bool quotes = true;
    bool dashes = true;
    bool spelling = true;

    bool operator==(const TypingSubstitutions&) const = default;
    bool any() const { return quotes || dashes || spelling; }

    // `typed` has just been inserted and ends at `caret`. Makes the
    // substitutions that are on, each an undo step of its own, so that Undo
    // takes back the substitution and leaves what was typed; `caret` follows
    // the text. True when the text changed.
    bool apply(QTextCursor& caret, const QString& typed, const SpellChecker& checker) const;
};

} // namespace tarno
