#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/WaitScale.h"

namespace wait_scale_test {

using host::WaitScale;

TEST(WaitScaleTest, FollowsTheTasksPerCoreAndTheSanitizersWithinItsRange) {
    const struct {
        const char* name;
        unsigned cores;
        double load;
        bool sanitized;
        double scale;
    } cases[] = {
        {"idle", 8, 0.5, false, WaitScale::kMachineBase},
        {"as many tasks as cores", 2, 2, false, WaitScale::kMachineBase},
        {"two cores, six tasks", 2, 6, false, 3 * WaitScale::kMachineBase},
        {"two cores, six tasks, sanitized", 2, 6, true, 6 * WaitScale::kMachineBase},
        {"overloaded", 2, 40, true, WaitScale::kMaximum},
        {"no cores known", 0, 2, false, 2 * WaitScale::kMachineBase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(WaitScale::forMachine(c.cores, c.load, c.sanitized), c.scale);
    }
}

TEST(WaitScaleTest, ParsesOnlyANumberWithinItsRange) {
    const struct {
        const char* text;
        std::optional<double> scale;
    } cases[] = {
        {"1", 1.0},     {"2.5", 2.5},         {"30", 30.0},         {"0.5", std::nullopt},
        {"31", std::nullopt}, {"", std::nullopt}, {"2x", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WaitScale::parse(c.text), c.scale);
    }
}

// The variable lets a test command fix the scale of every run; one that
// holds no scale leaves the machine's.
TEST(WaitScaleTest, TheEnvironmentChoosesTheScaleOfARunWhereItHoldsOne) {
    const char* before = std::getenv(WaitScale::kEnvironmentVariable);
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv(WaitScale::kEnvironmentVariable, "7", 1);
    EXPECT_EQ(WaitScale::forThisRun(), 7);
    ::setenv(WaitScale::kEnvironmentVariable, "a lot", 1);
    const double machine = WaitScale::forThisRun();
    EXPECT_GE(machine, WaitScale::kMachineBase);
    EXPECT_LE(machine, WaitScale::kMaximum);
    if (kept) {
        ::setenv(WaitScale::kEnvironmentVariable, kept->c_str(), 1);
    } else {
        ::unsetenv(WaitScale::kEnvironmentVariable);
    }
}

} // namespace wait_scale_test
