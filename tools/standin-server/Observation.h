#pragma once

#include <optional>

namespace standin {

// One reading in the units the stand-in keeps: metres per second, degrees
// Celsius, millibars, metres and seconds. Missing sensors stay empty.
struct Observation {
    // Seconds since 1970 (UTC) of the reading.
    double time = 0.0;
    std::optional<double> average;
    std::optional<double> lull;
    std::optional<double> gust;
    std::optional<double> direction;
    std::optional<double> airTemperature;
    std::optional<double> waterTemperature;
    std::optional<double> pressure;
    std::optional<double> waveHeight;
    std::optional<double> wavePeriod;
};

} // namespace standin
