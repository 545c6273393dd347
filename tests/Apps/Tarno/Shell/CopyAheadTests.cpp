// A document's recovery copy falls due a pause after its last edit; while
// the edits go on, once the longest wait has passed, at the next breath
// between two of them, or soon after when none comes; and one that falls
// due while a copy is written is taken once that one is done.

#include "Shell/CopyAhead.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using tarno::CopyAhead;

namespace {

constexpr CopyAhead::Delays delays{300ms, 600ms, 100ms, 300ms};

// Timers may fire this much early, as Qt's coarse timers do.
constexpr double early = 0.95;

struct Edits
{
    // When each copy fell due, in milliseconds from the first edit.
    std::vector<qint64> due;
    qint64 lastEdit = 0;
};

// Edits every `everyMs` for `forMs`, with one gap of `gapMs` at `gapAtMs`
// (none when 0), then waits a second.
Edits edits(int everyMs, int forMs, int gapAtMs = 0, int gapMs = 0)
{
    Edits made;
    QElapsedTimer clock;
    CopyAhead copyAhead([&] { made.due.push_back(clock.elapsed()); }, delays);
    clock.start();
    bool gapTaken = false;
    while (clock.elapsed() < forMs) {
        made.lastEdit = clock.elapsed();
        copyAhead.edited();
        QTest::qWait(everyMs);
        if (gapMs > 0 && !gapTaken && clock.elapsed() >= gapAtMs) {
            gapTaken = true;
            QTest::qWait(gapMs);
        }
    }
    QTest::qWait(1000);
    return made;
}

} // namespace

TEST(CopyAhead, FallsDueAPauseAfterTheLastEdit)
{
    const Edits made = edits(20, 200);
    ASSERT_EQ(made.due.size(), 1u);
    EXPECT_GE(made.due.front() - made.lastEdit, early * double(delays.pause.count()));
}

TEST(CopyAhead, WhileTheEditsGoOnFallsDueAtABreathOnceTheLongestWaitHasPassed)
{
    // A breath after the longest wait: the copy is taken in it.
    Edits made = edits(20, 2000, 800, 250);
    ASSERT_FALSE(made.due.empty());
    EXPECT_GE(made.due.front(), 800);
    EXPECT_LT(made.due.front(), 800 + 250);
    // No breath at all: the copy is taken between two edits, soon after.
    made = edits(20, 2000);
    ASSERT_FALSE(made.due.empty());
    EXPECT_GE(made.due.front(), early * double(delays.longest.count()));
    EXPECT_LT(made.due.front(), 2000);
}

TEST(CopyAhead, ACopyDueWhileOneIsWrittenIsTakenOnceItIsDone)
{
    int due = 0;
    CopyAhead copyAhead([&] { ++due; }, delays);
    copyAhead.started();
    copyAhead.edited();
    QTest::qWait(int(2 * delays.pause.count()));
    EXPECT_EQ(due, 0);
    copyAhead.finished();
    EXPECT_EQ(due, 1);
}
