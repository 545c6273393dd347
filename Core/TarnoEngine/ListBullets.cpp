/*
 * Answers bullet questions from two fixed glyph tables, one indexed by list level and one of extra
 * glyphs, comparing whole UTF-8 strings.
 */
#include "TarnoEngine/ListBullets.h"

#include <algorithm>
#include <iterator>

namespace tarno {
namespace {

constexpr std::string_view levelBullets[] = {"\u2022", "\u25E6", "\u25AA", "\u2023"};
constexpr std::string_view otherBullets[] = {"\u25A0", "\u2713", "\u2013"};

} // namespace

std::string_view levelBullet(int level)
{
    // Clamped at both ends: level -1 gives index 0, and levels 3 and 7 both give index 3, the last
    // bullet.
    return levelBullets[std::min<std::size_t>(static_cast<std::size_t>(std::max(level, 0)),
                                              std::size(levelBullets) - 1)];
}

bool isOfferedBullet(std::string_view glyph)
{
    return std::find(std::begin(levelBullets), std::end(levelBullets), glyph) != std::end(levelBullets) ||
           std::find(std::begin(otherBullets), std::end(otherBullets), glyph) != std::end(otherBullets);
}

bool isKeptBullet(std::string_view glyph)
{
    return isOfferedBullet(glyph) || glyph == "o";
}

} // namespace tarno
