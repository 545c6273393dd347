#pragma once

// What the glyphs of a laid-out line draw, for text that reads back from the
// page. Shaping turns characters into glyphs many to many: joined forms of
// Arabic letters, ligatures, marks placed on their letter, vowel signs drawn
// before the consonant they follow. None of that is told by the glyphs or
// the face's character map, but the layout knows which glyphs each
// character became, and so which glyphs draw which characters together.

#include <QList>
#include <QString>

#include <vector>

class QGlyphRun;
class QTextLine;

namespace tarno {

// Glyphs of one run that draw a piece of text together, the run's glyphs
// taken in their order.
struct GlyphCluster
{
    int glyphCount = 0;
    // What the glyphs draw, in reading order; invisible marks that only
    // steer the direction of text are left out.
    QString text;
    // The share of `text` each glyph stands for alone: the characters it is
    // the face's own glyph for, the rest given to the first glyph without
    // one. Reading the glyphs' shares in their order gives `text` unless
    // shaping moved glyphs about.
    std::vector<QString> glyphTexts;
};

// What one glyph run of a line draws.
struct RunText
{
    // The characters its glyphs draw, in the layout's order.
    QString characters;
    std::vector<GlyphCluster> clusters;
};

// The text of each of `runs` (the line's glyph runs as
// QTextLine::glyphRuns() gives them) of `line`, whose layout's text is
// `text`. Empty when every glyph of the line is a glyph the face's
// character map gives for one of its characters (in either case): such
// glyphs are tied back to their characters in order without asking the
// layout, which costs a look-up per character.
std::vector<RunText> glyphClusters(const QTextLine& line, const QString& text, const QList<QGlyphRun>& runs);

} // namespace tarno
