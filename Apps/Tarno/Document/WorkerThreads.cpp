#include "Document/WorkerThreads.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <limits>

namespace tarno {

namespace {

void finishAtExit();

struct Workers
{
    Workers()
    {
        // As many threads as there are tasks: none queues behind another.
        pool.setMaxThreadCount(std::numeric_limits<int>::max());
        // A save still being written as Tarno quits ends while the
        // application is there to take its outcome, as Qt's own pool's
        // tasks do.
        qAddPostRoutine(&finishAtExit);
    }

    QThreadPool pool;
};

Q_GLOBAL_STATIC(Workers, workers)

void finishAtExit()
{
    if (workers.exists())
        workers->pool.waitForDone();
}

} // namespace

void WorkerThreads::start(std::function<void()> task)
{
    workers->pool.start(std::move(task));
}

bool WorkerThreads::waitForDone(int msecs)
{
    return workers->pool.waitForDone(msecs);
}

} // namespace tarno
