#pragma once

// The threads Tarno reads and writes files on, apart from Qt's global
// thread pool. That pool is Qt's own: its painting and image code split a
// large fill, scaling or conversion into tasks there and wait for them on
// the thread that paints, the main thread. A task of ours there that waits
// for the main thread (a long file's reader, which hands its text over
// part by part and waits while the main thread has parts left to take)
// would hold a thread the main thread waits for; once every thread of the
// pool held one (the only one, on a single processor), both would wait for
// good.
//
// Here no task ever waits for a thread: each runs at once, on a thread of
// its own (an idle one is reused). So a task that waits for the main thread
// holds up nobody else's, and the main thread may wait for any task that
// never waits for it, whatever else runs here.

#include <functional>

namespace tarno {

class WorkerThreads
{
public:
    WorkerThreads() = delete;

    // Runs `task` at once on a thread of its own. Any thread may call it.
    static void start(std::function<void()> task);
    // Waits until no task runs here, at most `msecs` (-1: however long it
    // takes); false when some still ran. The main thread calls it only
    // when no task waits for it (a file still coming in does).
    static bool waitForDone(int msecs = -1);
};

} // namespace tarno
