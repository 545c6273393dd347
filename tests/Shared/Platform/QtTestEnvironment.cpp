// One QGuiApplication for the whole test binary (gtest_main owns main()).
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // QGuiApplication keeps references to argc and argv, so both are static and outlive it.
        static int argc = 1;
        static char name[] = "PlatformTests";
        static char* argv[] = {name, nullptr};
        // A platform already named in the environment wins; the choice has to stand before the
        // application is constructed, since construction reads it.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
