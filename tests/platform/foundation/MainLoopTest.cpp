/*
 * Exercises the main loop's timers, delayed work and cross-thread posting, mostly on a virtual
 * clock. advance() moves that clock and runs what falls due on the way, so those tests take no
 * real waiting. pumpUntil() and run() instead process work while other threads are active, and
 * runPending() runs a single round. The loop is one shared object, so the fixture resets it before
 * and after each test, and times are measured from the start of the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "support/LogCapture.h"

namespace {

using fnd::Clock;
using fnd::MainLoop;

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override {
        loop().reset();
        start_ = Clock::now();
    }
    // Callbacks still queued here refer to locals of the finished test body, so they must be
    // dropped before another test drives the loop.
    void TearDown() override { loop().reset(); }

    static MainLoop& loop() { return MainLoop::main(); }
    // Seconds since the test began on the virtual clock.
    double elapsed() const { return Clock::now() - start_; }

    double start_ = 0.0;
};

TEST_F(MainLoopTest, RepeatingTimerFiresAtEachDueTimeUntilInvalidated) {
    std::vector<double> firedAt;
    auto timer = loop().scheduleRepeating(0.25, [&] { firedAt.push_back(elapsed()); });

    loop().advance(1.1);
    // The next firing would be due at 1.25, past the 1.1 the clock was moved.
    EXPECT_EQ(firedAt, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_NEAR(elapsed(), 1.1, 1e-6);

    timer->invalidate();
    loop().advance(5.0);
    EXPECT_EQ(firedAt.size(), 4u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(MainLoopTest, LoopKeepsATimerAliveWithoutItsOwner) {
    int fired = 0;
    // Only a weak pointer is kept, so the loop's own reference is what keeps the timer alive.
    std::weak_ptr<fnd::Timer> weak = loop().scheduleRepeating(1.0, [&] { ++fired; });

    loop().advance(3.0);
    EXPECT_EQ(fired, 3);
    ASSERT_FALSE(weak.expired());

    weak.lock()->invalidate();
    // Invalidating releases the loop's reference at once, without waiting for another advance.
    EXPECT_TRUE(weak.expired());
}

TEST_F(MainLoopTest, TimerInvalidatedInsideItsCallbackStops) {
    int fired = 0;
    // Declared before it is assigned so that the callback can capture it by reference and find the
    // finished timer when it runs.
    std::shared_ptr<fnd::Timer> timer;
    timer = loop().scheduleRepeating(1.0, [&] {
        if (++fired == 3) {
            timer->invalidate();
        }
    });

    loop().advance(10.0);
    EXPECT_EQ(fired, 3);
}

TEST_F(MainLoopTest, OneShotTimerFiresOnceAndCanBeCancelled) {
    int fired = 0;
    int cancelledFired = 0;
    auto once = loop().scheduleOnce(2.0, [&] { ++fired; });
    auto cancelled = loop().scheduleOnce(2.0, [&] { ++cancelledFired; });
    cancelled->invalidate();

    loop().advance(1.9);
    EXPECT_EQ(fired, 0);
    loop().advance(10.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelledFired, 0);
    EXPECT_FALSE(once->isValid());
}

TEST_F(MainLoopTest, TimerInvalidatedOnAnotherThreadDoesNotFire) {
    int fired = 0;
    auto timer = loop().scheduleRepeating(1.0, [&] { ++fired; });
    // Joining guarantees that the invalidation has completed before the clock moves.
    std::thread([timer] { timer->invalidate(); }).join();

    loop().advance(3.0);
    EXPECT_EQ(fired, 0);
}

TEST_F(MainLoopTest, LateCallbackSkipsMissedFiringsInsteadOfPilingUp) {
    std::vector<double> firedAt;
    auto timer = loop().scheduleRepeating(1.0, [&] {
        firedAt.push_back(elapsed());
        if (firedAt.size() == 1) {
            // The first firing at 1.0 pushes the clock to 3.5, so the times 2.0 and 3.0 have
            // passed. They are skipped, and the next firing keeps to the original grid at 4.0
            // rather than coming one period after the late return.
            Clock::advanceVirtualTime(2.5); // a callback that takes long
        }
    });

    loop().advance(4.5);
    EXPECT_EQ(firedAt, (std::vector<double>{1.0, 4.0}));
}

TEST_F(MainLoopTest, DelayedWorkRunsInTimeOrderAndEqualTimesInPostingOrder) {
    std::vector<std::string> order;
    std::vector<double> times;
    // Builds a task that notes its name and the time at which it ran. The name is copied into the
    // task, since the parameter is gone by the time the loop calls it.
    auto record = [&](std::string name) {
        return [&, name] {
            order.push_back(name);
            times.push_back(elapsed());
        };
    };
    loop().postAfter(2.0, record("late"));
    loop().postAfter(1.0, record("first at 1"));
    loop().postAfter(1.0, record("second at 1"));
    // Posted last but due at once, so it runs first, at time 0.0.
    loop().post(record("now"));

    loop().advance(3.0);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "first at 1", "second at 1", "late"}));
    EXPECT_EQ(times, (std::vector<double>{0.0, 1.0, 1.0, 2.0}));
}

TEST_F(MainLoopTest, WorkScheduledDuringAdvanceRunsWhenItFallsDueWithinIt) {
    std::vector<std::pair<std::string, double>> ran;
    loop().postAfter(1.0, [&] {
        ran.emplace_back("outer", elapsed());
        loop().post([&] { ran.emplace_back("posted", elapsed()); });
        loop().postAfter(0.5, [&] { ran.emplace_back("inner", elapsed()); });
        // Due at 1.0 + 5.0 = 6.0, beyond the first advance, which ends at 3.0. The second advance
        // ends exactly at 6.0, and work due at the end point still runs.
        loop().postAfter(5.0, [&] { ran.emplace_back("beyond", elapsed()); });
    });

    loop().advance(3.0);
    using Ran = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(ran, (Ran{{"outer", 1.0}, {"posted", 1.0}, {"inner", 1.5}}));

    loop().advance(3.0);
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran.back(), (std::pair<std::string, double>{"beyond", 6.0}));
}

TEST_F(MainLoopTest, RunPendingLeavesWorkPostedByItsTasksForTheNextRound) {
    int runs = 0;
    // The task captures itself by reference in order to post itself again. One copy is still
    // queued when the test ends, and the reset in TearDown drops it without running it.
    std::function<void()> again = [&] {
        ++runs;
        loop().post(again);
    };
    loop().post(again);

    EXPECT_EQ(loop().runPending(), 1);
    EXPECT_EQ(loop().runPending(), 1);
    EXPECT_EQ(runs, 2);
}

TEST_F(MainLoopTest, ThrowingTaskIsReportedAndTheLoopCarriesOn) {
    velmora::test::LogCapture logCapture;
    bool laterRan = false;
    loop().post([] { throw std::runtime_error("boom"); });
    loop().post([&] { laterRan = true; });
    // Throws at 1.0 and again at 2.0: an exception is logged but does not invalidate the timer,
    // hence the two "tick" lines expected below.
    auto timer = loop().scheduleRepeating(1.0, [] { throw std::logic_error("tick"); });

    loop().advance(2.0);
    EXPECT_TRUE(laterRan);
    EXPECT_TRUE(timer->isValid());

    const auto lines = logCapture.lines();
    auto mentions = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(mentions("boom"), 1);
    EXPECT_EQ(mentions("tick"), 2);
}

TEST_F(MainLoopTest, PumpUntilRunsWorkPostedByAnotherThreadInOrder) {
    std::vector<int> received;
    std::thread sender([&received] {
        for (int i = 0; i < 200; ++i) {
            // The vector needs no lock, because the sender only posts and the tasks that append to
            // it run on the main thread, as does the condition that reads its size.
            MainLoop::main().post([&received, i] { received.push_back(i); });
        }
    });
    const bool done = loop().pumpUntil([&] { return received.size() == 200; });
    // Joined before the assertion, because a failed ASSERT returns from the test and destroying a
    // joinable thread would terminate the process.
    sender.join();

    ASSERT_TRUE(done);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(received[i], i);
    }
}

TEST_F(MainLoopTest, PumpUntilSeesStateChangedWithoutAPostAndGivesUpAtItsLimit) {
    std::atomic<bool> flag{false};
    // Nothing is posted here, so pumpUntil has to check its condition again without being woken by
    // work.
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(loop().pumpUntil([&] { return flag.load(); }));
    setter.join();

    const double before = Clock::now();
    // The limit of 0.05 cannot be measured on the virtual clock, which the next check shows
    // standing still.
    EXPECT_FALSE(loop().pumpUntil([] { return false; }, 0.05));
    EXPECT_EQ(Clock::now(), before) << "pumping must not move the virtual clock";
}

TEST_F(MainLoopTest, PerformOnMainAndWaitRunsOnTheMainThreadBeforeReturning) {
    std::atomic<bool> workerDone{false};
    bool ranOnMain = false;
    int value = 0;
    std::thread worker([&] {
        MainLoop::main().performOnMainAndWait([&] {
            ranOnMain = MainLoop::main().isMainThread();
            value = 42;
        });
        // Only safe to read without a lock because the call waited.
        EXPECT_EQ(value, 42);
        workerDone = true;
    });
    // The worker blocks until the main thread runs its task, so the loop must be pumped before
    // joining; joining first would deadlock.
    EXPECT_TRUE(loop().pumpUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);

    bool ranInline = false;
    // Nothing pumps the loop here, so queueing the task and waiting for it would never return.
    loop().performOnMainAndWait([&] { ranInline = true; });
    EXPECT_TRUE(ranInline) << "on the main thread it runs at once";
}

TEST_F(MainLoopTest, WorkDueWithinAHorizonCountsEverythingButRepeatingTimers) {
    auto repeating = loop().scheduleRepeating(0.1, [] {});
    EXPECT_FALSE(loop().hasWorkDueWithin(10)) << "a repeating timer alone leaves the loop idle";

    auto once = loop().scheduleOnce(2, [] {});
    EXPECT_FALSE(loop().hasWorkDueWithin(1.5));
    // The horizon is inclusive: a timer due at 2 counts within 2 but not within 1.5.
    EXPECT_TRUE(loop().hasWorkDueWithin(2));
    once->invalidate();
    // A cancelled timer no longer counts, even though its due time lies within the horizon.
    EXPECT_FALSE(loop().hasWorkDueWithin(10));

    loop().postAfter(3, [] {});
    EXPECT_FALSE(loop().hasWorkDueWithin(2.5));
    EXPECT_TRUE(loop().hasWorkDueWithin(3.5));
    loop().advance(3);
    EXPECT_FALSE(loop().hasWorkDueWithin(10));

    loop().post([] {});
    EXPECT_TRUE(loop().hasWorkDueWithin(0)) << "posted work is due now";
    loop().runPending();
    EXPECT_FALSE(loop().hasWorkDueWithin(0));
    repeating->invalidate();
}

TEST_F(MainLoopTest, ResetDropsPostedWorkAndTimers) {
    int ran = 0;
    auto timer = loop().scheduleRepeating(1.0, [&] { ++ran; });
    loop().post([&] { ++ran; });
    loop().postAfter(1.0, [&] { ++ran; });

    loop().reset();
    loop().advance(5.0);
    EXPECT_EQ(ran, 0);
    // The reset also invalidates timers whose owner still holds them, so the owner can tell that
    // they are dead.
    EXPECT_FALSE(timer->isValid());
}

TEST_F(MainLoopTest, RunReturnsAfterQuitFromAnotherThread) {
    std::vector<int> ran;
    std::thread other([&ran] {
        for (int i = 0; i < 3; ++i) {
            MainLoop::main().post([&ran, i] { ran.push_back(i); });
        }
        // Quitting is itself posted, behind the three tasks, so they run first and run() returns
        // only after them.
        MainLoop::main().post([] { MainLoop::main().quit(); });
    });
    loop().run();
    other.join();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

} // namespace
