/*
 * Runs the real watchdog thread with intervals of milliseconds against a main thread that follows
 * a script, and checks at which pings an alert comes up and what each answer leads to. Hooks link
 * the two: the watchdog posts a ping through one and asks for an alert through another, while the
 * scripted side records both under one mutex. Death tests let the process really exit, in a child.
 * Small shell programs play the alert where its exit code or its removal matters. The last tests
 * check the text of the hang report and its mail link, which draw on the clipboard types and the
 * current activity, both shared by the whole process.
 */
#include "Platform/ActivityLabel.h"
#include "Platform/ClipboardTypes.h"
#include "Shell/MainThreadWatchdog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tarno;
using namespace std::chrono_literals;
using Answer = MainThreadWatchdog::AlertAnswer;

namespace {

// A main thread played by a script: for each ping, 'a' answers in time,
// 'd' never answers and 'l' answers late, when the next ping is posted. After
// the script every ping is answered. Records the alerts and their answers.
class ScriptedMainThread
{
public:
    // The answers are used up in order, one per alert; once they run out, each further alert is
    // answered with Wait.
    ScriptedMainThread(std::string pings, std::vector<Answer> answers)
        : m_pings(std::move(pings)), m_answers(answers.begin(), answers.end())
    {
    }

    // The hooks hold a pointer to this object, so it must outlive the watchdog; the tests declare
    // it first, so that it is destroyed last. Hooks can run on the watchdog's thread while the
    // test reads the records, hence the lock in each.
    MainThreadWatchdog::Hooks hooks()
    {
        MainThreadWatchdog::Hooks hooks;
        // Late answers are delivered before the new ping is handled. For "laaaa" the first ping is
        // stored, an alert comes up, and the second ping first runs the stored answer and then its
        // own. The work runs with the mutex held, so it must not call back into a hook, which
        // would deadlock.
        hooks.post = [this](std::function<void()> work) {
            std::unique_lock lock(m_mutex);
            for (auto& late : m_late)
                late();
            m_late.clear();
            // Read before the count goes up, so the first ping takes the first letter. With 'd'
            // neither branch below applies and the work is dropped unanswered.
            const char step = m_posted < m_pings.size() ? m_pings[m_posted] : 'a';
            ++m_posted;
            if (step == 'a')
                work();
            else if (step == 'l')
                m_late.push_back(std::move(work));
            m_changed.notify_all();
        };
        hooks.alert = [this] {
            std::unique_lock lock(m_mutex);
            Answer answer = Answer::Wait;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
            // m_posted already includes the unanswered ping, so the recorded positions start at 1.
            m_alerts.push_back({m_posted, answer});
            m_changed.notify_all();
            return answer;
        };
        hooks.openMail = [this](const QString& url) {
            const std::lock_guard lock(m_mutex);
            m_mails.push_back(url);
        };
        // Only notes the status and returns, so the test process goes on where the application
        // would end.
        hooks.exitProcess = [this](int status) {
            const std::lock_guard lock(m_mutex);
            m_exits.push_back(status);
        };
        return hooks;
    }

    // Waits until `count` pings have been posted; false after a long bound.
    bool waitForPings(size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before waiting too, so pings posted before this call still
        // count.
        return m_changed.wait_for(lock, 20s, [&] { return m_posted >= count; });
    }

    struct Alert
    {
        size_t atPing;
        Answer answer;
    };
    std::vector<Alert> alerts()
    {
        // Returns a copy made under the lock, which the caller can walk through while the watchdog
        // goes on.
        const std::lock_guard lock(m_mutex);
        return m_alerts;
    }

private:
    // Guards all the members below.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_pings;
    std::deque<Answer> m_answers;
    size_t m_posted = 0;
    std::vector<std::function<void()>> m_late;
    std::vector<Alert> m_alerts;
    std::vector<QString> m_mails;
    std::vector<int> m_exits;
};

// The third value is the delay between sending a report and the exit, as the SendReport test
// measures with 300ms.
const MainThreadWatchdog::Intervals shortIntervals{1ms, 40ms, 10ms};

} // namespace

TEST(MainThreadWatchdog, AlertsOnlyForUnansweredPingsAndWatchesOn)
{
    struct Case
    {
        const char* name;
        std::string pings;
        std::vector<Answer> answers;
        std::vector<size_t> alertsAtPing;
    };
    // The last column lists the pings, counted from 1, that bring up an alert. In "dad" the first
    // and third stay unanswered, giving {1, 3}: a dismissed alert does not silence the next one.
    const Case cases[] = {
        {"answered in time", "aaaaaa", {}, {}},
        {"late answer, then answered", "laaaa", {Answer::Wait}, {1}},
        {"blocked, Wait each time", "ddda", {Answer::Wait, Answer::Wait, Answer::Wait}, {1, 2, 3}},
        {"dismissed", "dad", {Answer::Dismissed, Answer::Dismissed}, {1, 3}},
        {"no alert could be shown", "dd", {Answer::NotShown, Answer::NotShown}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMainThread main(c.pings, c.answers);
        {
            // The inner scope ends the watchdog before the alerts are read. Waiting for three
            // pings beyond the script makes sure that every scripted ping has been dealt with and
            // that the watching continues.
            MainThreadWatchdog watchdog(main.hooks(), shortIntervals);
            watchdog.start();
            // Pings go on after every alert answered this way.
            ASSERT_TRUE(main.waitForPings(c.pings.size() + 3));
        }
        std::vector<size_t> alertsAt;
        for (const auto& alert : main.alerts())
            alertsAt.push_back(alert.atPing);
        EXPECT_EQ(alertsAt, c.alertsAtPing);
    }
}

// The alert as the application shows it: a program of its own, run again
// for every ping left unanswered after the user chose Wait, and not once
// the main thread answers again.
TEST(MainThreadWatchdog, AfterWaitEachUnansweredPingRunsTheAlertProgramAgain)
{
    QTemporaryDir dir;
    const std::string shown = dir.filePath(QStringLiteral("shown")).toStdString();
    const QString program = dir.filePath(QStringLiteral("alert"));
    {
        std::ofstream script(program.toStdString());
        // Each run adds one line to the file, so the lines count the runs. Exit status 0 stands
        // for Wait.
        script << "#!/bin/sh\necho shown >> '" << shown << "'\nexit 0\n";
    }
    // Sets the execute permission. The scope above has closed the stream by now, which writes out
    // the text; Linux can also refuse to run a file that is still open for writing.
    std::filesystem::permissions(program.toStdString(), std::filesystem::perms::owner_all);

    ScriptedMainThread main("ddda", {});
    MainThreadWatchdog::Hooks hooks = main.hooks();
    // Replaces the scripted alert, so the empty answer list plays no part and main.alerts() stays
    // empty.
    hooks.alert = [program] { return MainThreadWatchdog::runAlertProgram(program); };
    {
        MainThreadWatchdog watchdog(hooks, shortIntervals);
        watchdog.start();
        // Eight pings are the four of the script and four answered ones after it, enough to show a
        // wrong extra run.
        ASSERT_TRUE(main.waitForPings(8));
    }
    std::ifstream log(shown);
    int runs = 0;
    for (std::string line; std::getline(log, line);)
        runs += line == "shown";
    // One run for each 'd' in "ddda", and none for the answered pings.
    EXPECT_EQ(runs, 3);
}

TEST(MainThreadWatchdog, StartTwiceMakesOneThread)
{
    // With an empty script each ping is answered at once.
    ScriptedMainThread main("", {});
    MainThreadWatchdog watchdog(main.hooks(), shortIntervals);
    EXPECT_FALSE(watchdog.isRunning());
    watchdog.start();
    watchdog.start();
    EXPECT_TRUE(watchdog.isRunning());
    // Also gives the thread time to start and take its name before the names are read.
    ASSERT_TRUE(main.waitForPings(6));
    // A second loop would post twice per interval; the script answers all,
    // so the count of threads shows in /proc.
    int watchdogThreads = 0;
    // Each thread of the process has an entry here, with its name in "comm". Linux cuts such names
    // at 15 characters; "tarno-watchdog" has 14 and fits.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        watchdogThreads += name == "tarno-watchdog";
    }
    EXPECT_EQ(watchdogThreads, 1);
}

// The real ends of the process, in a child process each.
TEST(MainThreadWatchdogDeathTest, SendReportMailsOnceThenExitsOneAfterTheDelay)
{
    // In this style the child runs the test binary anew instead of going on from a fork, which
    // suits code that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto before = std::chrono::steady_clock::now();
    // The post hook drops its work, so the first ping already goes unanswered. No exitProcess hook
    // is set, so the process really ends. The long sleep keeps the child alive for that; if it
    // ever ran out, the statement would finish without an exit and the test would fail.
    EXPECT_EXIT(
        {
            MainThreadWatchdog::Hooks hooks;
            hooks.post = [](std::function<void()>) {};
            hooks.alert = [] { return Answer::SendReport; };
            hooks.openMail = [](const QString& url) {
                // GoogleTest matches against the child's stderr, so the link is printed there; 60
                // characters are enough for the beginning that is compared.
                fprintf(stderr, "mail:%s\n", qPrintable(url.left(60)));
            };
            MainThreadWatchdog watchdog(hooks, {1ms, 20ms, 300ms});
            watchdog.start();
            std::this_thread::sleep_for(20s);
        },
        ::testing::ExitedWithCode(1),
        ::testing::HasSubstr("mail:mailto:support@tarno.example.com?subject=Tarno"));
    // Measured in the parent and therefore including the start of the child, so only a lower bound
    // can be checked.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
}

TEST(MainThreadWatchdogDeathTest, ForceQuitExitsOneWithoutMail)
{
    // As above, but the mail hook prints a word that must be missing from the child's output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MainThreadWatchdog::Hooks hooks;
            hooks.post = [](std::function<void()>) {};
            hooks.alert = [] { return Answer::ForceQuit; };
            hooks.openMail = [](const QString&) { fprintf(stderr, "mail\n"); };
            MainThreadWatchdog watchdog(hooks, {1ms, 20ms, 10s});
            watchdog.start();
            std::this_thread::sleep_for(20s);
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("mail")));
}

TEST(MainThreadWatchdog, AlertProgramAnswersByExitCode)
{
    struct Case
    {
        const char* program;
        Answer answer;
    };
    // Status 0 means Wait and 1 means SendReport; a program that cannot be started gives NotShown,
    // which keeps it apart from any answer of the user.
    const Case cases[] = {
        {"/bin/true", Answer::Wait},
        {"/bin/false", Answer::SendReport},
        {"/nonexistent/tarno-hang-alert", Answer::NotShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(MainThreadWatchdog::runAlertProgram(QString::fromLatin1(c.program)), c.answer);
    }
}

// An alert still up when the main thread answers again goes away: its quit
// buttons must never end a process that works again.
TEST(MainThreadWatchdog, TheAlertIsTakenDownWhenTheMainThreadRecovers)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("alert"));
    {
        // Answers "Force Quit" if it is left up.
        std::ofstream script(program.toStdString());
        script << "#!/bin/sh\nsleep 20\nexit 2\n";
    }
    std::filesystem::permissions(program.toStdString(), std::filesystem::perms::owner_all);
    std::atomic<int> asked{0};
    // Says no on the first two calls and yes on the third, so the alert is already running when
    // the recovery is noticed.
    const auto recoveredOnTheThirdLook = [&asked] { return ++asked >= 3; };
    // Dismissed can only come from the recovery: left alone, the script would sleep for 20 seconds
    // and then exit with 2.
    EXPECT_EQ(MainThreadWatchdog::runAlertProgram(program, recoveredOnTheThirdLook), Answer::Dismissed);
    // Exactly three: after the yes, the callback is not asked again.
    EXPECT_EQ(asked.load(), 3);
    // An alert answered before any recovery keeps its answer.
    EXPECT_EQ(MainThreadWatchdog::runAlertProgram(QStringLiteral("/bin/false"), [] { return false; }),
              Answer::SendReport);
}

TEST(HangReport, ElevenLinesOfTheMomentOfTheHang)
{
    // The recorded types outlive a single test, so they are emptied here for "none" to be expected
    // below.
    ClipboardTypes::clear();
    QString report;
    {
        // The activity lasts as long as this object, so the report has to be built inside the
        // scope; the last check of the test sees "idle" once it has ended.
        const ActivityScope opening(QStringLiteral("open-docx"));
        report = buildDiagnostic();
    }
    const QStringList lines = report.split(u'\n');
    // Stops the test on a wrong count, since the indexing below needs all eleven lines.
    ASSERT_EQ(lines.size(), 11) << qPrintable(report);
    EXPECT_FALSE(report.endsWith(u'\n'));
    EXPECT_EQ(lines[0], QStringLiteral("Tarno Hang Report"));
    // One dash for each of the 17 characters of the title.
    EXPECT_EQ(lines[1], QString(17, u'-'));
    // The test build sets no version.
    EXPECT_EQ(lines[2], QStringLiteral("App version: unknown (unknown)"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^OS: .+ \(Linux \S+\)$)")).match(lines[3]).hasMatch())
        << qPrintable(lines[3]);
    // The first digit must not be 0, so a failed reading that gives "0 GB" does not pass. The
    // uptime below may be 0, as the process can be less than a second old.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^System RAM: [1-9]\d* GB$)")).match(lines[4]).hasMatch());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^App memory: [1-9]\d* MB$)")).match(lines[5]).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Uptime: \d+s$)")).match(lines[6]).hasMatch());
    EXPECT_EQ(lines[7], QStringLiteral("Activity at hang: open-docx"));
    EXPECT_EQ(lines[8], QStringLiteral("Pasteboard types: none"));
    EXPECT_EQ(lines[9], QStringLiteral("Pasteboard items: 0"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Timestamp: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"))
                    .match(lines[10])
                    .hasMatch())
        << qPrintable(lines[10]);
    EXPECT_EQ(buildDiagnostic().split(u'\n')[7], QStringLiteral("Activity at hang: idle"));
}

TEST(HangReport, ClipboardTypesAfterACopy)
{
    ClipboardTypes::clear();
    ScriptedMainThread main("", {});
    MainThreadWatchdog watchdog(main.hooks(), shortIntervals);
    watchdog.start();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("words"));
    data->setHtml(QStringLiteral("<b>words</b>"));
    // The clipboard takes ownership of the data, so it is not deleted here. The watchdog is
    // already running, and processEvents() lets the change be noticed before the report is built.
    QGuiApplication::clipboard()->setMimeData(data);
    QCoreApplication::processEvents();
    const QStringList lines = buildDiagnostic().split(u'\n');
    // Two formats of the same copy are two types but a single item.
    EXPECT_EQ(lines[8], QStringLiteral("Pasteboard types: text/plain, text/html"));
    EXPECT_EQ(lines[9], QStringLiteral("Pasteboard items: 1"));

    // An empty offer still lists types: an empty list, no item.
    ClipboardTypes::record({});
    const QStringList empty = buildDiagnostic().split(u'\n');
    // Recording an empty list differs from clear(): the line ends after the colon and space
    // instead of saying "none".
    EXPECT_EQ(empty[8], QStringLiteral("Pasteboard types: "));
    EXPECT_EQ(empty[9], QStringLiteral("Pasteboard items: 0"));
    ClipboardTypes::clear();
}

TEST(HangReport, MailComponentEncoding)
{
    struct Case
    {
        QString text;
        QString encoded;
    };
    // Letters, digits and "-._~" stay as they are, and other characters become the percent codes
    // of their UTF-8 bytes, so "é" gives two. A space is "%20", not "+". Each kind of line break,
    // "\n", "\r\n" or "\r", becomes one "%0D%0A".
    const Case cases[] = {
        {QStringLiteral("a&cc=x@y"), QStringLiteral("a%26cc%3Dx%40y")},
        {QStringLiteral("+"), QStringLiteral("%2B")},
        {QStringLiteral("="), QStringLiteral("%3D")},
        {QStringLiteral("?"), QStringLiteral("%3F")},
        {QStringLiteral("é"), QStringLiteral("%C3%A9")},
        {QStringLiteral("a b"), QStringLiteral("a%20b")},
        {QStringLiteral("1\n2\r\n3\r4"), QStringLiteral("1%0D%0A2%0D%0A3%0D%0A4")},
        {QStringLiteral("Az09-._~"), QStringLiteral("Az09-._~")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeMailComponent(c.text), c.encoded) << qPrintable(c.text);
}

TEST(HangReport, MailUrlCarriesTheReportAndNoExtraHeaders)
{
    // A type name that would start a "cc" field if it went into the link unencoded.
    ClipboardTypes::record({QStringLiteral("x&cc=a@b")});
    const QString report = buildDiagnostic();
    // The report is already a finished string, so the shared record can be emptied before the link
    // is made.
    ClipboardTypes::clear();
    const QString url = diagnosticMailUrl(report);
    ASSERT_TRUE(url.startsWith(
        QStringLiteral("mailto:support@tarno.example.com?subject=Tarno%20Hang%20Report&body=")));
    const QString query = url.mid(url.indexOf(u'?') + 1);
    // Exactly two fields: the clipboard type adds no recipient.
    const QStringList fields = query.split(u'&');
    // An unencoded "&" from the type name would make a third field here.
    ASSERT_EQ(fields.size(), 2);
    // Skips the five characters of "body=" before decoding.
    const QString body = QUrl::fromPercentEncoding(fields[1].mid(5).toUtf8());
    // The link carries CRLF line breaks where the report has plain "\n", so the expected text is
    // converted before comparing.
    EXPECT_EQ(body, QString(report).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}
