#include "Classes/AnemometerSDK/WindSpeed.h"

#include <array>
#include <cmath>

namespace {

// Upper bounds of forces 0 to 11 in m/s; 32.7 and above is force 12. The
// bound of force 2 is 3.5, not the 3.4 of some tables.
constexpr std::array<double, 12> kWindSpeedBeaufortBounds{0.3,  1.6,  3.5,  5.5,  8.0,  10.8,
                                                          13.9, 17.2, 20.8, 24.5, 28.5, 32.7};

// Each force's speed, just below its upper bound.
constexpr std::array<double, 13> kWindSpeedBeaufortSpeeds{0.2,  1.5,  3.4,  5.4,  7.9,  10.7, 13.8,
                                                          17.1, 20.7, 24.4, 28.4, 32.6, 32.7};

} // namespace

float WindSpeed::mps(double metresPerSecond) {
    return static_cast<float>(metresPerSecond);
}

float WindSpeed::mph(double metresPerSecond) {
    return static_cast<float>(metresPerSecond * kMilesPerHourPerMetrePerSecond);
}

float WindSpeed::kph(double metresPerSecond) {
    return static_cast<float>(metresPerSecond * kKilometresPerHourPerMetrePerSecond);
}

float WindSpeed::knots(double metresPerSecond) {
    return static_cast<float>(metresPerSecond * kKnotsPerMetrePerSecond);
}

float WindSpeed::mach(double metresPerSecond) {
    return static_cast<float>(metresPerSecond * kMachPerMetrePerSecond);
}

int WindSpeed::beaufort(double metresPerSecond) {
    if (std::isnan(metresPerSecond)) {
        return 0;
    }
    // Compared in single precision, as speeds are stored: 13.9 read back from
    // the store is 13.8999996 in double precision and would fall a force short.
    const auto speed = static_cast<float>(metresPerSecond);
    for (std::size_t force = 0; force < kWindSpeedBeaufortBounds.size(); ++force) {
        if (speed < static_cast<float>(kWindSpeedBeaufortBounds[force])) {
            return static_cast<int>(force);
        }
    }
    return static_cast<int>(kWindSpeedBeaufortBounds.size());
}

float WindSpeed::metresPerSecondOfBeaufort(double force) {
    for (std::size_t candidate = 0; candidate < kWindSpeedBeaufortSpeeds.size(); ++candidate) {
        if (force == static_cast<double>(candidate)) {
            return static_cast<float>(kWindSpeedBeaufortSpeeds[candidate]);
        }
    }
    return 0.0f;
}
