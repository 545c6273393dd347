#pragma once

// The plain text of a QTextDocument as every position-counting algorithm sees
// it: the text of each block (table-cell blocks included) in document order,
// joined by "\n". Table-frame characters do not appear, U+2028, U+00A0,
// U+000C, U+001D and U+FFFC stay as they are. Never use
// QTextDocument::toPlainText() for this: it rewrites U+2028 and U+00A0.
//
// The document always holds a last block; when it is empty it adds only the
// "\n" before it, so "abc" followed by an empty block reads "abc\n" and, like
// any text whose last "\n" closes the last paragraph, has one paragraph.
// paragraphCount() and paragraph() follow that rule: a final empty block is
// not a paragraph.
//
// Offsets are UTF-16 code units of text(); positions are QTextDocument
// positions. The object is a snapshot: rebuild it after the document changes.

#include <QString>

#include <vector>

class QTextDocument;

namespace tarno {

class CanonicalText
{
public:
    struct Block
    {
        int offset = 0;   // where the block's text starts in text()
        int position = 0; // QTextDocument position of the block's first character
        int length = 0;   // characters of the block's text (no separator)
        int blockNumber = 0;
    };

    explicit CanonicalText(const QTextDocument& document);

    const QString& text() const { return m_text; }
    // Every block of the document, in order, including a final empty block.
    const std::vector<Block>& blocks() const { return m_blocks; }
    // Blocks that are paragraphs: all but a final empty block.
    int paragraphCount() const;

    // The document position of a text offset. An offset on a "\n" maps to the
    // end of the block before it; offsets are clamped to 0...text().size().
    int positionAt(int offset) const;
    // The text offset of a document position; a position on a frame boundary
    // maps to the start of the next block (or the end of the text).
    int offsetAt(int position) const;

private:
    QString m_text;
    std::vector<Block> m_blocks;
};

} // namespace tarno
