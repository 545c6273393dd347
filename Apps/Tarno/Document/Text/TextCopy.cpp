#include "Document/Text/TextCopy.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QThreadPool>

#include <optional>
#include <semaphore>

namespace tarno {

namespace {

TextCopy::Settings settingsOf(const QTextDocument& text)
{
    TextCopy::Settings settings{text.begin().blockFormat(),
                                text.begin().charFormat(),
                                text.rootFrame()->frameFormat(),
                                text.metaInformation(QTextDocument::DocumentTitle),
                                text.metaInformation(QTextDocument::DocumentUrl),
                                text.pageSize(),
                                text.indentWidth(),
                                text.defaultTextOption(),
                                text.defaultFont(),
                                text.defaultStyleSheet(),
                                {}};
    for (const QByteArray& name : text.dynamicPropertyNames())
        settings.properties.emplace_back(name, text.property(name.constData()));
    return settings;
}

// What QTextDocument::clone() does once the text is in its fragment.
std::unique_ptr<QTextDocument> documentOf(const QTextDocumentFragment& fragment,
                                          const TextCopy::Settings& settings)
{
    auto copy = std::make_unique<QTextDocument>();
    // No undo step nobody could take.
    copy->setUndoRedoEnabled(false);
    if (!fragment.isEmpty())
        QTextCursor(copy.get()).insertFragment(fragment);
    copy->rootFrame()->setFrameFormat(settings.rootFrameFormat);
    copy->setMetaInformation(QTextDocument::DocumentTitle, settings.title);
    copy->setMetaInformation(QTextDocument::DocumentUrl, settings.url);
    copy->setPageSize(settings.pageSize);
    copy->setIndentWidth(settings.indentWidth);
    copy->setDefaultTextOption(settings.textOption);
    copy->setDefaultFont(settings.font);
    copy->setDefaultStyleSheet(settings.styleSheet);
    // The fragment leaves out the first paragraph's formats where a table
    // follows it, as clone() does (cloneText).
    if (copy->begin().blockFormat() != settings.firstBlockFormat ||
        copy->begin().charFormat() != settings.firstCharFormat) {
        QTextCursor start(copy.get());
        start.setBlockFormat(settings.firstBlockFormat);
        start.setBlockCharFormat(settings.firstCharFormat);
    }
    copy->setUndoRedoEnabled(true);
    for (const auto& [name, value] : settings.properties)
        copy->setProperty(name.constData(), value);
    copy->setModified(false);
    return copy;
}

// Threads kept for the copies: a thread that wakes is given the processor
// at once, where a new one on a busy machine waits its turn while the text's
// thread waits for it.
QThreadPool& copiers()
{
    struct Kept
    {
        Kept()
        {
            pool.setExpiryTimeout(-1);
            pool.setMaxThreadCount(4);
        }
        QThreadPool pool;
    };
    static Kept kept;
    return kept.pool;
}

} // namespace

// The text while a copier reads it, and the cursor over all of it. Made and
// destroyed on the text's own thread.
struct TextCopy::Lending
{
    QTextCursor whole;
    std::binary_semaphore read{0};
};

TextCopy::TextCopy(const QTextDocument& text) : m_lending(std::make_unique<Lending>())
{
    // Whatever the copy makes of the text as it goes is made here, by the
    // text's own thread: its frame (when it has none yet), and the caret's
    // place at the end, which may ask the editor's layout.
    Settings settings = settingsOf(text);
    m_lending->whole = QTextCursor(const_cast<QTextDocument*>(&text));
    m_lending->whole.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    auto made = std::make_shared<std::promise<std::unique_ptr<QTextDocument>>>();
    m_document = made->get_future();
    const auto copy = [lending = m_lending.get(), settings = std::move(settings), made] {
        try {
            std::optional<QTextDocumentFragment> fragment;
            try {
                fragment.emplace(lending->whole);
            } catch (...) {
                lending->read.release();
                throw;
            }
            // From here on the text is its own thread's again, and the
            // lending may go.
            lending->read.release();
            made->set_value(documentOf(*fragment, settings));
        } catch (...) {
            made->set_exception(std::current_exception());
        }
    };
    if (!copiers().tryStart(copy))
        copy(); // no thread to be had: the whole copy on this one
}

TextCopy::TextCopy() = default;

TextCopy::TextCopy(TextCopy&& other) noexcept = default;

TextCopy& TextCopy::operator=(TextCopy&& other) noexcept
{
    if (this != &other) {
        returned();
        m_lending = std::move(other.m_lending);
        m_document = std::move(other.m_document);
    }
    return *this;
}

TextCopy::~TextCopy()
{
    returned();
}

void TextCopy::returned()
{
    if (!m_lending)
        return;
    m_lending->read.acquire();
    m_lending.reset();
}

std::unique_ptr<QTextDocument> TextCopy::document()
{
    return m_document.get();
}

} // namespace tarno
