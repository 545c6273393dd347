/*
 * Tests the Word converter's refusals, fallbacks, limits and isolation, mostly without a real
 * office suite. Shell scripts written to a temporary folder take the suite's place where the point
 * is how it is called or stopped, and they leave files behind from which the test reads what
 * happened. The last test needs LibreOffice: it builds a document with linked pictures, then
 * watches a loopback socket and a file while converting it. In that test, the listener must run
 * before the document is made, because its port is part of the link, and the counts and watches
 * start only after the document exists.
 */
#include "FormatKit/OOXMLArchive.h"
#include "Platform/WordDocumentConverter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarno {
namespace {

// Real conversions are slow (seconds each); the document tests run the two
// that matter. These cases never start the converter.

TEST(WordDocumentConverter, RefusesBytesWithoutTheCompoundFileSignature)
{
    const WordDocumentConverter converter;
    // The last input is the eight signature bytes and nothing more, so it shows that a bare
    // signature does not make a Word document. Explicit lengths are given where the bytes are not
    // plain text.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("plain text, named .doc"), QByteArray(64, '\x7f'),
          QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)}) {
        try {
            converter.docToDocx(bytes);
            // Unlike FAIL, this does not leave the test, so the remaining inputs are still tried.
            ADD_FAILURE() << "converted " << bytes.toHex().toStdString();
        } catch (const WordDocumentError& error) {
            EXPECT_EQ(error.errorCase(), WordDocumentError::Case::notWordDocument);
            EXPECT_STREQ(error.what(), "The file is not a Word 97-2004 document");
        }
    }
}

// Word for Windows 2.0 files are no compound files. A stand-in converter
// that, like the suite, reads them only through detection or the filter for
// Word 1/2 shows they are handed over rather than refused.
TEST(WordDocumentConverter, OlderWordFilesGoToTheSuitesDetection)
{
    QTemporaryDir folder;
    const QString fake = folder.filePath(QStringLiteral("old-office"));
    const QString log = folder.filePath(QStringLiteral("calls"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Logs its filter; converts only under the Word 1/2 filter, writing its
    // output into the folder after --outdir.
    file.write(
        "#!/bin/sh\nfilter=none\nout=\nwhile [ $# -gt 0 ]; do\n"
        "  case \"$1\" in --infilter=*) filter=\"${1#--infilter=}\";; --outdir) out=\"$2\"; shift;; esac\n"
        "  shift\ndone\necho \"$filter\" >> \"" +
        log.toUtf8() +
        "\"\n"
        "[ \"$filter\" = \"MS WinWord 5\" ] && printf 'old' > \"$out/in.docx\"\nexit 0\n");
    // Closing flushes the script to disk, and Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The length is given because the fourth byte is zero and would otherwise end the string. With
    // the padding the file is 4 + 124 = 128 bytes.
    QByteArray word2("\xDB\xA5\x2D\x00", 4);
    word2.append(QByteArray(124, '\0'));
    ASSERT_TRUE(WordDocumentConverter::hasWordSignature(word2));
    EXPECT_EQ(WordDocumentConverter(fake).docToDocx(word2, QStringLiteral("old.doc")), QByteArray("old"));
    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // The whole log is compared, so a third run or the reverse order would fail too.
    EXPECT_EQ(calls.readAll(), QByteArray("none\nMS WinWord 5\n"))
        << "detection first, then the Word 1/2 filter";
}

TEST(WordDocumentConverter, MissingConverterIsAClearError)
{
    const WordDocumentConverter converter(QStringLiteral("/nonexistent/soffice"));
    EXPECT_FALSE(converter.isAvailable());
    try {
        converter.rtfToDoc("{\\rtf1 x}");
        FAIL() << "no error";
    } catch (const WordDocumentError& error) {
        EXPECT_EQ(error.errorCase(), WordDocumentError::Case::converterMissing);
        EXPECT_NE(std::string(error.what()).find("LibreOffice"), std::string::npos);
    }
}

// A conversion that runs past its time limit, or that its caller no longer
// waits for, ends with its whole process group.
TEST(WordDocumentConverter, TimeLimitOrStopEndsTheWholeProcessGroup)
{
    // A stand-in converter that never finishes and leaves a child behind.
    const QString script = QStringLiteral("/bin/sh");
    if (!QFileInfo::exists(script))
        GTEST_SKIP();
    // One way of ending a conversion early, with the error it must give. The two rows expect
    // different errors, so a stop reported as a timeout fails.
    struct Case
    {
        const char* name;
        std::chrono::milliseconds timeLimit;
        bool stopAsked;
        WordDocumentError::Case error;
    };
    for (const Case& each :
         {Case{"time limit", std::chrono::milliseconds(300), false, WordDocumentError::Case::timedOut},
          Case{"stop asked", WordDocumentConverter::defaultTimeLimit, true,
               WordDocumentError::Case::stopped}}) {
        SCOPED_TRACE(each.name);
        // Each row gets a new folder, so the process id left by the first row can't be read in the
        // second.
        QTemporaryDir folder;
        const QString fake = folder.filePath(QStringLiteral("slow-office"));
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A shell without job control keeps background jobs in its own process group, so a signal
        // to the group reaches the sleep, while one to the shell alone would leave it running. The
        // wait keeps the shell itself from ending.
        file.write("#!/bin/sh\nsleep 30 &\necho $! > \"" + folder.filePath("child").toUtf8() + "\"\nwait\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        WordDocumentConverter converter(fake, each.timeLimit);
        QElapsedTimer asked;
        asked.start();
        // Turns true 300 ms after the timer started, about the same delay as in the time limit
        // row.
        if (each.stopAsked)
            converter.setStopRequested([&asked] { return asked.hasExpired(300); });
        try {
            converter.rtfToDoc("{\\rtf1 x}");
            FAIL() << "no error";
        } catch (const WordDocumentError& error) {
            EXPECT_EQ(error.errorCase(), each.error);
        }
        QFile childFile(folder.filePath(QStringLiteral("child")));
        // Both rows leave the script about 300 ms to start and write this file. With a much
        // shorter delay it could be ended first, and the test would stop here or at the check
        // below.
        ASSERT_TRUE(childFile.open(QIODevice::ReadOnly));
        const pid_t child = childFile.readAll().trimmed().toInt();
        ASSERT_GT(child, 0);
        // The orphaned child was killed with its group. A killed process may
        // still run for a moment until the kernel delivers the signal, and may
        // linger as a zombie of init, so wait (bounded) for it to stop running.
        const auto childState = [child]() -> QByteArray {
            QFile status(QStringLiteral("/proc/%1/stat").arg(child));
            // The entry disappears once the process has been reaped.
            if (!status.open(QIODevice::ReadOnly))
                return "gone";
            const QByteArray stat = status.readAll();
            // The state follows the command name, which is in parentheses and may itself contain
            // spaces or parentheses, hence the search for the last one. In "4711 (sleep) S 1" it
            // is at index 11, so the state is at 13.
            return stat.mid(stat.lastIndexOf(')') + 2, 1);
        };
        // Five seconds is well below the child's 30, so a child that survived is still sleeping at
        // the deadline and fails the check instead of ending by itself.
        QDeadlineTimer deadline(5000);
        QByteArray state = childState();
        while (state != "Z" && state != "X" && state != "gone" && !deadline.hasExpired()) {
            QThread::msleep(10);
            state = childState();
        }
        EXPECT_TRUE(state == "Z" || state == "X" || state == "gone") << state.constData();
    }
}

// Counts the connections made to a port on the loopback address, answering
// each with "not found".
class LoopbackListener
{
public:
    // If any socket call fails, the port stays 0 and no thread is started, so users must check
    // port() first.
    LoopbackListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port was left at zero, so the kernel picks a free one in bind, and getsockname reads
        // it back.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 8) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The thread is joined before the socket is closed, since serve() would otherwise poll a
    // descriptor that is closed or already reused.
    ~LoopbackListener()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }
    int connections() const { return m_connections; }
    void reset() { m_connections = 0; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            // The 50 ms timeout lets the loop look at m_stop regularly even when nobody connects.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // Counted on accept, so a client that connects but sends nothing is seen as well.
            ++m_connections;
            char request[4096];
            pollfd reading{client, POLLIN, 0};
            // A silent client holds up the loop, and so the destructor, for at most a second. The
            // request's content doesn't matter.
            if (::poll(&reading, 1, 1000) > 0) {
                [[maybe_unused]] const ssize_t ignored = ::read(client, request, sizeof request);
            }
            const char answer[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            // The size less one leaves out the string's terminating zero.
            [[maybe_unused]] const ssize_t written = ::write(client, answer, sizeof answer - 1);
            ::close(client);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    // Written by the serving thread and read or reset by the test's thread, hence atomic.
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A Word document whose two pictures are linked, not embedded: one to the
// listener, one to a file outside any document folder. The office suite
// writes it from a flat OpenDocument text, before the picture file exists.
QByteArray linkedPictureDocument(const QTemporaryDir& folder, int port, const QString& outsideFile)
{
    // Every failure below gives an empty array, which can't pass the caller's search for the
    // link's address.
    const QString source = folder.filePath(QStringLiteral("linked.fodt"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const auto picture = [](const QString& target) {
        return QStringLiteral(R"(<draw:frame text:anchor-type="as-char" svg:width="2cm" svg:height="2cm">)"
                              R"(<draw:image xlink:href="%1" xlink:type="simple" xlink:show="embed" )"
                              R"(xlink:actuate="onLoad"/></draw:frame>)")
            .arg(target);
    };
    // Both pictures are filled in by a single arg call, so a percent escape inside a URL is not
    // taken for a place marker.
    file.write(
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                       R"(<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                       R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
                       R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
                       R"(xmlns:xlink="http://www.w3.org/1999/xlink" )"
                       R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
                       R"(office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">)"
                       R"(<office:body><office:text><text:p>Before %1 middle %2 after</text:p>)"
                       R"(</office:text></office:body></office:document>)")
            .arg(picture(QStringLiteral("http://127.0.0.1:%1/picture.png").arg(port)),
                 picture(QUrl::fromLocalFile(outsideFile).toString()))
            .toUtf8());
    file.close();
    QProcess office;
    // A profile inside the temporary folder keeps this run apart from the user's settings and from
    // an office instance already open.
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("-env:UserInstallation=") +
                      QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString(),
                  QStringLiteral("--convert-to"), QStringLiteral("doc"), QStringLiteral("--outdir"),
                  folder.filePath(QStringLiteral("out")), source});
    if (!office.waitForFinished(120000))
        return {};
    // The suite names its output after the source, so linked.fodt becomes linked.doc.
    QFile doc(folder.filePath(QStringLiteral("out/linked.doc")));
    return doc.open(QIODevice::ReadOnly) ? doc.readAll() : QByteArray();
}

TEST(WordDocumentConverter, LinkedPicturesAreNeitherFetchedNorRead)
{
    if (!WordDocumentConverter().isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    LoopbackListener listener;
    ASSERT_GT(listener.port(), 0);
    QTemporaryDir folder;
    const QString outside = folder.filePath(QStringLiteral("elsewhere/picture.png"));
    const QByteArray doc = linkedPictureDocument(folder, listener.port(), outside);
    ASSERT_TRUE(WordDocumentConverter::hasWordSignature(doc));
    ASSERT_TRUE(doc.contains("127.0.0.1")) << "the fixture keeps its link";

    // The picture now exists, and every open of it is seen.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).path()));
    QFile picture(outside);
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC"));
    picture.close();
    // Non-blocking, because the final read expects no events and would otherwise wait forever.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // The watch needs an existing file, and it is added after the picture is written and closed so
    // that the test's own open is not recorded.
    ASSERT_GE(::inotify_add_watch(watcher, QFile::encodeName(outside).constData(), IN_OPEN | IN_ACCESS), 0);
    // Drops the connections the suite may have made while writing the fixture.
    listener.reset();

    const QByteArray docx = WordDocumentConverter().docToDocx(doc, QStringLiteral("linked.doc"));
    const OOXMLArchive package(Bytes(docx.cbegin(), docx.cend()));
    const Bytes body = package.readPart("word/document.xml");
    // Without converted text, the checks for missing fetches would also pass for a conversion that
    // did nothing.
    EXPECT_NE(std::string(body.cbegin(), body.cend()).find("Before"), std::string::npos)
        << "the text is converted";
    // rfind with position 0 only tests the start of the name: "word/media/image1.png" gives 0 and
    // fails, while "word/document.xml" gives npos.
    for (const std::string& part : package.listEntries())
        EXPECT_NE(part.rfind("word/media/", 0), 0u) << "the picture's bytes came in: " << part;
    EXPECT_EQ(listener.connections(), 0);
    char events[4096];
    // With no event queued the read returns -1, while a positive count means the picture was
    // opened or read.
    EXPECT_LE(::read(watcher, events, sizeof events), 0) << "the outside picture was opened";
    ::close(watcher);
}

} // namespace
} // namespace tarno
