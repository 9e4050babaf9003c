#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/standin-server/Observation.h"
#include "tools/standin-server/SpotData.h"
#include "tools/standin-server/Units.h"

namespace standin {

class SpotCatalog;
struct SpotRecord;
struct UserSpot;

// One row of a reply before it is written: the spot's identity, its latest
// reading and what the request adds (distance, favourite entry).
struct SpotRow {
    std::uint64_t spotId = 0;
    std::optional<std::uint64_t> favSpotId;
    std::string name;
    int type = 1;
    double latitude = 0.0;
    double longitude = 0.0;
    double rank = 0.0;
    int provider = 0;
    int status = 1;
    std::string sourceMessage;
    std::string spotMessage;
    int utcOffsetHours = 0;
    std::optional<Observation> reading;
    std::optional<double> distanceKm;
    std::optional<int> sortOrder;
    bool favorite = false;
};

// The columnar spot table that every spot method answers with: "data_names",
// "data_values" (one list per spot, one value per column, null where a value
// is missing) and the units, paging and times of the reply.
class SpotTable {
public:
    struct Paging {
        // 1 for the first page.
        int page = 1;
        int perPage = 100;
    };

    static const std::vector<std::string>& columns();

    static SpotRow rowFor(const SpotRecord& spot, const SpotCatalog& catalog, double now);
    // A user's own spot shows the model's values at its position.
    static SpotRow rowFor(const UserSpot& spot, double now);
    // A forecast point at any position, as the map asks for one where it is
    // pressed.
    static SpotRow pointAt(double latitude, double longitude, double now);

    // By "name", "distance", "provider", "rank" (highest first) or
    // "wind_speed" (strongest first, spots without wind last); any other word
    // sorts by rank. Ties go by name, then id.
    static void sort(std::vector<SpotRow>& rows, std::string_view sortWord);

    // The rows of the requested page.
    static std::vector<SpotRow> page(std::vector<SpotRow> rows, const Paging& paging);

    static nlohmann::json values(const SpotRow& row, const UnitWords& units);
    // "data_names", "data_values", "units_temp", "units_wind",
    // "units_distance", "page", "num_per_page", "current_time_local" and
    // "current_time_utc".
    static nlohmann::json table(const std::vector<SpotRow>& rows, const UnitWords& units,
                                const Paging& paging, double now, int serverUtcOffsetHours);

    // "N", "NNE", ... "NNW".
    static std::string compassText(double degrees);
};

} // namespace standin
