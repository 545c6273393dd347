#pragma once

#include <QString>

class QTextDocument;

namespace tarno {

// What the window counts of the document's text: words split at white space,
// user-perceived characters, and the page estimate of 250 words a page.
struct DocumentCounts
{
    static constexpr int wordsPerPage = 250;

    int words = 0;
    int characters = 0;
    int pages = 1;

    static DocumentCounts of(const QString& text);
    // The counts of an editor's text: its plain text, with the labels of its
    // list items (bullets, numbers, letters, a file's "3.1.") no words.
    static DocumentCounts of(const QTextDocument& text);

    bool operator==(const DocumentCounts&) const = default;
};

// The number of grapheme clusters of a text.
int graphemeCount(const QString& text);
// The first `count` grapheme clusters of a text (all of it when shorter).
QString graphemePrefix(const QString& text, int count);

} // namespace tarno
