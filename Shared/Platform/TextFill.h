#pragma once

// Filling a QTextDocument that a reader has just made: the whole fill is
// one edit block with undo off. Qt does its bookkeeping of frames, tables
// and cursors once per edit, and an attached layout learns of one merged
// change: per insert, a table of a few hundred rows took seconds to
// minutes to fill. Attach the layout (documentLayout(), registerHandler)
// only after the fill, so nothing is laid out while it grows.

#include <QTextCursor>
#include <QTextDocument>

namespace tarno {

class TextFill
{
public:
    explicit TextFill(QTextDocument& document)
        : m_document(document), m_undo(document.isUndoRedoEnabled()), m_block(&document)
    {
        document.setUndoRedoEnabled(false);
        m_block.beginEditBlock();
    }
    ~TextFill()
    {
        m_block.endEditBlock();
        m_document.setUndoRedoEnabled(m_undo);
    }
    TextFill(const TextFill&) = delete;
    TextFill& operator=(const TextFill&) = delete;

private:
    QTextDocument& m_document;
    const bool m_undo;
    QTextCursor m_block;
};

} // namespace tarno
