#include "Document/Text/TextCopy.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace tarno {

TextCopy::TextCopy(const QTextDocument& text)
    : m_fragment(&text), m_firstBlockFormat(text.begin().blockFormat()),
      m_firstCharFormat(text.begin().charFormat()), m_rootFrameFormat(text.rootFrame()->frameFormat()),
      m_title(text.metaInformation(QTextDocument::DocumentTitle)),
      m_url(text.metaInformation(QTextDocument::DocumentUrl)), m_pageSize(text.pageSize()),
      m_indentWidth(text.indentWidth()), m_textOption(text.defaultTextOption()), m_font(text.defaultFont()),
      m_styleSheet(text.defaultStyleSheet())
{
    for (const QByteArray& name : text.dynamicPropertyNames())
        m_properties.emplace_back(name, text.property(name.constData()));
}

std::unique_ptr<QTextDocument> TextCopy::document() const
{
    auto copy = std::make_unique<QTextDocument>();
    // What QTextDocument::clone() does once the text is in its fragment,
    // without an undo step nobody could take.
    copy->setUndoRedoEnabled(false);
    if (!m_fragment.isEmpty())
        QTextCursor(copy.get()).insertFragment(m_fragment);
    copy->rootFrame()->setFrameFormat(m_rootFrameFormat);
    copy->setMetaInformation(QTextDocument::DocumentTitle, m_title);
    copy->setMetaInformation(QTextDocument::DocumentUrl, m_url);
    copy->setPageSize(m_pageSize);
    copy->setIndentWidth(m_indentWidth);
    copy->setDefaultTextOption(m_textOption);
    copy->setDefaultFont(m_font);
    copy->setDefaultStyleSheet(m_styleSheet);
    // The fragment leaves out the first paragraph's formats where a table
    // follows it, as clone() does (cloneText).
    if (copy->begin().blockFormat() != m_firstBlockFormat ||
        copy->begin().charFormat() != m_firstCharFormat) {
        QTextCursor start(copy.get());
        start.setBlockFormat(m_firstBlockFormat);
        start.setBlockCharFormat(m_firstCharFormat);
    }
    copy->setUndoRedoEnabled(true);
    for (const auto& [name, value] : m_properties)
        copy->setProperty(name.constData(), value);
    copy->setModified(false);
    return copy;
}

} // namespace tarno
