/*
 * Finds the parts of a QTextDocument that a command has to change and rewrites their formats
 * through a cursor. Positions count from the start of the document and ranges are half-open, so
 * neighbouring ranges share no character. changeRuns works in two passes, first collecting clipped
 * pieces with their new formats and then applying them; the other functions answer one question or
 * adjust one paragraph. No state is kept between calls.
 */
#include "Commands/CommandText.h"

#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace tarno {

void changeRuns(QTextCursor& edit, int from, int to, const std::function<bool(QTextCharFormat&)>& change)
{
    if (from >= to) {
        return;
    }
    struct Run
    {
        int start;
        int end;
        QTextCharFormat format;
    };
    // Collected first: setting a format merges and splits fragments under
    // the walk.
    std::vector<Run> runs;
    QTextDocument* document = edit.document();
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the range: with from 3 and to 8, a fragment covering 5 to 12
            // gives the piece 5 to 8, and one ending at 3 gives nothing.
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end) {
                continue;
            }
            QTextCharFormat format = fragment.charFormat();
            if (change(format)) {
                runs.push_back({start, end, std::move(format)});
            }
        }
    }
    for (const Run& run : runs) {
        edit.setPosition(run.start);
        edit.setPosition(run.end, QTextCursor::KeepAnchor);
        // Replaces the whole format rather than merging into it, so a property that the callback
        // cleared is really gone.
        edit.setCharFormat(run.format);
    }
}

TouchedBlocks touchedBlocks(const QTextCursor& selection)
{
    QTextDocument* document = selection.document();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const QTextBlock first = document->findBlock(start);
    QTextBlock last = document->findBlock(end);
    // With the paragraphs "ab" and "cd", selecting 0 to 3 ends where "cd" begins, so the last
    // block steps back to "ab". A caret fails the first test and keeps its paragraph.
    if (end > start && last != first && end == last.position()) {
        last = last.previous();
    }
    return {first, last};
}

QTextCharFormat characterFormatAt(QTextDocument* document, int position)
{
    const QTextBlock block = document->findBlock(position);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length()) {
            return fragment.charFormat();
        }
    }
    return block.charFormat();
}

void continueParagraphAfter(QTextDocument* document, const QTextTable& table,
                            const QTextBlockFormat& paragraph, const QTextCharFormat& characters)
{
    QTextCursor after(document);
    // One past the table's last position lies behind its closing frame character, in the block
    // that follows.
    after.setPosition(table.lastPosition() + 1);
    QTextBlockFormat look = after.blockFormat();
    look.setAlignment(paragraph.alignment());
    for (const int property :
         {int(QTextFormat::BlockTopMargin), int(QTextFormat::BlockBottomMargin),
          int(QTextFormat::BlockLeftMargin), int(QTextFormat::BlockRightMargin), int(QTextFormat::TextIndent),
          int(QTextFormat::LineHeight), int(QTextFormat::LineHeightType), int(QTextFormat::TabPositions)}) {
        if (paragraph.hasProperty(property))
            look.setProperty(property, paragraph.property(property));
    }
    after.setBlockFormat(look);
    // A block's length counts its own separator, so 1 means there is no text.
    if (after.block().length() <= 1)
        after.setBlockCharFormat(characters);
}

} // namespace tarno
