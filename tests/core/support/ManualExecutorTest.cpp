/*
 * Checks the executor that tests drive by hand. Main, background and delayed tasks wait until the
 * test runs them, and each task appends to a log whose final text proves the order. With a
 * FakeClock attached, advancing also moves the time that tasks see.
 */
#include "core/support/ManualExecutor.h"
#include "core/support/Clock.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandle;

TEST(ManualExecutor, NothingRunsUntilAskedAndMainRunsInPostOrder) {
    ManualExecutor ex;
    std::string log;
    ex.postMain([&] { log += "a"; });
    ex.postMain([&] {
        log += "b";
        ex.postMain([&] { log += "d"; });
    });
    ex.postMain([&] { log += "c"; });
    EXPECT_EQ(log, "");
    // The count includes the task posted during the run: it queues behind c, giving four.
    EXPECT_EQ(ex.runMain(), 4u);
    EXPECT_EQ(log, "abcd");
}

TEST(ManualExecutor, BackgroundHandsResultBackToMainThroughDrain) {
    ManualExecutor ex;
    std::string log;
    ex.runInBackground(TaskPriority::utility, [&] {
        log += "work;";
        ex.postMain([&] { log += "result;"; });
    });
    // Running the main queue leaves background work waiting; drain runs both the work and the
    // result it posts.
    ex.runMain();
    EXPECT_EQ(log, "");
    ex.drain();
    EXPECT_EQ(log, "work;result;");
}

TEST(ManualExecutor, DelayedTasksRunInDueOrderAndMoveTheClock) {
    FakeClock clock;
    ManualExecutor ex(&clock);
    const double start = clock.monotonicSeconds();
    std::string log;
    ex.postMainAfter(0.5, [&] { log += "late;"; });
    ex.postMainAfter(0.2, [&] {
        // Logs tenths of a second, so early@2 shows the clock standing at the task's due time, not
        // at the end of the advance.
        log += "early@" +
               std::to_string(static_cast<int>((clock.monotonicSeconds() - start) * 10)) + ";";
    });
    ex.advance(0.1);
    EXPECT_EQ(log, "");
    ex.advance(0.4);
    EXPECT_EQ(log, "early@2;late;");
    EXPECT_DOUBLE_EQ(clock.monotonicSeconds() - start, 0.5);
    EXPECT_EQ(ex.pendingDelayed(), 0u);
}

// A timer falls due while a worker has not got to its work yet: the timer and what it posts run,
// the work stays queued until the test lets it run.
TEST(ManualExecutor, AdvancingTheMainQueueAloneLeavesBackgroundWorkQueued) {
    ManualExecutor ex;
    std::string log;
    ex.runInBackground(TaskPriority::utility, [&] { log += "work;"; });
    ex.postMainAfter(0.2, [&] {
        log += "timer;";
        ex.postMain([&] { log += "posted;"; });
    });
    ex.advanceMain(0.2);
    EXPECT_EQ(log, "timer;posted;");
    EXPECT_EQ(ex.pendingBackground(), 1u);
    // Advancing by zero still runs queued background work, which advanceMain left alone.
    ex.advance(0);
    EXPECT_EQ(log, "timer;posted;work;");
}
