// Footnotes, endnotes and comments: the numbered marker a note reference
// shows with the note's text, the comments anchored over the characters
// they span once the whole body is written, and the comments and footnotes
// no place in the text holds, recorded so that saving keeps them.

#include "Document/DocumentRenderer.h"

#include "Document/Text/ListMarkers.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tarno::documentrenderer {

namespace {

// A note's paragraphs as the marker keeps them: "\n" between them
// (saving splits there again).
QString noteText(const std::vector<Paragraph>& note)
{
    QStringList paragraphs;
    for (const Paragraph& paragraph : note) {
        QString text;
        for (const Run& run : paragraph.runs) {
            if (const auto* textRun = std::get_if<TextRun>(&run))
                text += qString(textRun->text);
        }
        // Note files put one space after the reference mark of each
        // paragraph, and their writers add it again: it is no text.
        if (text.startsWith(QLatin1Char(' ')))
            text.remove(0, 1);
        paragraphs.push_back(text);
    }
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace

// A note with a mark of its own shows that mark and takes no number: the
// numbered ones count on past it.
void Renderer::writeFootnoteMarker(const FootnoteReference& reference, const QTextCharFormat& keys,
                                   QTextCursor& cursor)
{
    const std::string& id = reference.id;
    auto [it, added] = m_footnoteNumbers.try_emplace(id, int(m_footnoteNumbers.size()) + 1);
    const int number = it->second;
    const auto note = m_model.footnotes.find(id);
    const QString text = note != m_model.footnotes.end() ? noteText(note->second) : QString();
    const QString mark = qString(reference.customMark);
    if (!mark.isEmpty()) {
        cursor.insertText(mark, footnoteMarkerFormat(keys, number, text, mark));
        return;
    }
    const auto [shown, first] =
        m_shownFootnoteNumbers.try_emplace(id, int(m_shownFootnoteNumbers.size()) + 1);
    cursor.insertText(QString::number(shown->second), footnoteMarkerFormat(keys, number, text));
}

// Endnotes number in a series of their own, in lower-case roman numerals.
void Renderer::writeEndnoteMarker(const std::string& id, const QTextCharFormat& keys, QTextCursor& cursor)
{
    auto [it, added] = m_endnoteNumbers.try_emplace(id, int(m_endnoteNumbers.size()) + 1);
    const int number = it->second;
    const auto note = m_model.endnotes.find(id);
    const QString text = note != m_model.endnotes.end() ? noteText(note->second) : QString();
    cursor.insertText(toRoman(number), endnoteMarkerFormat(keys, number, text));
}

// Each comment over the characters its runs span, in the model's order,
// so that overlapping and nested comments and replies all keep their
// ranges; a comment with no range at its place; one no run names over
// its paragraph. One the text cannot hold is recorded, so saving keeps it.
void Renderer::anchorComments()
{
    const int paragraphCount = int(m_paragraphSpans.size());
    std::vector<CommentPlacement> placements;
    // Per comment in the model's order: its placement, or none.
    std::vector<std::pair<QString, std::optional<std::size_t>>> comments;
    QSet<QString> seen;
    for (const DocumentComment& comment : m_model.comments) {
        const QString id = qString(comment.id);
        // A file may give two comments one id; the first stands for both.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const CommentMark mark{qString(comment.text), id, qString(comment.author), qString(comment.date),
                               qString(comment.initials)};
        std::optional<CommentPlacement> placement;
        if (const auto span = m_commentSpans.find(comment.id); span != m_commentSpans.end()) {
            placement = CommentPlacement{mark, span->second.first, span->second.second, false};
        } else if (const auto anchor = m_commentAnchors.find(comment.id); anchor != m_commentAnchors.end()) {
            placement = CommentPlacement{mark, anchor->second, anchor->second, true};
        } else if (paragraphCount > 0) {
            const int index = std::clamp(comment.paragraphIndex, 0, paragraphCount - 1);
            const auto [start, end] = m_paragraphSpans[std::size_t(index)];
            const int lineLength = end - start;
            if (lineLength >= 1) {
                const int length =
                    comment.rangeLength > 0 ? std::min(lineLength, comment.rangeLength) : lineLength;
                placement = CommentPlacement{mark, start, start + length, false};
            }
        }
        comments.emplace_back(id, placement ? std::optional(placements.size()) : std::nullopt);
        if (placement)
            placements.push_back(std::move(*placement));
    }
    const std::vector<bool> shown = layComments(*m_document, placements);
    QStringList unplaced;
    for (const auto& [id, placement] : comments) {
        if (!placement || !shown[*placement])
            unplaced.push_back(id);
    }
    setUnplacedCommentIds(*m_document, unplaced);
}

void Renderer::recordUnplacedFootnotes()
{
    QStringList unplaced;
    for (const auto& [id, paragraphs] : m_model.footnotes) {
        if (!m_footnoteNumbers.count(id))
            unplaced.push_back(qString(id));
    }
    setUnplacedFootnoteIds(*m_document, unplaced);
}

} // namespace tarno::documentrenderer
