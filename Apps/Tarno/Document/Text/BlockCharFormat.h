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

} // namespace tarno
