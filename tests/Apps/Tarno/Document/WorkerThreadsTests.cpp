#include "Document/WorkerThreads.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace tarno;

// Readers of long files each wait on their thread until the main thread
// takes their text, and there may be more of them than processors. A save
// started meanwhile must still run at once: the main thread may be waiting
// for it (at the session's end, say), and then nobody would take the text.
TEST(WorkerThreads, ATaskWaitingForTheMainThreadHoldsUpNoOther)
{
    const auto taken = std::make_shared<std::atomic<bool>>(false);
    for (int i = 0; i < QThread::idealThreadCount() + 2; ++i) {
        WorkerThreads::start([taken] {
            while (!taken->load())
                QThread::msleep(5);
        });
    }
    const auto saved = std::make_shared<QSemaphore>();
    WorkerThreads::start([saved] { saved->release(); });

    EXPECT_TRUE(saved->tryAcquire(1, 10000));
    taken->store(true);
    EXPECT_TRUE(WorkerThreads::waitForDone(10000));
}
