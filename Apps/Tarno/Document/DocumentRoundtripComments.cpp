#include "Document/DocumentRoundtripConverter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QUuid>

#include <algorithm>

namespace tarno::roundtrip {

// Comments: each one the text marks, with its range in the canonical text
// and the paragraph it belongs to.

// Every comment of the text, in the order the text first shows them (at
// one character: in the order they were laid on it).
void Converter::collectComments()
{
    for (const CanonicalText::Block& entry : m_canonical.blocks()) {
        const QTextBlock block = m_document.findBlockByNumber(entry.blockNumber);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = entry.offset + (fragment.position() - entry.position);
            const int end = start + fragment.length();
            for (const CommentAtCharacter& comment : commentsAtCharacter(fragment.charFormat())) {
                const QString id = commentIdOf(comment.mark);
                const int from = comment.place == CommentAtCharacter::Place::after ? end : start;
                const int to = comment.place == CommentAtCharacter::Place::before ? start : end;
                if (const auto found = m_commentIndex.find(id); found != m_commentIndex.end()) {
                    CollectedComment& known = m_comments[found.value()];
                    known.end = std::max(known.end, to);
                    continue;
                }
                m_commentIndex.insert(id, m_comments.size());
                m_comments.push_back({comment.mark, from, to, entry.blockNumber});
            }
        }
    }
}

// A comment's id; one the text holds without id gets a new one, the
// same for every character of it.
QString Converter::commentIdOf(const CommentMark& mark)
{
    if (!mark.id.isEmpty())
        return mark.id;
    auto found = m_generatedCommentIds.find(mark.text);
    if (found == m_generatedCommentIds.end())
        found = m_generatedCommentIds.insert(mark.text,
                                             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    return found.value();
}

int Converter::paragraphIndexForBlock(int blockNumber) const
{
    // The paragraph block that holds it, or the last one before it
    // (a comment inside a table belongs to the paragraph before).
    const auto it = std::upper_bound(m_paragraphFirstBlock.begin(), m_paragraphFirstBlock.end(), blockNumber);
    return std::max(0, int(it - m_paragraphFirstBlock.begin()) - 1);
}

std::vector<DocumentComment> Converter::collectedComments()
{
    std::vector<DocumentComment> comments;
    for (const CollectedComment& collected : m_comments) {
        DocumentComment comment;
        comment.id = stdString(commentIdOf(collected.mark));
        comment.author = stdString(collected.mark.author);
        comment.date = stdString(collected.mark.date);
        comment.text = stdString(collected.mark.text);
        comment.initials = stdString(collected.mark.initials);
        comment.paragraphIndex = paragraphIndexForBlock(collected.blockNumber);
        comment.rangeStart = collected.start;
        comment.rangeLength = collected.end - collected.start;
        comments.push_back(std::move(comment));
    }
    return comments;
}

} // namespace tarno::roundtrip
