// Long files opened while Qt's global thread pool has few threads to spare:
// one on a machine with one processor, and nine files at once take more
// than a pool has. Qt's painting puts work on that pool and waits for it on
// the main thread, so the pool must keep answering while the files come
// in; and the documents open, take what is typed and are saved whole.

#include "ShellTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "LongDocuments.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace tarno;
using namespace tarno::test;

namespace {

// What Qt's raster painting does with a large fill, and its image code with
// a large conversion or scaling: tasks on the global pool, which the main
// thread waits for. (Painting itself would wait for good, and take the test
// binary with it; this waits a while and says whether the pool answered.)
bool globalPoolAnswers()
{
    const auto ran = std::make_shared<QSemaphore>();
    QThreadPool::globalInstance()->start([ran] { ran->release(); });
    return ran->tryAcquire(1, 10000);
}

// Ends the test binary, failing, once the main thread has not turned its
// event loop for `bound`: a main thread stopped for good would otherwise
// hold the run until something kills it.
class StuckMainThread
{
public:
    explicit StuckMainThread(std::chrono::seconds bound)
    {
        m_beat.callOnTimeout([this] { m_lastTurn = Clock::now().time_since_epoch().count(); });
        m_beat.start(100);
        m_watch = std::thread([this, bound] {
            std::unique_lock lock(m_mutex);
            while (!m_stopped.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; })) {
                if (Clock::now() - Clock::time_point(Clock::duration(m_lastTurn.load())) > bound) {
                    std::fprintf(stderr, "The main thread stopped for good.\n");
                    std::_Exit(1);
                }
            }
        });
    }
    ~StuckMainThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_stopped.notify_all();
        m_watch.join();
    }
    StuckMainThread(const StuckMainThread&) = delete;
    StuckMainThread& operator=(const StuckMainThread&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    QTimer m_beat;
    std::atomic<Clock::rep> m_lastTurn{Clock::now().time_since_epoch().count()};
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_watch;
};

class GlobalPoolSize
{
public:
    explicit GlobalPoolSize(int threads) { QThreadPool::globalInstance()->setMaxThreadCount(threads); }
    ~GlobalPoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(m_size); }
    GlobalPoolSize(const GlobalPoolSize&) = delete;
    GlobalPoolSize& operator=(const GlobalPoolSize&) = delete;

private:
    const int m_size = QThreadPool::globalInstance()->maxThreadCount();
};

class OpeningWithFewThreads : public ShellFixture
{
protected:
    DocumentController& controller() { return app->documents(); }

    // The document open from `path`; null while it is still being read.
    OpenDocument* documentAt(const QString& path) { return controller().documentAt(path); }
};

} // namespace

TEST_F(OpeningWithFewThreads, LongFilesOpenTypedIntoAndSavedWhileQtsPoolStillAnswers)
{
    const struct
    {
        const char* name;
        int poolThreads;
        int files;
        int chapters;
    } cases[] = {
        // One processor: Qt's pool has one thread.
        {"a 500-page file, a pool of one", 1, 1, 560},
        // More files at once than the pool has threads.
        {"nine files, a pool of eight", 8, 9, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GlobalPoolSize poolSize(c.poolThreads);
        const StuckMainThread stuck(std::chrono::seconds(60));
        start();
        const QByteArray book = longDocx(c.chapters);
        QStringList paths;
        for (int i = 1; i <= c.files; ++i)
            paths.push_back(file(QStringLiteral("book%1.docx").arg(i), book));
        // The main thread asks the pool for help as the first window shows
        // its first pages, while the rest of its file still comes in.
        std::optional<bool> answered;
        QObject listener;
        QObject::connect(&controller(), &DocumentController::documentShown, &listener,
                         [&](DocumentWindow* window) {
                             if (!answered && controller().documentOf(window)->document().isLoading())
                                 answered = globalPoolAnswers();
                         });
        controller().openFiles(paths);
        ASSERT_TRUE(waitFor([&] {
            return std::all_of(paths.begin(), paths.end(),
                               [&](const QString& path) { return documentAt(path) != nullptr; });
        }));
        ASSERT_TRUE(answered.has_value());
        EXPECT_TRUE(*answered);

        ASSERT_TRUE(waitFor([&] {
            return std::none_of(paths.begin(), paths.end(), [&](const QString& path) {
                return documentAt(path)->document().isLoading();
            });
        }));
        OpenDocument& last = *documentAt(paths.back());
        ASSERT_TRUE(activate(last.window()));
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("Typed first. ")));
        std::optional<SaveOutcome> outcome;
        controller().save(last, [&](const SaveOutcome& saved) { outcome = saved; });
        ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->kind, SaveOutcome::Kind::success) << outcome->reason.toStdString();

        const QString saved = TarnoDocument(ReadConfiguration::fromFile(paths.back())).text();
        EXPECT_TRUE(saved.startsWith(QStringLiteral("Typed first. Chapter 1\n")));
        EXPECT_TRUE(saved.contains(QStringLiteral("Chapter %1\n").arg(c.chapters)));
        TearDown();
    }
}
