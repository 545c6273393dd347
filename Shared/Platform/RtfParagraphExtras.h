#pragma once

// What RTF says about a paragraph beyond its QTextBlockFormat: borders,
// shading, list membership, its style and its frame. The layer knows only
// QTextDocument; the caller keeps these in properties of its own and hands
// them over through the two hooks below, as it does with pictures.

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextOption>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QTextBlock;

namespace tarno {

struct RtfBorder
{
    QColor color;     // invalid: the automatic colour
    double width = 0; // points; 0 when the file names none
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
};

struct RtfList
{
    enum class Numbering
    {
        bullet,
        decimal,
        upperRoman,
        lowerRoman,
        upperLetter,
        lowerLetter,
        fullWidthDecimal
    };

    Numbering numbering = Numbering::bullet;
    QString bullet; // the glyph of a bullet level
    int level = 0; // 0 to 8
    int start = 1; // the first number of the level
    // Writing only: how many characters at the start of the paragraph are
    // its visible marker, with the tab or space after it. They go out as the
    // list text that readers without list support show, not as body text;
    // reading puts that list text back at the start of the paragraph.
    int markerLength = 0;
    // The level's label as other programs show it: "%1" to "%9" stand for
    // the numbers of levels 0 to 8 of the list, each in its level's
    // numbering, the rest is text ("SECTION %1", "%1.%2."). Empty: the
    // level's own number and a full stop.
    QString label;
    // Writing only: the list the item belongs to. Items of one id are one
    // list, numbered on across whatever stands between them; 0 leaves it
    // to the paragraphs around: a run of items is one list.
    int listId = 0;
    // Reading only: the item's number, counted in its list and level from
    // `start`, and what the file's list text put after the marker (a tab,
    // a space, or nothing: a null character).
    int number = 1;
    QChar separator = u'\t';
    // Reading only, for a label: the numbering and the number of each level
    // from the first to the item's, as the item shows them.
    std::vector<std::pair<Numbering, int>> levelNumbers;
    // The face a bullet's level draws it in, where it names one of its own.
    QString bulletFont;
    // Writing only: where the levels above count from, those not 1, for
    // the labels below them to show while no item counts them.
    std::map<int, int> levelStarts;
};

// A tab stop with what fills the gap a tab leaves before it.
struct RtfTabStop
{
    enum class Leader
    {
        none,
        dot,
        hyphen,
        underscore,
        middleDot
    };

    double position = 0; // points from the left edge of the text, not the indent
    QTextOption::TabType type = QTextOption::LeftTab;
    Leader leader = Leader::none;

    bool operator==(const RtfTabStop&) const = default;
};

// A paragraph set in a frame of its own, placed across the column, the
// margins or the page and down from its paragraph, the margins or the
// page (\absw, \phpg, \posx, \pvmrg, \posyb and the like). Neighbouring
// paragraphs of one frame fill it together.
struct RtfFrame
{
    enum class From
    {
        text, // the column across, the paragraph down
        margin,
        page
    };
    // An offset (x or y), or a place: left or top, centre, right or
    // bottom, inside or outside.
    enum class Place
    {
        offset,
        start,
        center,
        end,
        inside,
        outside
    };

    double width = 0;  // points; 0: as wide as its text
    double height = 0; // points, at least or exactly; 0: as tall as its text
    bool exactHeight = false;
    From horizontalFrom = From::text;
    Place horizontal = Place::offset;
    double x = 0; // points from the left of what it is placed across
    From verticalFrom = From::margin;
    Place vertical = Place::offset;
    double y = 0; // points down from the top of what it is placed in
    // The room kept between the frame and the text beside it, above and
    // below it (\dfrmtxtx, \dfrmtxty); no text beside it at all (\nowrap).
    double horizontalSpace = 0;
    double verticalSpace = 0;
    bool noWrap = false;

    bool operator==(const RtfFrame&) const = default;
};

struct RtfParagraphExtras
{
    std::optional<RtfBorder> top, left, bottom, right;
    std::optional<QColor> shading;
    std::optional<RtfList> list;
    // The paragraph's own tab stops. Writing: none writes the block's tab
    // positions, without leaders.
    std::vector<RtfTabStop> tabs;
    // The paragraph starts a page (\pagebb). Writing: the U+000C it starts
    // with shows that and goes out as the property, not as a character; a
    // list marker's length counts from after it. Reading: the paragraph
    // starts with a U+000C, ahead of its list marker.
    bool startsPage = false;
    // Writing only: the space above and below the paragraph, in points,
    // where it is not the block format's margin: space that depends on
    // the paragraphs beside it, which the format cannot say so that every
    // reader takes it alike.
    std::optional<double> spaceBefore, spaceAfter;
    // Writing only: the least height of each of the paragraph's lines, in
    // points, in place of the block format's line height: what lines set on
    // a line grid take, which other readers may not know.
    std::optional<double> leastLineHeight;
    // Writing only: the block is one a QTextDocument keeps beside a table
    // (before a table that opens the text or a cell, after one that ends
    // it), which no paragraph of the document fills. Before a table that
    // opens a story or a cell it is not written; after a table that ends a
    // header or footer it is the paragraph RTF ends a story with, a point
    // high.
    bool besideTable = false;
    // The table of contents the paragraph is a line of, as the instruction
    // of its field ("TOC" and its switches). Writing: the lines of one
    // table go out as the result of one such field; reading: the
    // paragraph's text, or its end, stood in the result of one.
    std::optional<QString> tableOfContents;
    // Writing only: the line before is of the same table.
    bool continuesTableOfContents = false;
    // The paragraph's style by its name in the style sheet, and the outline
    // level (0 to 8) that makes the paragraph a heading. Writing: each name
    // goes into the style sheet once, with the outline level of its first
    // paragraph (\s, \outlinelevel). Reading: the level is the
    // paragraph's own, else its style's.
    QString styleName;
    std::optional<int> outlineLevel;
    std::optional<RtfFrame> frame;
};

// Called for every paragraph about to be written.
using RtfParagraphSource = std::function<RtfParagraphExtras(const QTextBlock& block)>;
// Called for every paragraph read, before it is inserted: `block` is its
// block format, `characters` properties that its block char format and
// every one of its characters take on. Returns the text the paragraph
// starts with: a list's marker as the caller draws it, since the list text
// the file gives is dropped for every paragraph of a list.
using RtfParagraphSink = std::function<QString(const RtfParagraphExtras& extras, QTextBlockFormat& block,
                                               QTextCharFormat& characters)>;

} // namespace tarno
