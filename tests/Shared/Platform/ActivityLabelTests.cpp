/*
 * Checks a process-wide label from two sides: a scope object that sets it and puts it back to
 * idle, and a reader loop that polls it while a second thread keeps changing it. Both tests share
 * the one static label, so each has to leave it at idle for whichever runs next.
 */
#include "Platform/ActivityLabel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace tarno {
namespace {

TEST(ActivityLabel, ScopeResetsToIdleOnEveryExit)
{
    EXPECT_EQ(ActivityLabel::current(), QStringLiteral("idle"));
    {
        ActivityScope scope(QStringLiteral("open-docx"));
        EXPECT_EQ(ActivityLabel::current(), QStringLiteral("open-docx"));
    }
    EXPECT_EQ(ActivityLabel::current(), QStringLiteral("idle"));
    EXPECT_THROW(
        {
            ActivityScope scope(QStringLiteral("save-rtf"));
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_EQ(ActivityLabel::current(), QStringLiteral("idle"));
}

TEST(ActivityLabel, ReadWhileAnotherThreadWrites)
{
    std::atomic<bool> done = false;
    std::thread writer([&] {
        // Built at run time like the readers' and writers' own labels, so
        // each one is a fresh heap string rather than static literal data.
        const QString extensions[] = {QStringLiteral("docx"), QStringLiteral("markdown")};
        // Even rounds write "save-docx" and odd ones "open-markdown", so a mixture such as
        // "open-docx" can only come from a torn read.
        for (int i = 0; i < 20000; ++i)
            ActivityLabel::set((i % 2 ? QStringLiteral("open-") : QStringLiteral("save-")) +
                               extensions[i % 2]);
        done = true;
    });
    while (!done) {
        const QString label = ActivityLabel::current();
        // "idle" is accepted because the reader may look before the writer's first round.
        ASSERT_TRUE(label == "open-markdown" || label == "save-docx" || label == "idle")
            << label.toStdString();
    }
    writer.join();
    ActivityLabel::set(QStringLiteral("idle"));
}

} // namespace
} // namespace tarno
