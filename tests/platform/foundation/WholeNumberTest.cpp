/*
 * Checks the conversion of a double to a 32-bit whole number, which yields nothing when the result
 * would not fit. Casting such a double directly would be undefined behaviour in C++.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/foundation/WholeNumber.h"

namespace {

TEST(WholeNumberTest, CutsTowardZeroOnlyWhatFitsThirtyTwoBits) {
    struct Case {
        const char* name;
        double value;
        std::optional<std::int32_t> whole;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // The range is judged after the fraction is cut: 2147483647.9 still gives 2147483647, while
    // 2147483648.0 gives nothing. Infinities and NaN have no whole part and give nothing either.
    const Case cases[] = {
        {"positive fraction", 7.9, 7},
        {"negative fraction", -2.6, -2},
        {"the display rule's half", 7.5 + 0.5, 8},
        {"largest", 2147483647.9, 2147483647},
        {"smallest", -2147483648.9, std::numeric_limits<std::int32_t>::min()},
        {"one past the largest", 2147483648.0, std::nullopt},
        {"one past the smallest", -2147483649.0, std::nullopt},
        {"a server's huge number", 1e300, std::nullopt},
        {"infinity", infinity, std::nullopt},
        {"minus infinity", -infinity, std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fnd::WholeNumber::towardZero(c.value), c.whole);
    }
}

} // namespace
