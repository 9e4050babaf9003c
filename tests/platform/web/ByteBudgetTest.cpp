#include "platform/web/ByteBudget.h"

#include <atomic>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace byte_budget_test {

using web::ByteBudget;

// Far beyond any wait these tests mean to see end.
ByteBudget::Clock::time_point later() {
    return ByteBudget::Clock::now() + std::chrono::seconds(20);
}

// A younger holder waits while its step does not fit and goes on when an
// older one gives back; the oldest goes past the capacity rather than wait,
// so that holders never wait on each other for ever.
TEST(ByteBudgetTest, AYoungerHolderWaitsForRoomWhileTheOldestAlwaysGoesOn) {
    ByteBudget budget(100);
    std::atomic<bool> olderGone{false};
    std::future<bool> youngerSteps;
    {
        ByteBudget::Share older(budget);
        ASSERT_TRUE(older.take(60, later()));
        std::promise<void> firstStep;
        youngerSteps = std::async(std::launch::async, [&] {
            ByteBudget::Share younger(budget);
            const bool fitted = younger.take(30, later());
            firstStep.set_value();
            return fitted && younger.take(30, later()) && olderGone;
        });
        firstStep.get_future().wait();
        EXPECT_EQ(youngerSteps.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
            << "120 of 100 bytes";

        ASSERT_TRUE(older.take(30, later())) << "the oldest goes past the capacity";
        EXPECT_EQ(budget.held(), 120u);
        olderGone = true;
    }
    EXPECT_TRUE(youngerSteps.get()) << "it went on only once the older one had given back";
    EXPECT_EQ(budget.held(), 0u);
}

// A wait ends with nothing taken at its deadline or when the holder gives up,
// and with the step taken once the holder has become the oldest.
TEST(ByteBudgetTest, AWaitEndsAtItsDeadlineOnGivingUpOrWhenTheHolderIsTheOldest) {
    ByteBudget budget(10);
    std::future<std::size_t> heldAfterStep;
    {
        ByteBudget::Share older(budget);
        ASSERT_TRUE(older.take(10, later()));
        {
            ByteBudget::Share waiting(budget);
            EXPECT_FALSE(waiting.take(1, ByteBudget::Clock::now() + std::chrono::milliseconds(50)));
            EXPECT_FALSE(waiting.take(1, later(), [] { return true; }));
            EXPECT_EQ(waiting.taken(), 0u);
        }
        std::promise<void> joined;
        heldAfterStep = std::async(std::launch::async, [&] {
            ByteBudget::Share last(budget);
            joined.set_value();
            return last.take(50, later()) ? budget.held() : 0;
        });
        joined.get_future().wait();
    }
    EXPECT_EQ(heldAfterStep.get(), 50u);
}

} // namespace byte_budget_test
