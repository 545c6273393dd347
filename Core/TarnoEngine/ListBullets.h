#pragma once

// The bullets of list items. A bullet item shows its level's bullet unless
// its ParagraphStyle::listLabel names another glyph ("■"): the one chosen
// in the editor, or the one its file gives where the editor draws it too.

#include <string_view>

namespace tarno {

// The bullet a level shows unless its item names another: "•", "◦", "▪",
// then "‣" for every deeper level.
std::string_view levelBullet(int level);
// Whether a file's bullet is one the editor draws and offers (the level
// bullets, "■", "✓" and "–"): such a bullet is shown as the file has it,
// any other (a symbol font's private character) as the level's.
bool isOfferedBullet(std::string_view glyph);
// Whether a file's bullet is shown as the file has it: one the editor
// offers, or a letter "o", which office programs draw in a face of its own
// (ParagraphStyle::listLabelFont) as a hollow circle.
bool isKeptBullet(std::string_view glyph);

} // namespace tarno
