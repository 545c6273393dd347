#pragma once

// A table of contents in the text: a bold title line, a thin spacer line and
// one line per heading, indented by level, with a dot leader to the number
// of the heading's page. Every character of it carries TarnoToCBlock, by
// which an update finds it again; the text typed after it never does.

#include "Commands/CommandTarget.h"

#include <QString>

#include <vector>

class QTextDocument;

namespace tarno::RichTextCommands {

// A heading the table lists: a paragraph named "Title" or "Heading 1" to
// "Heading 4", or one whose first character is bold at 20, 16 or 14 points
// and more (levels 1, 2, 3).
struct TableOfContentsHeading
{
    QString title; // trimmed
    int level = 1; // 1 to 4
    int position = 0;
    bool operator==(const TableOfContentsHeading&) const = default;
};

// The headings from `position` to the end of the text, in order.
std::vector<TableOfContentsHeading> tableOfContentsHeadings(const QTextDocument& text, int position);

// Inserts a table of the headings after the caret at the caret, as one undo
// step, and puts the caret after it. Page numbers count the pages from 1,
// whatever numbering the headers show. A caret at the end of the text, or no
// heading after it, changes nothing.
void insertTableOfContents(const CommandTarget& target = activeTextView());
// Rebuilds every table in the text in place, each from the headings after
// it; the text between two tables stays. Without a table it inserts one at
// the caret. One undo step.
void updateTableOfContents(const CommandTarget& target = activeTextView());

} // namespace tarno::RichTextCommands
