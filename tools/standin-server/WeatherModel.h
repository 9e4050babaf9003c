#pragma once

#include <cstdint>
#include <optional>

#include "tools/standin-server/Observation.h"
#include "tools/standin-server/SpotData.h"

namespace standin {

// Plausible weather from a spot's climate and a moment: a daily sea breeze
// that peaks in the afternoon, multi-day swings of wind and pressure, seasons
// by latitude and hour-to-hour noise. Everything is a pure function of the
// climate and the time, so the same moment gives the same reading.
class WeatherModel {
public:
    // The conditions at `epochSeconds`, with every sensor.
    static Observation conditions(const Climate& climate, double epochSeconds);

    // The spot's latest reading as its station would have sent it by `now`:
    // on its report interval, only its own sensors, old for a late station,
    // and none at all for an inactive or down one.
    static std::optional<Observation> latestReading(const SpotRecord& spot, double now);

    // A forecast point at any position (user spots, points picked on the
    // map): the model's value at the start of the current hour.
    static Observation nowcast(const Climate& climate, double now);

    // A climate for a position that has no spot of its own.
    static Climate climateAt(double latitude, double longitude, std::uint64_t seed);
};

} // namespace standin
