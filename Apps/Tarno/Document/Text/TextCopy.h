#pragma once

// A copy of a text for another thread, at a third of what a whole clone
// holds the text's own thread for. QTextDocument::clone() copies every
// character twice, into a fragment and out of it into the new document, and
// only the first copy needs the text to hold still: the text's thread lends
// its text to a thread of its own for that first copy, waiting meanwhile,
// and goes on as soon as it is done; the new document is made from the
// fragment on that same thread (a fragment's document belongs to the thread
// that made it), for whoever writes the copy to take.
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
    TextCopy() = default;
    // On the thread that owns `text`, which waits for the first copy only.
    explicit TextCopy(const QTextDocument& text);

    // The copy as a document of its own, once it is made; any thread, once.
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
    std::future<std::unique_ptr<QTextDocument>> m_document;
};

} // namespace tarno
