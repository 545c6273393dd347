#pragma once

// The looks of letters a QTextCharFormat has no property of its own for: a
// double strike (drawn as Qt's one line), a shadow, hollow letters, and
// letters embossed on or engraved into the page, and small capitals beneath
// capitals (Qt shows one of the two; capitals win). They are kept under their
// keys so that a save gives them back; letters in relief are drawn with an
// edge, so that white embossed text on a white page still shows.

#include "TarnoEngine/RichDocument.h"

class QTextCharFormat;

namespace tarno {

struct RunEffects
{
    bool doubleStrike = false;
    bool shadow = false;
    bool outline = false;
    bool embossed = false;
    bool engraved = false;
    // Small capitals stated together with capitals, which show.
    bool smallCapsBeneathCapitals = false;

    bool operator==(const RunEffects&) const = default;
};

RunEffects runEffectsOf(const CharacterStyle& style);
// Sets the effects' own fields of `style`; a double strike is no single one,
// and small capitals beneath capitals add to the capitals set before.
void applyRunEffects(CharacterStyle& style, const RunEffects& effects);

// Marks `format` with the effects (and draws a double strike and relief).
void setRunEffects(QTextCharFormat& format, const RunEffects& effects);
RunEffects runEffectsOf(const QTextCharFormat& format);

} // namespace tarno
