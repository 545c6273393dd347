#include "Shell/HangAlert/HangAlertDialog.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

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
