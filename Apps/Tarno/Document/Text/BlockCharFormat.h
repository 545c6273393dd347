#pragma once

// Setting the format of a paragraph's own mark without breaking a table.
// In the first paragraph of a table cell that format is the cell's as well:
// Qt keeps the cell's spans, padding, borders, fill and vertical alignment
// there. Replacing them leaves a table whose cells no longer cover its grid,
// which Qt lays out wrongly and whose copy (QTextDocument::clone(), as
// printing and the pages make) can crash.

class QTextCharFormat;
class QTextCursor;

namespace tarno {

// As QTextCursor::setBlockCharFormat() on every block the cursor's selection
// touches, keeping what belongs to the cell in a cell's first block.
void setBlockCharFormat(const QTextCursor& cursor, const QTextCharFormat& format);

// `format` for the mark of a cell's first paragraph, whose mark is now
// `cell`: what belongs to the cell stays as `cell` has it.
QTextCharFormat withCellProperties(QTextCharFormat format, const QTextCharFormat& cell);

// A format read from a cell's first paragraph mark (what a caret in an empty
// cell types with) without what belongs to the cell: its fill would become a
// highlight of the typed text, its borders and padding stray properties.
QTextCharFormat withoutCellProperties(QTextCharFormat format);

} // namespace tarno
