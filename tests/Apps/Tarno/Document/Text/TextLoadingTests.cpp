// The rest of a text read on a worker and appended on the main thread:
// parts in order, on later turns of the event loop or at once when asked,
// and a cancelled load that stops its worker and says it ended short.

#include "Document/Text/TextLoading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <thread>

namespace tarno {
namespace {

std::unique_ptr<QTextDocument> paragraph(const QString& text)
{
    auto part = std::make_unique<QTextDocument>();
    QTextCursor(part.get()).insertText(text);
    return part;
}

std::shared_ptr<QTextDocument> startText()
{
    auto text = std::make_shared<QTextDocument>();
    QTextCursor(text.get()).insertText(QStringLiteral("start"));
    text->clearUndoRedoStacks();
    text->setModified(false);
    return text;
}

bool turnUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    return done();
}

TEST(TextLoading, PartsArriveInOrderAndLeaveNoEdit)
{
    // Each way of taking the parts: turn by turn through the editor's
    // receiver, all at once through it, and all at once with no receiver.
    enum class Taking
    {
        onLaterTurns,
        finishedAtOnce,
        finishedWithoutReceiver
    };
    for (const Taking taking :
         {Taking::onLaterTurns, Taking::finishedAtOnce, Taking::finishedWithoutReceiver}) {
        SCOPED_TRACE(int(taking));
        const std::shared_ptr<QTextDocument> text = startText();
        auto loading = std::make_shared<TextLoading>(
            [](TextLoading& worker) {
                for (int k = 1; k <= 5; ++k)
                    worker.deliver(paragraph(QStringLiteral("part %1").arg(k)));
            },
            text);
        QSignalSpy completed(loading.get(), &TextLoading::completed);
        int received = 0;
        if (taking != Taking::finishedWithoutReceiver)
            loading->setReceiver([&](const LoadedPart& part) {
                ++received;
                appendLoadedPart(*text, part);
            });
        std::thread worker([loading] { TextLoading::run(loading); });
        if (taking == Taking::onLaterTurns) {
            // Nothing is appended inside the call that set the receiver.
            EXPECT_EQ(received, 0);
            EXPECT_TRUE(turnUntil([&] { return loading->isComplete(); }));
        } else {
            loading->finish();
            EXPECT_TRUE(loading->isComplete());
        }
        worker.join();
        EXPECT_EQ(text->toPlainText(), QStringLiteral("start\npart 1\npart 2\npart 3\npart 4\npart 5"));
        EXPECT_EQ(received, taking == Taking::finishedWithoutReceiver ? 0 : 5);
        EXPECT_FALSE(text->isUndoAvailable());
        EXPECT_FALSE(text->isModified());
        EXPECT_FALSE(loading->endedShort());
        QCoreApplication::processEvents();
        EXPECT_EQ(completed.count(), 1);
    }
}

TEST(TextLoading, CancelStopsTheWorkerAndTheTextEndsShort)
{
    const std::shared_ptr<QTextDocument> text = startText();
    std::atomic<int> delivered{0};
    auto loading = std::make_shared<TextLoading>(
        [&delivered](TextLoading& worker) {
            while (!worker.stopRequested()) {
                worker.deliver(paragraph(QStringLiteral("more")));
                ++delivered;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        },
        text);
    loading->setReceiver([&](const LoadedPart& part) { appendLoadedPart(*text, part); });
    std::thread worker([loading] { TextLoading::run(loading); });
    ASSERT_TRUE(turnUntil([&] { return loading->partsAppended() >= 2; }));
    loading->cancel();
    worker.join(); // the worker returns: it was asked to stop
    const int appended = loading->partsAppended();
    const QString shown = text->toPlainText();
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();
    EXPECT_EQ(text->toPlainText(), shown);
    EXPECT_EQ(loading->partsAppended(), appended);
    EXPECT_TRUE(loading->isComplete());
    EXPECT_TRUE(loading->endedShort());
    // Finishing a cancelled load waits for nothing and appends nothing.
    loading->finish();
    EXPECT_EQ(text->toPlainText(), shown);
}

// Parts the main thread has not taken yet hold memory: the worker waits
// while a few wait, and whatever ends the load wakes it at once.
TEST(TextLoading, AFullQueueHoldsTheWorkerUntilTheLoadEnds)
{
    enum class Ending
    {
        cancelled,
        droppedByItsHolder
    };
    for (const Ending ending : {Ending::cancelled, Ending::droppedByItsHolder}) {
        SCOPED_TRACE(int(ending));
        const std::shared_ptr<QTextDocument> text = startText();
        std::atomic<int> delivered{0};
        auto loading = std::make_shared<TextLoading>(
            [&delivered](TextLoading& worker) {
                for (int k = 0; k < 50 && !worker.stopRequested(); ++k) {
                    worker.deliver(paragraph(QStringLiteral("more")));
                    ++delivered;
                }
            },
            text);
        std::shared_ptr<TextLoading> handed = loading;
        std::thread worker([handed = std::move(handed)]() mutable { TextLoading::run(std::move(handed)); });
        // No receiver takes any part: the worker fills the queue and waits.
        QElapsedTimer clock;
        clock.start();
        while (delivered < int(TextLoading::maximumWaitingParts) && clock.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(delivered, int(TextLoading::maximumWaitingParts));
        if (ending == Ending::cancelled) {
            loading->cancel();
            worker.join();
            EXPECT_TRUE(loading->endedShort());
            EXPECT_EQ(loading->partsAppended(), 0);
        } else {
            loading.reset();
            worker.join();
        }
        EXPECT_LT(delivered, 50);
        QCoreApplication::processEvents();
    }
}

TEST(TextLoading, ABoundedQueueStillGivesEveryPartInOrder)
{
    const std::shared_ptr<QTextDocument> text = startText();
    constexpr int parts = 40;
    auto loading = std::make_shared<TextLoading>(
        [](TextLoading& worker) {
            for (int k = 1; k <= parts; ++k)
                worker.deliver(paragraph(QString::number(k)));
        },
        text);
    loading->setReceiver([&](const LoadedPart& part) { appendLoadedPart(*text, part); });
    std::thread worker([loading] { TextLoading::run(loading); });
    // Some on turns of the event loop, the rest at once.
    ASSERT_TRUE(turnUntil([&] { return loading->partsAppended() >= 10; }));
    loading->finish();
    worker.join();
    QStringList expected{QStringLiteral("start")};
    for (int k = 1; k <= parts; ++k)
        expected << QString::number(k);
    EXPECT_EQ(text->toPlainText(), expected.join(QLatin1Char('\n')));
    EXPECT_FALSE(loading->endedShort());
}

} // namespace
} // namespace tarno
