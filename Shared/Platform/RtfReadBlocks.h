#pragma once

// What the RTF parser reads a document into, before it is laid out in a
// QTextDocument: paragraphs with their runs, and tables of rows and cells.

#include "Platform/RtfParagraphExtras.h"
#include "Platform/RtfPicture.h"

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace tarno::rtfreader {

constexpr double twipsPerPoint = 20;

struct Run
{
    QString text;
    QTextCharFormat format;
    std::optional<RtfPicture> picture;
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
};

struct Cell
{
    std::vector<Para> paragraphs;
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
};

struct Row
{
    std::vector<Cell> cells;
    std::vector<CellDef> defs;
};

struct Table
{
    std::vector<Row> rows;
    bool borders = false;
};

using Block = std::variant<Para, Table>;

} // namespace tarno::rtfreader
