#pragma once

// Walks over the text a command changes: the runs of a character range and
// the paragraphs (blocks) a selection touches.

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTable>

#include <functional>

namespace tarno {

// Calls `change` with the format of every run inside [from, to), split at
// the range's edges, and writes back each format it reports changed. Block
// ends and table frame characters are not runs and are left alone.
void changeRuns(QTextCursor& edit, int from, int to, const std::function<bool(QTextCharFormat&)>& change);

// The paragraphs a selection touches, each whole: for a caret its
// paragraph; a selection that ends at the very start of a paragraph does not
// touch it. Blocks of table cells in between are included.
struct TouchedBlocks
{
    QTextBlock first;
    QTextBlock last;

    // From the first block's start to the last block's end, its block end
    // not included.
    int from() const { return first.position(); }
    int to() const { return last.position() + last.length() - 1; }
    template <typename Visit> void forEach(Visit visit) const
    {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            visit(block);
            if (block == last) {
                break;
            }
        }
    }
};
TouchedBlocks touchedBlocks(const QTextCursor& selection);

// The format of the character at a position (not the one before it).
QTextCharFormat characterFormatAt(QTextDocument* document, int position);

// Gives the paragraph after a table just put in the look of the paragraph
// the table went into (its alignment, indents, spacing, line height and tab
// stops, and when it is empty its character format). Qt starts it bare, so
// words typed there would show, and be saved, in bare defaults.
void continueParagraphAfter(QTextDocument* document, const QTextTable& table,
                            const QTextBlockFormat& paragraph, const QTextCharFormat& characters);

} // namespace tarno
