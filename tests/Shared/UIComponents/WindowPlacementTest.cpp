/*
 * Checks window placement twice: first as pure arithmetic, with a made-up screen, title bar and
 * list of occupied corners, then with real widgets shown on the running platform. The arithmetic
 * cases compare exact frames, while the widget test reads the screen at run time and so checks
 * only containment and centring.
 */
#include "UIComponents/WindowPlacement.h"
#include "QtTestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Stays in the global namespace, where QRect lives, because GoogleTest finds it by
// argument-dependent lookup when a comparison fails.
void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace tarno {
namespace {

TEST(WindowPlacement, AFrameIsCentredAndWholeOnTheScreen)
{
    // A screen with a panel along its top, as a desktop has.
    const QRect available(0, 28, 1440, 872);
    // Frames in the table include these margins: a 504x503 window gives 506x528, centred at x =
    // (1440 - 506) / 2 = 467 and y = 28 + (872 - 528) / 2 = 200.
    const QMargins titleBar(1, 24, 1, 1);
    struct Case
    {
        const char* what;
        QSize size;
        QSize minimum;
        // Top-left corners of frames already open; each one hit moves the new frame by 24, the top
        // margin, both ways.
        QList<QPoint> taken;
        QRect frame;
    };
    const Case cases[] = {
        {"fits", {504, 503}, {0, 0}, {}, {467, 200, 506, 528}},
        {"too tall: made shorter", {1100, 900}, {800, 600}, {}, {169, 28, 1102, 872}},
        {"too small a screen for its minimum: top-left kept on it",
         {1100, 900},
         {1500, 900},
         {},
         {0, 28, 1502, 925}},
        {"over another window: a title bar's height down and right",
         {504, 503},
         {0, 0},
         {{467, 200}},
         {491, 224, 506, 528}},
        {"over two", {504, 503}, {0, 0}, {{467, 200}, {491, 224}}, {515, 248, 506, 528}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = WindowPlacement::frameIn(available, c.size, c.minimum, titleBar, c.taken);
        EXPECT_EQ(frame, c.frame);
    }
}

TEST(WindowPlacement, ANewWindowOpensCentredOnTheScreenOfTheWindowThatAsked)
{
    QWidget asker;
    asker.resize(300, 200);
    asker.move(0, 0);
    asker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&asker));
    const QRect available = WindowPlacement::screenFor(&asker)->availableGeometry();
    ASSERT_EQ(WindowPlacement::screenFor(&asker), asker.screen());

    QWidget window;
    window.resize(400, 300);
    WindowPlacement::place(&window, &asker);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(available.contains(frame));
    // QRect::center() rounds to whole pixels, so a centred frame may be one off.
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 1);

    // Larger than the screen: made to fit it.
    QWidget large;
    large.resize(available.size() + QSize(300, 300));
    WindowPlacement::place(&large, &asker);
    large.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    EXPECT_TRUE(available.contains(large.frameGeometry()));
}

} // namespace
} // namespace tarno
