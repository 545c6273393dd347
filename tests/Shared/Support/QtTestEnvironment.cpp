/*
 * Gives a test binary its one QApplication, captures Qt warnings, and runs a test again under a
 * real X server. Registration happens during static initialisation; gtest then calls SetUp(),
 * which makes the application, fixes the light palette and runs the registered steps in order.
 * Warning capture uses file-level state because a Qt message handler is a plain function.
 * rerunOnX11() starts the same binary with a one-test filter and a marker variable, which onX11()
 * looks for in the child.
 */
#include "QtTestEnvironment.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace tarno::test {
namespace {

// Filled from other files' static initialisers, so it must exist before any
// of them runs.
std::vector<void (*)()>& applicationSetUps()
{
    // Built on the first call, so a registration finds a live vector whatever order the files are
    // initialised in.
    static std::vector<void (*)()> setUps;
    return setUps;
}

// gtest_main owns main(), so the application is made by a global environment
// registered at static-initialisation time.
class QtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Must come before the QApplication, whose constructor loads the platform plugin. A value
        // already set wins, so the "xcb" from rerunOnX11() holds in the child.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The binary's own name keeps each binary's settings apart.
        static int argc = 1;
        // QApplication keeps using argc and argv after its constructor, so both are static to
        // outlive it.
        static char* argv[] = {program_invocation_name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        QApplication::setPalette(lightPalette());
        for (const auto setUp : applicationSetUps())
            setUp();
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// gtest owns and deletes the environment; the variable is there to make the call run at static
// initialisation.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// There is one list and one saved handler, so two WarningCatchers must not be alive at the same
// time.
std::optional<QStringList> caught;
QtMessageHandler previousHandler = nullptr;

void catchWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform's notices about window features it lacks (raise,
    // keyboard grabs) say nothing about the widgets.
    if (caught && type != QtDebugMsg && type != QtInfoMsg &&
        !message.startsWith(QLatin1String("This plugin does not support")))
        caught->append(message);
    // Caught or not, the message still reaches the earlier handler, so it stays in the test's
    // output.
    if (previousHandler)
        previousHandler(type, context, message);
}

QPalette makePalette(QColor window, QColor text, QColor base, QColor button)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

} // namespace

bool addApplicationSetUp(void (*setUp)())
{
    // Only stores the pointer; a step added after SetUp() has gone through the list is not run.
    applicationSetUps().push_back(setUp);
    return true;
}

QPalette lightPalette()
{
    return makePalette(QColor(239, 239, 239), Qt::black, Qt::white, QColor(239, 239, 239));
}

QPalette darkPalette()
{
    return makePalette(QColor(40, 40, 40), Qt::white, QColor(25, 25, 25), QColor(55, 55, 55));
}

WarningCatcher::WarningCatcher()
{
    caught.emplace();
    previousHandler = qInstallMessageHandler(catchWarning);
}

WarningCatcher::~WarningCatcher()
{
    qInstallMessageHandler(previousHandler);
    caught.reset();
}

const QStringList& WarningCatcher::warnings() const
{
    // The reference is good only while the catcher lives, since its destructor resets the list.
    return *caught;
}

namespace {
const char* const onX11Variable = "TARNO_TEST_ON_X11";
} // namespace

bool onX11()
{
    return qEnvironmentVariableIsSet(onX11Variable);
}

void rerunOnX11(WindowManager manager)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    const auto* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));

    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(onX11Variable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Openbox is given a moment to take the display, so that the first window
    // the test shows is already managed.
    const QString script = manager == WindowManager::Openbox
                               ? QStringLiteral("openbox >/dev/null 2>&1 & sleep 1; exec \"$@\"")
                               : QStringLiteral("exec \"$@\"");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The second "sh" becomes the script's $0, which leaves "$@" as the binary and its filter.
    // With exec the binary replaces the shell, so its exit code is the one the script returns.
    child.start(QStringLiteral("xvfb-run"),
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1200x24"),
                 QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                 QCoreApplication::applicationFilePath(), filter});
    ASSERT_TRUE(child.waitForStarted()) << "xvfb-run did not start";
    child.waitForFinished(300'000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also exits with 0, so the exit code alone does not prove that the test ran
    // and passed; the summary line does.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace tarno::test
