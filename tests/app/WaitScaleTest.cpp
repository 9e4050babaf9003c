/*
 * Pins down the factor WaitScale derives from load, cores and sanitizers, and the text that may
 * override it. The first two tests take the machine's figures and the parsed text apart; the third
 * joins them in forRun and then through the real environment. That environment belongs to the
 * whole process, so the last test puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/WaitScale.h"

namespace wait_scale_test {

using host::WaitScale;

TEST(WaitScaleTest, FollowsTheTasksPerCoreAndTheSanitizersWithinItsRange) {
    // Load per core multiplies kMachineBase and sanitizers double it: three tasks on two cores
    // give 1.5, doubled 3. An idle 0.5 / 8 still yields the base, and zero cores count as one, so
    // a load of 2 gives 2.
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
        {"two cores, three tasks, sanitized", 2, 3, true, 3 * WaitScale::kMachineBase},
        {"overloaded", 2, 40, true, WaitScale::kMaximum},
        {"no cores known", 0, 2, false, 2 * WaitScale::kMachineBase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(WaitScale::forMachine({.cores = c.cores, .loadAverage = c.load, .sanitized = c.sanitized}),
                         c.scale);
    }
}

TEST(WaitScaleTest, ParsesOnlyANumberWithinItsRange) {
    const struct {
        const char* text;
        std::optional<double> scale;
    } cases[] = {
        {"1", 1.0},     {"2.5", 2.5},         {"10", 10.0},         {"0.5", std::nullopt},
        {"11", std::nullopt}, {"", std::nullopt}, {"2x", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WaitScale::parse(c.text), c.scale);
    }
}

// The variable lets a test command fix the scale of every run; one that
// holds no scale, or none at all, leaves the machine's.
TEST(WaitScaleTest, TheEnvironmentChoosesTheScaleOfARunWhereItHoldsOne) {
    // Five tasks on two cores make 2.5, so the expected 7.5 relies on a kMachineBase of 3.
    const WaitScale::Machine twoCoresFiveTasks{.cores = 2, .loadAverage = 5, .sanitized = false};
    const struct {
        const char* given;
        double scale;
    } cases[] = {
        {"7", 7}, {"a lot", 7.5}, {"", 7.5}, {nullptr, 7.5}, {"40", 7.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "(unset)");
        EXPECT_DOUBLE_EQ(WaitScale::forRun(c.given, twoCoresFiveTasks), c.scale);
    }

    const char* before = std::getenv(WaitScale::kEnvironmentVariable);
    // The text is copied because the setenv below may invalidate the pointer from getenv.
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv(WaitScale::kEnvironmentVariable, "7", 1);
    EXPECT_EQ(WaitScale::forThisRun(), 7);
    // Limits written for an idle machine grow as far as the run may be
    // slower than one, and never shrink.
    EXPECT_DOUBLE_EQ(WaitScale::slowdownForThisRun(), 7 / WaitScale::kMachineBase);
    ::setenv(WaitScale::kEnvironmentVariable, "2", 1);
    // 2 / 3 would be below 1, so the result is held at 1.
    EXPECT_EQ(WaitScale::slowdownForThisRun(), 1);
    if (kept) {
        ::setenv(WaitScale::kEnvironmentVariable, kept->c_str(), 1);
    } else {
        ::unsetenv(WaitScale::kEnvironmentVariable);
    }
}

} // namespace wait_scale_test
