#pragma once

// The rest of an opened file's text while it is still being read. Opening
// hands the window the start of the text at once; a worker then builds the
// rest in parts, in order, and the thread this object lives in (the main
// thread) appends them to the text, one part per turn of the event loop,
// so the window answers while a long file comes in. What needs the whole
// text calls finish() first.
//
// Worker side: run(), once, on the worker. The producer calls deliver() for
// each part and returns when the text is done, or early when
// stopRequested() says nobody waits for the rest any more.
// Main side: setReceiver(), isComplete(), finish(), cancel(); the signals
// come on the main thread.

#include <QObject>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocumentFragment>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTextDocument;

namespace tarno {

// One part of the text, ready to append: its blocks as a fragment (built
// on the worker), and the formats of its first paragraph, which a fragment
// does not carry.
struct LoadedPart
{
    QTextDocumentFragment fragment;
    QTextBlockFormat firstBlockFormat;
    QTextCharFormat firstCharFormat;
    // What only the end of a text knows: the notes it never refers to.
    std::optional<QStringList> unplacedFootnoteIds;
};

// A part as it is appended: made on the thread that built `part`.
LoadedPart loadedPart(const QTextDocument& part);

// Appends the part to the end of `text` as paragraphs of their own, leaving
// no undo step and the modified flag as it was. The text's undo history is
// cleared: an undo step recorded before would not know of the text after it.
void appendLoadedPart(QTextDocument& text, const LoadedPart& part);

class TextLoading : public QObject
{
    Q_OBJECT
public:
    using Producer = std::function<void(TextLoading& loading)>;
    // Appends one part to the text.
    using Receiver = std::function<void(const LoadedPart& part)>;

    // `text` is the text the parts belong to, appended to straight by
    // finish() while no receiver is set.
    TextLoading(Producer producer, std::weak_ptr<QTextDocument> text, QObject* parent = nullptr);
    ~TextLoading() override;

    // Worker: runs the producer on the calling thread, then ends the load;
    // false when it was cancelled meanwhile. The reference goes back to the
    // loading's own thread, where the last one may delete it.
    static bool run(std::shared_ptr<TextLoading> loading);
    // Worker: queues a part (a document whose first block begins with a
    // paragraph, never a table) for the main thread. Ignored after cancel().
    void deliver(std::unique_ptr<QTextDocument> part);
    bool stopRequested() const { return m_stop.load(); }
    // The text ends short of the file: the producer failed part-way, or the
    // load was cancelled.
    bool endedShort() const;
    // Why the producer failed, as a failed open says it; empty when it did
    // not.
    QString failure() const;

    // Main thread: where the parts go (the editor's entry point). Parts
    // that arrive before a receiver is set wait for one.
    void setReceiver(Receiver receiver);
    // The producer has ended and every part has gone to the receiver (or
    // the load was cancelled).
    bool isComplete() const;
    bool isCancelled() const { return m_stop.load(); }
    // Waits for the producer to end, handing every part to the receiver,
    // or without one appending it to the text.
    void finish();
    // Stops the load where it is: parts not appended yet are dropped.
    void cancel();
    int partsAppended() const { return m_appended; }

signals:
    // After each part the receiver took.
    void partAppended();
    // Once, when the last part has gone to the receiver, or on cancel().
    void completed();

private:
    // The next part; waits for one while the producer runs when `wait`.
    std::optional<LoadedPart> take(bool wait);
    void scheduleAppend();
    void appendNext();
    void produce();
    void hand(const LoadedPart& part);
    void complete();

    Producer m_producer;
    Receiver m_receiver;
    std::weak_ptr<QTextDocument> m_text;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<LoadedPart> m_parts;
    bool m_producing = true;
    bool m_failed = false;
    QString m_failure;
    std::atomic<bool> m_stop{false};
    // Main thread only.
    bool m_appendScheduled = false;
    bool m_completed = false;
    int m_appended = 0;
};

} // namespace tarno
