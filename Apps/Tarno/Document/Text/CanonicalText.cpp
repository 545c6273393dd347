/*
 * Builds the joined text and a table of its blocks in one walk, then converts between offsets and
 * positions by binary search in that table. Both searches rely on document order, in which offsets
 * and positions rise together.
 */
#include "Document/Text/CanonicalText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace tarno {

CanonicalText::CanonicalText(const QTextDocument& document)
{
    m_blocks.reserve(std::size_t(document.blockCount()));
    qsizetype reserve = 0;
    // A block's length counts its separator, so the sum leaves room for every "\n".
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        reserve += block.length();
    m_text.reserve(reserve);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Added before the block is recorded, so its offset lies past the "\n": "ab" and "c" get
        // offsets 0 and 3.
        if (!m_blocks.empty())
            m_text.append(QLatin1Char('\n'));
        const QString blockText = block.text();
        m_blocks.push_back(
            {int(m_text.size()), block.position(), int(blockText.size()), block.blockNumber()});
        m_text.append(blockText);
    }
}

int CanonicalText::paragraphCount() const
{
    if (m_blocks.empty())
        return 0;
    const int count = int(m_blocks.size());
    // An empty document holds one empty block and so counts 0 paragraphs.
    return m_blocks.back().length == 0 ? count - 1 : count;
}

int CanonicalText::positionAt(int offset) const
{
    if (m_blocks.empty())
        return 0;
    offset = std::clamp(offset, 0, int(m_text.size()));
    // Last block whose offset is <= offset.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), offset,
                               [](int value, const Block& block) { return value < block.offset; });
    const Block& block = *(it == m_blocks.begin() ? it : std::prev(it));
    // With "ab" at position 0, offset 2 is the "\n" and gives position 2, the end of "ab".
    return block.position + std::min(offset - block.offset, block.length);
}

int CanonicalText::offsetAt(int position) const
{
    if (m_blocks.empty())
        return 0;
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), position,
                               [](int value, const Block& block) { return value < block.position; });
    // The position lies before the first block.
    if (it == m_blocks.begin())
        return 0;
    const Block& block = *std::prev(it);
    if (position <= block.position + block.length)
        return block.offset + (position - block.position);
    // Between blocks (a frame character): the start of the next block.
    if (it != m_blocks.end())
        return it->offset;
    return int(m_text.size());
}

} // namespace tarno
