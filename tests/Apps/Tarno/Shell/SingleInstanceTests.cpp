#include "Shell/SingleInstance.h"
#include "Shell/UnansweredLaunch.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tarno;

namespace {

using HandOver = SingleInstance::HandOver;
using Role = SingleInstance::Role;

// The later launch blocks on its socket, so it runs on a thread of its own
// while this thread's event loop lets the running instance answer.
template <typename Result> Result answeredWhileRunning(std::future<Result> answer)
{
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return answer.get();
}

HandOver handOverFromAnotherLaunch(const QString& socketPath, const QStringList& files)
{
    return answeredWhileRunning(std::async(std::launch::async, [socketPath, files] {
        SingleInstance later(socketPath);
        return later.handOver(files);
    }));
}

} // namespace

TEST(SingleInstance, ALaterLaunchHandsOverItsFilesOrAReopen)
{
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("tarno.socket"));
    SingleInstance running(socketPath);
    ASSERT_TRUE(running.listen());
    QSignalSpy files(&running, &SingleInstance::filesReceived);
    QSignalSpy reopens(&running, &SingleInstance::reopenRequested);

    const QStringList paths = {QStringLiteral("/docs/c.rtf"), QStringLiteral("/docs/with space \u00e9.md")};
    EXPECT_EQ(handOverFromAnotherLaunch(socketPath, paths), HandOver::taken);
    EXPECT_EQ(handOverFromAnotherLaunch(socketPath, {}), HandOver::taken);
    (void)QTest::qWaitFor([&] { return files.count() == 1 && reopens.count() == 1; }, 5000);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), paths);
    EXPECT_EQ(reopens.count(), 1);
}

TEST(SingleInstance, NobodyListeningMeansThisLaunchRuns)
{
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("tarno.socket"));
    SingleInstance first(socketPath);
    EXPECT_EQ(first.handOver({QStringLiteral("/a.docx")}), HandOver::nobodyListening);

    // A socket left behind by a killed instance: bound, nobody accepting,
    // and its lock gone with it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketPath));

    EXPECT_EQ(first.handOver({QStringLiteral("/a.docx")}), HandOver::nobodyListening);
    EXPECT_EQ(first.settle({QStringLiteral("/a.docx")}), Role::running);
    EXPECT_TRUE(first.isListening());
    EXPECT_EQ(handOverFromAnotherLaunch(socketPath, {QStringLiteral("/b.docx")}), HandOver::taken);
}

// A running Tarno whose main thread is held for 8 seconds (a long file being
// laid out, say) still gets the file of a launch made meanwhile, and keeps
// its socket: a busy instance is waited for, never replaced by a second.
TEST(SingleInstance, ALaunchWaitsForABusyInstanceAndHandsItTheFile)
{
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("tarno.socket"));
    SingleInstance running(socketPath);
    ASSERT_TRUE(running.listen());
    QSignalSpy files(&running, &SingleInstance::filesReceived);

    std::atomic<bool> tookOver = false;
    auto launch = std::async(std::launch::async, [socketPath, &tookOver] {
        SingleInstance later(socketPath);
        const Role role = later.settle({QStringLiteral("/docs/letter.docx")});
        tookOver = later.isListening() || later.isRunningInstance();
        return role;
    });
    std::this_thread::sleep_for(std::chrono::seconds(8)); // busy: no event is handled
    EXPECT_EQ(answeredWhileRunning(std::move(launch)), Role::handedOver);
    EXPECT_FALSE(tookOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return files.count() == 1; }, 5000));
    EXPECT_EQ(files.at(0).at(0).toStringList(), QStringList{QStringLiteral("/docs/letter.docx")});
    EXPECT_EQ(handOverFromAnotherLaunch(socketPath, {}), HandOver::taken);
}

// Past its bound the launch gives up and says so; it still never takes the
// socket of the live instance, which answers the next launch.
TEST(SingleInstance, ALaunchGivesUpOnAnUnansweringInstanceWithoutTakingOver)
{
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("tarno.socket"));
    SingleInstance running(socketPath);
    ASSERT_TRUE(running.listen());

    SingleInstance later(socketPath);
    EXPECT_EQ(later.settle({QStringLiteral("/a.docx")}, 300), Role::unanswered);
    EXPECT_FALSE(later.isListening());
    EXPECT_FALSE(later.isRunningInstance());
    EXPECT_EQ(handOverFromAnotherLaunch(socketPath, {QStringLiteral("/b.docx")}), HandOver::taken);

    const QString text = unansweredLaunchText({QStringLiteral("/docs/a.docx")}, 30);
    EXPECT_TRUE(text.contains(QStringLiteral("30 seconds"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u201ca.docx\u201d"))) << text.toStdString();
}
