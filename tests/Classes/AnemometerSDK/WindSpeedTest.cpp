/*
 * Pins the unit conversions from metres per second, the Beaufort bands and the way back from a
 * force to a speed. The band table and the reverse conversion must agree, because the last test
 * feeds each returned speed through beaufort() again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/AnemometerSDK/WindSpeed.h"

namespace {

// The comparisons are exact, so the product must be formed in double and narrowed afterwards.
TEST(WindSpeedTest, ConvertsMetresPerSecondInDoublePrecisionToFloat) {
    EXPECT_EQ(WindSpeed::mps(10), 10.0f);
    EXPECT_EQ(WindSpeed::mph(10), static_cast<float>(10 * 2.2369362920544));
    EXPECT_EQ(WindSpeed::knots(10), static_cast<float>(10 * 1.9438));
    EXPECT_EQ(WindSpeed::kph(10), 36.0f);
    EXPECT_EQ(WindSpeed::mach(10), static_cast<float>(10 * 0.0029));
}

TEST(WindSpeedTest, BeaufortForceIsTheFirstBoundTheSpeedStaysBelow) {
    struct Case {
        double speed;
        int force;
    };
    // Pairs straddle the bounds: 3.49 is force 2, 3.5 is force 3. Negative and NaN speeds give 0.
    // As a float, 13.9 is about 13.8999996, yet it must still reach force 7.
    const Case cases[] = {
        {0, 0},
        {0.29, 0},
        {0.3, 1},
        {1.59, 1},
        {1.6, 2},
        {3.4, 2},
        {3.49, 2},
        {3.5, 3},
        {5.49, 3},
        {5.5, 4},
        {7.99, 4},
        {8, 5},
        {10, 5},
        {10.8, 6},
        {13.9, 7},
        {17.2, 8},
        {20.8, 9},
        {24.5, 10},
        {28.5, 11},
        {32.69, 11},
        {32.7, 12},
        {60, 12},
        {-1, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        // Speeds come back from the store in single precision.
        {static_cast<double>(13.9f), 7},
        {static_cast<double>(0.3f), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindSpeed::beaufort(c.speed), c.force) << c.speed;
    }
}

TEST(WindSpeedTest, EachForceConvertsBackIntoItsOwnBand) {
    const float speeds[] = {0.2f,  1.5f,  3.4f,  5.4f,  7.9f,  10.7f, 13.8f,
                            17.1f, 20.7f, 24.4f, 28.4f, 32.6f, 32.7f};
    // The speed returned for a force lies just under the next bound, such as 3.4 for force 2;
    // force 12 has no upper bound and returns its lower one, 32.7.
    for (int force = 0; force <= 12; ++force) {
        SCOPED_TRACE(force);
        const float speed = WindSpeed::metresPerSecondOfBeaufort(force);
        EXPECT_EQ(speed, speeds[force]);
        EXPECT_EQ(WindSpeed::beaufort(speed), force);
    }
    for (double other : {13.0, -1.0, 2.5, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(WindSpeed::metresPerSecondOfBeaufort(other), 0.0f) << other;
    }
}

} // namespace
