#pragma once

// A copy of a text for another thread, taken on the thread that owns the
// text at a third of what a whole clone costs there: QTextDocument::clone()
// copies every character twice (into a fragment, then out of it into the
// new document), and only the first copy needs the text to hold still. The
// second is made by document(), on whatever thread writes the copy, so the
// window's thread is held for one copy of a long text, not two.
//
// The document made is what cloneWithUnplacedNotes() makes: the characters
// and their formats, the first paragraph's formats, the document's own
// settings and the notes it could not place.

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextDocumentFragment>
#include <QTextFormat>
#include <QTextOption>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class QTextDocument;

namespace tarno {

class TextCopy
{
public:
    TextCopy() = default;
    // On the thread that owns `text`.
    explicit TextCopy(const QTextDocument& text);

    // A document of its own holding the copied text. On any thread, but on
    // one at a time: the copy is read while the document is made.
    std::unique_ptr<QTextDocument> document() const;

private:
    QTextDocumentFragment m_fragment;
    QTextBlockFormat m_firstBlockFormat;
    QTextCharFormat m_firstCharFormat;
    QTextFrameFormat m_rootFrameFormat;
    QString m_title;
    QString m_url;
    QSizeF m_pageSize;
    qreal m_indentWidth = 0;
    QTextOption m_textOption;
    QFont m_font;
    QString m_styleSheet;
    // The text's own properties (the notes it could not place).
    std::vector<std::pair<QByteArray, QVariant>> m_properties;
};

} // namespace tarno
