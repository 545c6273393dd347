/*
 * Checks the alert shown while the application hangs, first as a dialog and then as a program of
 * its own. The dialog is driven in-process, one fresh instance for each way of answering it. The
 * program is checked for being where the tests expect it, then started through the watchdog in a
 * forked child that plays the application. That child is killed, and the alert, found by its
 * parent's number in /proc, has to end as well. The process helpers in the middle serve that last
 * test.
 */
#include "Shell/HangAlert/HangAlertDialog.h"
#include "Shell/MainThreadWatchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace tarno;

TEST(HangAlert, ButtonsInOrderAndEachAnswer)
{
    struct Case
    {
        const char* name;
        std::function<void(HangAlertDialog&)> act;
        HangAlertDialog::Answer answer;
    };
    const Case cases[] = {
        {"Wait", [](HangAlertDialog& d) { d.waitButton()->click(); }, HangAlertDialog::Wait},
        {"Send", [](HangAlertDialog& d) { d.sendButton()->click(); }, HangAlertDialog::SendReport},
        {"Force", [](HangAlertDialog& d) { d.forceQuitButton()->click(); }, HangAlertDialog::ForceQuit},
        {"Return", [](HangAlertDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, HangAlertDialog::Wait},
        {"Escape", [](HangAlertDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
         HangAlertDialog::Dismissed},
        {"closed", [](HangAlertDialog& d) { d.close(); }, HangAlertDialog::Dismissed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HangAlertDialog dialog;
        EXPECT_EQ(dialog.text(), QStringLiteral("Tarno is not responding"));
        EXPECT_EQ(dialog.icon(), QMessageBox::Warning);
        QStringList order;
        for (QAbstractButton* button : dialog.buttons())
            order.push_back(button->text());
        // Qt takes a single ampersand in a button's text as a shortcut marker, so "&&" is what
        // puts one "&" on the screen.
        EXPECT_EQ(order, QStringList({QStringLiteral("Wait"), QStringLiteral("Send Report && Quit"),
                                      QStringLiteral("Force Quit")}));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        c.act(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.answer(), c.answer);
    }
}

TEST(HangAlert, ProgramIsBuiltBesideTheApplication)
{
    // The watchdog looks for it beside its own executable.
    EXPECT_TRUE(QFileInfo(QStringLiteral(TARNO_APP_DIR "/tarno-hang-alert")).isExecutable());
}

namespace {

const QString alertProgram = QStringLiteral(TARNO_APP_DIR "/tarno-hang-alert");

struct ProcessState
{
    char state = 0;
    qint64 parent = 0;
    QString name;
};

// From /proc/PID/stat; nothing once the process is gone.
std::optional<ProcessState> processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name stands in parentheses and may itself hold spaces or parentheses, so the last ")"
    // ends it. In "42 (a) b) S 7" open is 3 and close is 8: the name is "a) b", and what follows
    // splits into state "S" and parent "7".
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (open < 0 || close < open || rest.size() < 2)
        return std::nullopt;
    return ProcessState{rest[0].at(0), rest[1].toLongLong(),
                        QString::fromUtf8(line.mid(open + 1, close - open - 1))};
}

// The alert program started by `parent`, once it runs as itself.
qint64 alertStartedBy(qint64 parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        // A process may end between the listing and this read, which gives nothing and is passed
        // over. The program's name has 16 letters, so the kernel reports "tarno-hang-aler", hence
        // the prefix comparison.
        const auto state = processState(pid);
        // The kernel keeps the first 15 bytes of a program's name.
        if (state && state->parent == parent && QStringLiteral("tarno-hang-alert").startsWith(state->name))
            return pid;
    }
    return 0;
}

} // namespace

// A killed Tarno takes its alert along: no "Force Quit" for a program that
// is already gone.
TEST(HangAlert, EndsWithTheProcessThatShowedIt)
{
    // The child stands for a Tarno whose watchdog shows the alert.
    const pid_t tarno = fork();
    ASSERT_GE(tarno, 0);
    if (tarno == 0) {
        MainThreadWatchdog::runAlertProgram(alertProgram);
        // Leaves at once, without returning into the test runner, which would otherwise go on in
        // two processes.
        _exit(0);
    }
    qint64 alert = 0;
    const bool started = QTest::qWaitFor([&] { return (alert = alertStartedBy(tarno)) != 0; }, 20000);
    // The child is killed and reaped before the assertion, so a failed start leaves no child
    // behind. SIGKILL cannot be caught, so the child has no chance to close the alert itself.
    kill(tarno, SIGKILL);
    waitpid(tarno, nullptr, 0);
    ASSERT_TRUE(started);

    const auto ended = [alert] {
        const auto state = processState(alert);
        // A zombie has ended too; it only waits for its new parent to collect it.
        return !state || state->state == 'Z';
    };
    const bool alertEnded = QTest::qWaitFor(ended, 10000);
    // An alert that outlived its parent is removed here, before the failure is reported.
    if (!alertEnded)
        kill(pid_t(alert), SIGKILL);
    EXPECT_TRUE(alertEnded);
}
