#include "Document/Text/TextLoading.h"

#include "Document/FileFailures.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace tarno {

LoadedPart loadedPart(const QTextDocument& part)
{
    LoadedPart loaded{
        QTextDocumentFragment(&part), part.begin().blockFormat(), part.begin().charFormat(), {}};
    if (recordsUnplacedFootnotes(part))
        loaded.unplacedFootnoteIds = unplacedFootnoteIds(part);
    return loaded;
}

void appendLoadedPart(QTextDocument& text, const LoadedPart& part)
{
    const bool modified = text.isModified();
    const bool undo = text.isUndoRedoEnabled();
    // Appending with undo on would let Undo take the file's text away.
    text.setUndoRedoEnabled(false);
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // The fragment puts its first paragraph's text into the paragraph it
    // lands in, without that paragraph's formats: it lands in a new one
    // made with them.
    if (text.isEmpty()) {
        cursor.setBlockFormat(part.firstBlockFormat);
        cursor.setBlockCharFormat(part.firstCharFormat);
    } else {
        cursor.insertBlock(part.firstBlockFormat, part.firstCharFormat);
    }
    cursor.insertFragment(part.fragment);
    cursor.endEditBlock();
    if (part.unplacedFootnoteIds)
        setUnplacedFootnoteIds(text, *part.unplacedFootnoteIds);
    text.setUndoRedoEnabled(undo);
    text.setModified(modified);
}

TextLoading::TextLoading(Producer producer, std::weak_ptr<QTextDocument> text, QObject* parent)
    : QObject(parent), m_producer(std::move(producer)), m_text(std::move(text))
{
}

TextLoading::~TextLoading() = default;

bool TextLoading::run(std::shared_ptr<TextLoading> loading)
{
    if (!loading)
        return false;
    loading->produce();
    const bool whole = !loading->stopRequested();
    TextLoading* const target = loading.get();
    QMetaObject::invokeMethod(
        target, [loading = std::move(loading)]() mutable { loading.reset(); }, Qt::QueuedConnection);
    return whole;
}

void TextLoading::produce()
{
    try {
        if (m_producer && !stopRequested())
            m_producer(*this);
    } catch (const std::exception& error) {
        // The parts that came stay; the text ends where the reader failed.
        const std::lock_guard lock(m_mutex);
        m_failed = true;
        m_failure = failureText(error, FileAccess::reading);
    }
    // What the producer holds (a whole file's text, say) goes now, not with
    // the document.
    m_producer = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        m_producing = false;
    }
    m_changed.notify_all();
    QMetaObject::invokeMethod(
        this, [this] { scheduleAppend(); }, Qt::QueuedConnection);
}

void TextLoading::deliver(std::unique_ptr<QTextDocument> part)
{
    if (!part || stopRequested())
        return;
    // The copy into a fragment is made here, off the main thread, and the
    // part itself goes away on the thread that made it.
    LoadedPart loaded = loadedPart(*part);
    part.reset();
    // The fragment's own document makes its root frame the first time it is
    // read from, and it must make it here, in the thread it belongs to: a
    // frame made on the main thread could not be its child. Reading it once
    // makes it.
    {
        QTextDocument probe;
        QTextCursor(&probe).insertFragment(loaded.fragment);
    }
    {
        const std::lock_guard lock(m_mutex);
        if (stopRequested())
            return;
        m_parts.push_back(std::move(loaded));
    }
    m_changed.notify_all();
    QMetaObject::invokeMethod(
        this, [this] { scheduleAppend(); }, Qt::QueuedConnection);
}

bool TextLoading::endedShort() const
{
    const std::lock_guard lock(m_mutex);
    return m_failed || m_stop.load();
}

QString TextLoading::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

void TextLoading::setReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    scheduleAppend();
}

bool TextLoading::isComplete() const
{
    return m_completed;
}

std::optional<LoadedPart> TextLoading::take(bool wait)
{
    std::unique_lock lock(m_mutex);
    if (wait)
        m_changed.wait(lock, [this] { return !m_parts.empty() || !m_producing; });
    if (m_parts.empty())
        return std::nullopt;
    LoadedPart part = std::move(m_parts.front());
    m_parts.pop_front();
    return part;
}

void TextLoading::finish()
{
    if (m_completed)
        return;
    while (std::optional<LoadedPart> part = take(true))
        hand(*part);
    complete();
}

void TextLoading::cancel()
{
    if (m_completed)
        return;
    m_stop = true;
    {
        const std::lock_guard lock(m_mutex);
        m_parts.clear();
    }
    m_changed.notify_all();
    complete();
}

void TextLoading::scheduleAppend()
{
    if (m_appendScheduled || m_completed)
        return;
    m_appendScheduled = true;
    // A turn of its own for each part: the events that came meanwhile are
    // handled between two parts.
    QTimer::singleShot(0, this, [this] {
        m_appendScheduled = false;
        appendNext();
    });
}

void TextLoading::appendNext()
{
    if (m_completed || !m_receiver)
        return;
    if (std::optional<LoadedPart> part = take(false)) {
        hand(*part);
        scheduleAppend();
        return;
    }
    bool producing = false;
    {
        const std::lock_guard lock(m_mutex);
        producing = m_producing;
    }
    if (!producing)
        complete();
}

void TextLoading::hand(const LoadedPart& part)
{
    if (m_receiver) {
        m_receiver(part);
    } else if (const std::shared_ptr<QTextDocument> text = m_text.lock()) {
        appendLoadedPart(*text, part);
    }
    ++m_appended;
    emit partAppended();
}

void TextLoading::complete()
{
    if (m_completed)
        return;
    m_completed = true;
    emit completed();
}

} // namespace tarno
