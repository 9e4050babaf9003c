/*
 * Feeds timed byte amounts to a fresh window for each table row and checks the total it gives for
 * the span ending at that row's `now`.
 */
#include "platform/web/LoadWindow.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace load_window_test {

TEST(LoadWindowTest, CountsWhatCameWithinTheWindowEndingNow) {
    struct Case {
        const char* name;
        // Bytes and the time they came.
        std::vector<std::pair<std::uint64_t, double>> amounts;
        double now;
        double window;
        std::uint64_t total;
    };
    // Amounts count by whole seconds: in the last row the span starts at 66.5 - 60 = 6.5, yet the
    // 4 bytes of 6.2 still count, since second 6 ends within it.
    const Case cases[] = {
        {"nothing yet", {}, 100, 60, 0},
        {"all within", {{10, 100}, {20, 130}, {30, 159}}, 159.5, 60, 60},
        {"the oldest gone", {{10, 100}, {20, 130}, {30, 159}}, 170, 60, 50},
        {"all gone", {{10, 100}, {20, 130}}, 300, 60, 0},
        {"an amount's second partly within", {{10, 100.9}}, 160.5, 60, 10},
        {"an amount's second just past", {{10, 100.9}}, 161, 60, 0},
        {"pieces of one second as one", {{1, 5.1}, {2, 5.5}, {3, 5.9}, {4, 6.2}}, 66.5, 60, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so no earlier row's bytes reach this total.
        web::LoadWindow window;
        for (const auto& [bytes, time] : c.amounts) {
            window.add(bytes, time);
        }
        EXPECT_EQ(window.total(c.now, c.window), c.total);
    }
}

} // namespace load_window_test
