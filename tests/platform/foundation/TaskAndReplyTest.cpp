/*
 * Covers work that runs on a background queue with its reply on the main loop, and the scopes that
 * drop replies or cancel operations nobody wants any more. Replies run while the test pumps the
 * loop on its own thread, so they can write to plain locals without a lock. Where a reply must
 * come too late, a latch holds the work until the scope has moved on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ReplyScope.h"
#include "platform/foundation/TaskAndReply.h"
#include "support/LogCapture.h"

namespace {

using fnd::DispatchQueue;
using fnd::MainLoop;
using fnd::ReplyScope;

TEST(TaskAndReplyTest, TheReplyGetsTheResultOnTheMainThread) {
    ReplyScope scope;
    std::vector<std::string> replies;
    bool onMain = false;
    fnd::postTaskAndReply(
        DispatchQueue::global(), [] { return std::string("answer"); },
        [&](std::string result) {
            onMain = MainLoop::main().isMainThread();
            replies.push_back(std::move(result));
        },
        scope);
    bool voidReplied = false;
    // Work without a result is paired with a reply that takes no argument.
    fnd::postTaskAndReply(
        DispatchQueue::global(), [] {}, [&] { voidReplied = true; }, scope);
    int unscopedReply = 0;
    // Without a scope nothing can drop the reply.
    fnd::postTaskAndReply(
        DispatchQueue::global(), [] { return 4; }, [&](int n) { unscopedReply = n; });

    ASSERT_TRUE(MainLoop::main().pumpUntilIdle());
    EXPECT_EQ(replies, std::vector<std::string>{"answer"});
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(voidReplied);
    EXPECT_EQ(unscopedReply, 4);
    EXPECT_EQ(MainLoop::main().workInFlight(), 0);
}

TEST(TaskAndReplyTest, ARenewedOrDestroyedScopeDropsEarlierReplies) {
    std::vector<int> replies;
    auto scope = std::make_unique<ReplyScope>();
    std::latch release(1);
    // Serial, so the later tasks also wait behind the one held by the latch.
    auto queue = DispatchQueue::makeSerial("reply-scope-test");
    // Held until the scope has moved on, so the replies are surely late.
    fnd::postTaskAndReply(
        *queue, [&] { release.wait(); return 1; }, [&](int n) { replies.push_back(n); }, *scope);
    // Renewing drops the reply posted before it, while the scope stays usable: the next post
    // belongs to the new state and gets its answer.
    scope->renew();
    fnd::postTaskAndReply(
        *queue, [] { return 2; }, [&](int n) { replies.push_back(n); }, *scope);
    ReplyScope gone;
    auto lateForGone = std::make_unique<ReplyScope>();
    fnd::postTaskAndReply(
        *queue, [] { return 3; }, [&](int n) { replies.push_back(n); }, *lateForGone);
    lateForGone.reset();
    release.count_down();

    ASSERT_TRUE(MainLoop::main().pumpUntilIdle());
    // Only the replies for 1 and 3 are dropped; their work still has to end before the loop counts
    // as idle.
    EXPECT_EQ(replies, std::vector<int>{2});
    EXPECT_EQ(MainLoop::main().workInFlight(), 0);
}

TEST(TaskAndReplyTest, WorkThatThrowsIsReportedAndLeavesNothingInFlight) {
    velmora::test::LogCapture log;
    ReplyScope scope;
    bool replied = false;
    fnd::postTaskAndReply(
        DispatchQueue::global(), []() -> int { throw std::runtime_error("disk gone"); },
        [&](int) { replied = true; }, scope);
    // No reply will follow, so the failed work itself has to give up its place in the in-flight
    // count.
    ASSERT_TRUE(MainLoop::main().pumpUntilIdle());
    EXPECT_FALSE(replied);
    const auto lines = log.lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
        return line.find("disk gone") != std::string::npos;
    }));
}

TEST(TaskAndReplyTest, PumpUntilIdleWaitsForTokensAndStopsAtItsLimit) {
    auto token = MainLoop::main().beginWork();
    EXPECT_EQ(MainLoop::main().workInFlight(), 1);
    // The held token keeps the loop from being idle, so the call gives up at its limit and returns
    // false.
    EXPECT_FALSE(MainLoop::main().pumpUntilIdle(0.05));
    token.reset();
    EXPECT_TRUE(MainLoop::main().pumpUntilIdle(0.05));
}

TEST(ReplyScopeTest, CancelsTrackedOperationsWhenRenewedOrDestroyed) {
    fnd::OperationQueue queue("reply-scope-operations", 1);
    std::latch release(1);
    auto blocker = fnd::BlockOperation::make([&] { release.wait(); });
    // Takes the only slot, so neither tracked operation can finish before it is cancelled. It is
    // not tracked itself and must stay uncancelled.
    queue.addOperation(blocker);
    auto first = fnd::BlockOperation::make([] {});
    auto second = fnd::BlockOperation::make([] {});
    {
        ReplyScope scope;
        scope.track(first);
        queue.addOperation(first);
        // Cancels what was tracked so far; an operation tracked afterwards is untouched until the
        // scope ends.
        scope.renew();
        EXPECT_TRUE(first->isCancelled());
        scope.track(second);
        queue.addOperation(second);
        EXPECT_FALSE(second->isCancelled());
    }
    EXPECT_TRUE(second->isCancelled());
    EXPECT_FALSE(blocker->isCancelled());
    release.count_down();
    queue.waitUntilAllOperationsAreFinished();
}

TEST(ReplyScopeTest, ABoundReplyRunsOnlyWhileItsTicketIsCurrent) {
    ReplyScope scope;
    int calls = 0;
    // The bound reply is tied to the scope's state at this moment: reply(1) adds 1, and after the
    // renewal reply(10) does nothing, so calls stays at 1.
    auto reply = scope.bind([&](int add) { calls += add; });
    reply(1);
    EXPECT_TRUE(scope.ticket().isCurrent());
    const auto before = scope.ticket();
    scope.renew();
    reply(10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(before.isCurrent());
    // A default ticket comes from no scope and is therefore not current.
    EXPECT_FALSE(ReplyScope::Ticket().isCurrent());
}

} // namespace
