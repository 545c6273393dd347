#pragma once

// What the RTF parser reads a document into, before it is laid out in a
// QTextDocument: paragraphs with their runs, and tables of rows and cells.

#include "Platform/CellVerticalAlignment.h"
#include "Platform/RtfParagraphExtras.h"
#include "Platform/RtfPicture.h"
#include "Platform/RtfRunExtras.h"

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <array>
#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace tarno::rtfreader {

constexpr double twipsPerPoint = 20;

// A footnote or endnote: its marker stands where the note was.
struct Note
{
    QString text; // the note's paragraphs, joined by "\n"
    bool endnote = false;
    QString mark; // shown in place of a number; empty for a numbered note
};

// Where the range of a comment starts or ends (\atrfstart, \atrfend).
struct CommentBound
{
    QString rangeId;
    bool start = true;
};

// A comment where its mark stood, with the id of the range it covers (none
// for a comment on a point).
struct Annotation
{
    RtfComment comment;
    QString rangeId;
};

// Text, or one of the things that stand in the text without being text.
struct Run
{
    QString text{};
    QTextCharFormat format{};
    std::optional<RtfPicture> picture{};
    std::optional<Note> note{};
    std::optional<CommentBound> bound{};
    std::optional<Annotation> annotation{};
    bool rightToLeft = false; // \rtlch text
    RtfRunEffects effects{};

    bool isText() const { return !picture && !note && !bound && !annotation; }
};

struct Para
{
    QTextBlockFormat format;
    RtfParagraphExtras extras;
    std::vector<Run> runs;
    QTextCharFormat markFormat; // the formatting in force where the paragraph ends
    // The runs [begin, end) hold the list text that a writer put before the
    // paragraph's own text.
    std::optional<std::size_t> listTextBegin, listTextEnd;
    bool listTextIsOldStyle = false; // from \pntext, which \listtext replaces
    // The table of contents some of its text stood in the result of.
    std::optional<QString> tableOfContents;
};

struct NestedTable;

struct Cell
{
    std::vector<Para> paragraphs;
    // The tables nested in the cell, in order.
    std::vector<NestedTable> tables;
};

struct CellMerge
{
    bool firstOfColumns = false; // \clmgf
    bool columns = false;        // \clmrg
    bool firstOfRows = false;    // \clvmgf
    bool rows = false;           // \clvmrg
};

struct CellDef
{
    int right = 0;
    std::optional<QColor> background;
    CellMerge merge;
    // Top, left, bottom and right: a line, or none.
    std::array<std::optional<RtfBorder>, 4> edges;
    bool statesEdges = false; // some \clbrdr word came, a line or none
    // The room between the cell's edges and its text, top, left, bottom and
    // right, in points.
    std::array<double, 4> padding{};
    std::optional<CellVerticalAlignment> verticalAlignment;
};

struct Row
{
    std::vector<Cell> cells;
    std::vector<CellDef> defs;
    int heightTwips = 0; // \trrh: positive at least, negative exact
    bool header = false; // \trhdr: repeated on the pages the table goes on to
    bool keep = false;   // \trkeep: never split across pages
    // \rtlrow: its first cell at the right.
    bool rightToLeft = false;
};

struct Table
{
    std::vector<Row> rows;
    bool borders = false;
    // Some cell states its edges: each cell then draws its own lines.
    bool cellEdges = false;
};

// A table in a cell, standing before the cell's paragraph `before` (after
// the last one where there is none).
struct NestedTable
{
    std::size_t before = 0;
    Table table;
};

using Block = std::variant<Para, Table>;

} // namespace tarno::rtfreader
