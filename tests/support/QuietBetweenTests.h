#pragma once

#include <gtest/gtest.h>

namespace velmora::test {

// Between one test and the next, the work the last test set off on other
// threads (requests on their queues, transfers, picture downloads) ends, so
// that none of its answers lands in a test that never asked for it: a
// session check of one test once wrote its member id into the settings of
// the next. What the work posts back runs before the next test starts.
class QuietBetweenTests : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo& test) override;

    // Whether nothing a test set off is still under way.
    static bool isQuiet();
};

} // namespace velmora::test
