#pragma once

// A copy of a text for another thread, at a fraction of what a whole clone
// holds the text's own thread for. QTextDocument::clone() copies every
// character twice, into a fragment and out of it into the new document, and
// only the first copy needs the text to hold still: the text's thread lends
// its text to a copier thread for that first copy, doing what else it has
// to meanwhile (the rest of a snapshot), and has it back as soon as that
// copy is done; the new document is made from the fragment on the copier's
// thread (a fragment's document belongs to the thread that made it), for
// whoever writes the copy to take.
//
// The document made is what cloneWithUnplacedNotes() makes: the characters
// and their formats, the first paragraph's formats, the document's own
// settings and the notes it could not place.

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextFormat>
#include <QTextOption>
#include <QVariant>

#include <future>
#include <memory>
#include <utility>
#include <vector>

class QTextDocument;

namespace tarno {

class TextCopy
{
public:
    TextCopy();
    // Starts copying `text`, on the thread that owns it. Until returned(),
    // that thread may go on with other work but must leave the text alone,
    // not even reading it.
    explicit TextCopy(const QTextDocument& text);
    TextCopy(TextCopy&& other) noexcept;
    TextCopy& operator=(TextCopy&& other) noexcept;
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;
    // Returns the text first.
    ~TextCopy();

    // Waits until the copier has read the text, which is the thread's own
    // again. On the thread that made this object.
    void returned();
    // The copy as a document of its own, once it is made; any thread, once,
    // after returned().
    std::unique_ptr<QTextDocument> document();

    // The document's own settings, which a fragment leaves out.
    struct Settings
    {
        QTextBlockFormat firstBlockFormat;
        QTextCharFormat firstCharFormat;
        QTextFrameFormat rootFrameFormat;
        QString title;
        QString url;
        QSizeF pageSize;
        qreal indentWidth = 0;
        QTextOption textOption;
        QFont font;
        QString styleSheet;
        // The text's own properties (the notes it could not place).
        std::vector<std::pair<QByteArray, QVariant>> properties;
    };

private:
    struct Lending;
    std::unique_ptr<Lending> m_lending;
    std::future<std::unique_ptr<QTextDocument>> m_document;
};

} // namespace tarno
