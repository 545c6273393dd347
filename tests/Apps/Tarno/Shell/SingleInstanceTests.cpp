#include "Shell/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tarno;

namespace {

// The later launch blocks on its socket, so it runs on a thread of its own
// while this thread's event loop lets the running instance answer.
bool handOverFromAnotherLaunch(const QString& socketPath, const QStringList& files)
{
    auto answer = std::async(std::launch::async, [socketPath, files] {
        SingleInstance later(socketPath);
        return later.handOver(files);
    });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return answer.get();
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
    EXPECT_TRUE(handOverFromAnotherLaunch(socketPath, paths));
    EXPECT_TRUE(handOverFromAnotherLaunch(socketPath, {}));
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
    EXPECT_FALSE(first.handOver({QStringLiteral("/a.docx")}));

    // A socket left behind by a killed instance: bound, nobody accepting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketPath));

    EXPECT_FALSE(first.handOver({QStringLiteral("/a.docx")}));
    ASSERT_TRUE(first.listen());
    EXPECT_TRUE(handOverFromAnotherLaunch(socketPath, {QStringLiteral("/b.docx")}));
}
