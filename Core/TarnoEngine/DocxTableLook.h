#pragma once

// What a DOCX table style gives the parts of a table: its conditional
// formats (w:tblStylePr: the header row, the first column, alternate
// bands...), which of them a table shows (its w:tblLook), and which a cell
// takes by its place in the table.

#include "TarnoEngine/DocxStylesParser.h"
#include "TarnoEngine/RichDocument.h"
#include "TarnoEngine/XmlReader.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tarno {

// Which of its style's conditional formats a table shows (w:tblLook): the
// header row, the total row, the first and last columns, and bands of rows
// and of columns. A table that says nothing shows what the format's
// producers give a new table: the header row, the first column and bands
// of rows.
struct DocxTableLook
{
    bool firstRow = true;
    bool lastRow = false;
    bool firstColumn = true;
    bool lastColumn = false;
    bool rowBands = true;
    bool columnBands = false;

    // From the attributes where it has them, else from the bits of w:val.
    static DocxTableLook from(const XmlAttributes& attributes);
};

// Where a cell stands in its table, in rows and grid columns.
struct DocxCellPlace
{
    int row = 0;
    int column = 0;
    int columnSpan = 1;
    int rows = 0;    // 0: not known yet (the table is still being read)
    int columns = 0; // 0: not known
};

// The conditional formats of `style` a cell at `place` takes, in the order
// they apply (each over those before it): bands of columns, bands of rows,
// the first and last columns, the first and last rows, then the corners.
// Those that depend on what is not known yet are left out.
std::vector<const DocxTableConditional*>
docxCellConditionals(const ParsedStyle& style, const DocxTableLook& look, const DocxCellPlace& place);

// The table style as the text of such a cell takes it: its paragraph and
// run formatting with its conditional formats' over them.
ParsedStyle docxCellTableStyle(const ParsedStyle& style,
                               const std::vector<const DocxTableConditional*>& applied);

// The fill and vertical alignment the style and its conditional formats
// give such a cell.
DocxCellLook docxCellLook(const ParsedStyle& style, const std::vector<const DocxTableConditional*>& applied);

// Gives each cell of `table` the fill and vertical alignment its style
// gives its place, where the cell states none of its own: `statesFill`
// says, row by row and cell by cell, where the file stated a fill, "auto"
// (none) included.
void applyDocxTableLook(DocTable& table, const ParsedStyle& style, const DocxTableLook& look,
                        const std::vector<std::vector<bool>>& statesFill);

} // namespace tarno
