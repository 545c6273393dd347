#include "QtTestEnvironment.h"

#include <QApplication>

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
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The binary's own name keeps each binary's settings apart.
        static int argc = 1;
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

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::optional<QStringList> caught;
QtMessageHandler previousHandler = nullptr;

void catchWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform's notices about window features it lacks (raise,
    // keyboard grabs) say nothing about the widgets.
    if (caught && type != QtDebugMsg && type != QtInfoMsg &&
        !message.startsWith(QLatin1String("This plugin does not support")))
        caught->append(message);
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
    return *caught;
}

} // namespace tarno::test
