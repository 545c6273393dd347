// The inspector's number steppers from the keyboard, in a real window.

#include "InspectorTestSupport.h"
#include "Window/InspectorBlocks.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::InspectorWindow;
using test::WindowHost;

// Up and Down in the "Start at" field step the number, from a number being
// typed when there is one, as the arrows beside it do.
TEST(InspectorStepperKeys, UpAndDownInStartAtStepTheNumber)
{
    InspectorWindow window;
    HeaderFooterSectionBody& zones = window.headerFooter();
    zones.header()->click();
    WindowHost::turns();
    InspectorNumberField* field = zones.startAt();
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    WindowHost::turns();
    EXPECT_EQ(window.state().pageNumberStartAt(), 3);
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    QTest::keyClick(field, Qt::Key_Down);
    WindowHost::turns();
    EXPECT_EQ(window.state().pageNumberStartAt(), 2);

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("7"));
    QTest::keyClick(field, Qt::Key_Up);
    WindowHost::turns();
    EXPECT_EQ(window.state().pageNumberStartAt(), 8);
    EXPECT_EQ(field->text(), QStringLiteral("8"));
    // The range holds as for the arrows.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("999"));
    QTest::keyClick(field, Qt::Key_Up);
    WindowHost::turns();
    EXPECT_EQ(window.state().pageNumberStartAt(), 999);
    EXPECT_TRUE(field->hasFocus());
}

} // namespace
} // namespace tarno
