#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class SensorObservations;

// What a stored sample set looks like when it is uploaded: its entries with
// the wind in miles per hour and without the short-term averages and rotor
// counts, and a summary of the whole set. The server takes speeds in miles per
// hour and heights in feet; the set keeps metres per second and metres.
class SampleUploadBody {
public:
    static constexpr double kMilesPerHourPerMetrePerSecond = 2.2369;
    static constexpr double kFeetPerMetre = 3.2808;
    // The lowest speed of a set without any speed, before conversion.
    static constexpr double kNoLowestSpeed = 999.0;

    // Rewrites `sampleSet` for the upload: its entries converted, its summary
    // filled, its own time and time-zone fields cleared (so that they are
    // left out of its JSON). Entries that are not maps are counted and sent
    // as they are.
    static void prepare(SensorObservations& sampleSet, std::string_view mobileObsId,
                        std::string_view primaryActivity, std::int64_t calibrationVersion);
};
