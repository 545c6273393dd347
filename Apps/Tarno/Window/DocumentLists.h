#pragma once

// The two lists the window derives from its body text: the headings of the
// outline sidebar and the comment cards of the comments sidebar. Both are
// rebuilt on demand from the text, never while the user types.

#include <QString>
#include <QUuid>

#include <vector>

class QTextDocument;

namespace tarno {

struct OutlineEntry
{
    static constexpr int titleLimit = 60;

    QUuid id;             // new at every rebuild
    QString title;        // trimmed; cut to 57 characters and "..." from 61 on
    int level = 1;        // 1 to 4
    int charLocation = 0; // the paragraph's start, before leading spaces
};

struct CommentEntry
{
    static constexpr int excerptLimit = 60;

    // The comment's id, or a new UUID string for a comment without one.
    QString id;
    QString text;
    // The commented text's first 60 UTF-16 units (never half a surrogate
    // pair), and "..." when it is longer.
    QString excerpt;
    int charLocation = 0;
    int pageIndex = 0;
    // Whether the id came from the text (false: made up at this rebuild).
    bool hasStoredId = true;
};

// The heading paragraphs: by the paragraph style name at the first character
// ("Title" and "Heading 1" to "Heading 4"), else by a bold first character of
// 14 points or more (20: level 1, 16: level 2, 14: level 3).
std::vector<OutlineEntry> outlineEntries(const QTextDocument& text);

// One entry per run of equal comment text, in text order.
std::vector<CommentEntry> commentEntries(const QTextDocument& text);

// Deletes the comment of a card, as one undo step: every run carrying its
// id, or, for a comment without an id, the run at the card's place while it
// still carries the card's text. Returns whether anything was removed.
bool deleteComment(QTextDocument& text, const CommentEntry& entry);

} // namespace tarno
