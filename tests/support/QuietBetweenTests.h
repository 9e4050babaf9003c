#pragma once

#include <gtest/gtest.h>

namespace velmora::test {

// Between one test and the next, the work the last test set off on other
// threads (requests on their queues, transfers, picture downloads) ends, so
// that none of its answers lands in a test that never asked for it: a
// session check of one test once wrote its member id into the settings of
// the next. What the work posts back runs before the next test starts.
//
// Work that goes on for long after its test (a request left to run into its
// time-out) fails that test: the test waits for what it set off, or stops
// it, before it ends. Work that ends by itself moments later (a picture
// being drawn, a transfer to a server the test has stopped) does not.
// Requests sent without a listener (net::HttpClient::getAndForget) answer
// nothing and are only waited for.
class QuietBetweenTests : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo& test) override;

    // Whether nothing a test set off is still under way.
    static bool isQuiet();

    // How long work may go on after its test before that test fails, on an
    // idle machine: more than any work takes to end by itself, less than the
    // 30 s time-out of a request nobody waits for. A crowded or sanitized
    // run allows as many times more as it may be slower (see
    // host::WaitScale::slowdownForThisRun()); a request left to run into its
    // time-out may then pass unnoticed.
    static constexpr double kLeftoverLimitSeconds = 20;
    static double leftoverLimitSeconds();
};

} // namespace velmora::test
