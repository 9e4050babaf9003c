#pragma once

#include <nlohmann/json_fwd.hpp>

#include <vector>

#include "tools/standin-server/SpotData.h"

namespace standin {

// Everything the spot service answers from.
struct SpotWorld {
    std::vector<Region> regions;
    std::vector<Place> places;
    std::vector<SpotRecord> spots;
    std::vector<Provider> providers;
    int serverUtcOffsetHours = 0;
};

// Makes the spots of the data set from its description ("spots.json"): for
// each region, places along its coasts and spots around them, named after the
// places, with types, providers, statuses, ranks and climates drawn from a
// seeded generator. Each region draws from its own seed, so editing one region
// leaves the spots of the others as they were.
class SpotGenerator {
public:
    // An unusable description gives an empty world, with a console line.
    static SpotWorld generate(const nlohmann::json& description);
};

} // namespace standin
