#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

    // The readings the spot had sent by `now` with times in [from, to], oldest
    // first, at most one per `step` seconds (never closer than its report
    // interval): its latest reading is the last, so a late station's series
    // ends hours ago, and an inactive or down station has none. Nowcast
    // points and user spots give the model's hourly values.
    static std::vector<Observation> readingsBetween(const SpotRecord& spot, double from, double to,
                                                    double now, double step = 0.0);
    // A forecast point's hourly values in [from, to], up to the current hour.
    static std::vector<Observation> nowcastsBetween(const Climate& climate, double from, double to,
                                                    double now);

    // A forecast point at any position (user spots, points picked on the
    // map): the model's value at the start of the current hour.
    static Observation nowcast(const Climate& climate, double now);

    // A climate for a position that has no spot of its own.
    static Climate climateAt(double latitude, double longitude, std::uint64_t seed);
    // The climate of a forecast point at a position, seeded by the position
    // alone, so that every service tells the same weather there.
    static Climate climateOfPosition(double latitude, double longitude);
    // The climate of a user's own spot, seeded by its favourite id.
    static Climate climateOfUserSpot(std::uint64_t favSpotId, double latitude, double longitude);
};

} // namespace standin
