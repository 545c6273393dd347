// One QApplication for the whole test binary (gtest_main owns main()).
#include "Document/DocumentFonts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, which must outlive it, hence the
        // statics.
        static int argc = 1;
        static char name[] = "DocumentTests";
        static char* argv[] = {name, nullptr};
        // A platform chosen from outside wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(argc, argv);
        tarno::installFontSubstitutions();
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registered during static initialisation, before gtest_main runs the tests; gtest owns and
// deletes the environment.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
