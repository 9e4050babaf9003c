/*
 * Turns spots, users' own spots and bare map positions into rows, then orders the rows, cuts out
 * one page and writes them as columnar JSON. The steps share no state and are meant to run in that
 * order: build the rows, let the caller fill in distance, sort order and favourite flag, sort,
 * page, then write the table. Rows keep metres per second, kilometres and the model's other units
 * until they are written, so sorting does not depend on the units asked for. A value that is
 * missing stays an empty optional or empty text up to that point and goes out as null.
 */
#include "tools/standin-server/SpotTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/foundation/Value.h"
#include "tools/standin-server/Account.h"
#include "tools/standin-server/AlertCheck.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/WeatherModel.h"

namespace standin {

namespace {

// Set by pointAt, so rows of users' own spots, which start from pointAt, carry it too.
constexpr int kNowcastProvider = 8;
// Calmer than this reads as calm, in metres per second.
constexpr double kCalm = 0.5;

// Dividing by a power of ten gives the double nearest the decimal, which
// JSON then writes in its short form ("12.3", not "12.300000000000001").
double roundedTo(double value, double perUnit) {
    // perUnit is the number of steps kept in one unit: 10 for tenths, 100 for hundredths. With 10,
    // 12.34 becomes 123.4, then 123, then 12.3. Halves round away from zero.
    return std::round(value * perUnit) / perUnit;
}

// An absent value still yields an entry, null, so the columns after it keep their places.
nlohmann::json optionalNumber(const std::optional<double>& value, double perUnit) {
    if (!value) {
        return nullptr;
    }
    return roundedTo(*value, perUnit);
}

// Empty text counts as missing and is written as null, not as "".
nlohmann::json optionalText(const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

// Any other status gives empty text, which values() writes as null.
std::string statusMessage(int status) {
    switch (status) {
    case SpotCodes::inactive:
        return "Station inactive";
    case SpotCodes::down:
        return "Station down";
    case SpotCodes::late:
        return "Data late";
    default:
        return {};
    }
}

// A speed as a row's column carries it: in the unit asked for, to a tenth.
double windColumnValue(double metresPerSecond, const UnitWords& units) {
    return roundedTo(Units::wind(metresPerSecond, units.wind), 10.0);
}

// The text's whole numbers come from the values its row carries, not from
// the reading itself: a list rounds the row's tenth, and the reading rounded
// on its own may come out one lower ("9" beside "NW 8 mph").
std::string windDescription(const Observation& reading, const UnitWords& units) {
    // No average means no description at all, even if a gust or a direction was read.
    if (!reading.average) {
        return {};
    }
    // Tested in metres per second before any conversion, so the same reading is calm in every
    // unit. It also comes before direction and gust, so neither appears beside "Calm". A reading
    // of exactly 0.5 is not calm.
    if (*reading.average < kCalm) {
        return "Calm";
    }
    std::string text;
    if (reading.direction) {
        text = SpotTable::compassText(*reading.direction) + " ";
    }
    // Rounds twice on purpose: a converted speed of 8.46 becomes 8.5 in the column and then 9
    // here, whereas rounding 8.46 directly would give 8.
    text += std::to_string(std::lround(windColumnValue(*reading.average, units))) + " " +
            Units::windLabel(units.wind);
    if (reading.gust) {
        text += ", gusting " + std::to_string(std::lround(windColumnValue(*reading.gust, units)));
    }
    return text;
}

// Carries emptiness through a unit conversion, so callers can chain it with optionalNumber. The
// result is not rounded; rounding comes after conversion.
std::optional<double> converted(const std::optional<double>& value,
                                double (*convert)(double, std::string_view), std::string_view word) {
    return value ? std::optional<double>(convert(*value, word)) : std::nullopt;
}

std::string lowerName(const SpotRow& row) {
    return QueryValues::lowerCase(row.name);
}

// The -1 lies below any real speed, zero included, so in the strongest-first order a spot without
// wind follows a calm one. A reading without an average counts the same as no reading.
double windOf(const SpotRow& row) {
    return row.reading && row.reading->average ? *row.reading->average : -1.0;
}

enum class SortKey { name, distance, provider, windSpeed, rank };

// Wind speed is accepted in two spellings. Matching is exact and case-sensitive, and an empty word
// falls through to rank.
SortKey sortKeyFor(std::string_view word) {
    if (word == "name") {
        return SortKey::name;
    }
    if (word == "distance") {
        return SortKey::distance;
    }
    if (word == "provider") {
        return SortKey::provider;
    }
    if (word == "wind_speed" || word == "windspeed") {
        return SortKey::windSpeed;
    }
    return SortKey::rank;
}

} // namespace

// The position of a name here is its only link to the value that values() pushes at the same
// position, and nothing checks the two against each other. Add, remove or move a column in both
// places together. The list is built on the first call and the reference stays valid afterwards.
const std::vector<std::string>& SpotTable::columns() {
    static const std::vector<std::string> names = {"spot_id",
                                                   "fav_spot_id",
                                                   "name",
                                                   "source_message",
                                                   "status_message",
                                                   "spot_message",
                                                   "type",
                                                   "lat",
                                                   "lon",
                                                   "fav_sort_order",
                                                   "spot_rank",
                                                   "distance",
                                                   "provider",
                                                   "spot_status",
                                                   "is_favorite",
                                                   "timestamp",
                                                   "avg",
                                                   "lull",
                                                   "gust",
                                                   "dir",
                                                   "dir_text",
                                                   "atemp",
                                                   "wtemp",
                                                   "pres",
                                                   "wave_height",
                                                   "wave_period",
                                                   "wind_desc",
                                                   "rank"};
    return names;
}

// Leaves distance, sort order, favourite id and favourite flag at their defaults, since these
// depend on the request and not on the spot.
SpotRow SpotTable::rowFor(const SpotRecord& spot, const SpotCatalog& catalog, double now) {
    SpotRow row;
    row.spotId = spot.id;
    row.name = spot.name;
    row.type = spot.type;
    row.latitude = spot.latitude();
    row.longitude = spot.longitude();
    row.rank = spot.rank;
    row.provider = spot.provider;
    row.status = spot.status;
    // A provider the catalog does not know leaves the message empty, so its column becomes null.
    if (const Provider* provider = catalog.provider(spot.provider)) {
        row.sourceMessage = provider->sourceMessage;
    }
    row.spotMessage = spot.spotMessage;
    row.utcOffsetHours = GeoMath::utcOffsetHours(spot.longitude());
    row.reading = WeatherModel::latestReading(spot, now);
    return row;
}

// Starts from a forecast point to get position, provider and UTC offset, then replaces the name,
// type and reading. The spot id stays 0; favSpotId is what identifies the row.
SpotRow SpotTable::rowFor(const UserSpot& spot, double now) {
    SpotRow row = pointAt(spot.latitude, spot.longitude, now);
    row.favSpotId = spot.favSpotId;
    row.name = spot.name;
    row.type = SpotCodes::userSpot;
    // Replaces the reading pointAt made from the position alone: this climate also takes the
    // favourite id.
    row.reading = WeatherModel::nowcast(
        WeatherModel::climateOfUserSpot(spot.favSpotId, spot.latitude, spot.longitude), now);
    return row;
}

SpotRow SpotTable::pointAt(double latitude, double longitude, double now) {
    SpotRow row;
    row.type = SpotCodes::nowcastPoint;
    row.latitude = latitude;
    row.longitude = longitude;
    // Written without the C library, whose decimal mark follows the locale.
    auto rounded = [](double degrees) { return fnd::shortestText(std::round(degrees * 1000.0) / 1000.0); };
    // Only the name is rounded, to three decimals: 45.12345 reads as 45.123. The row keeps the
    // full position.
    row.name = "Nowcast " + rounded(latitude) + ", " + rounded(longitude);
    row.provider = kNowcastProvider;
    row.utcOffsetHours = GeoMath::utcOffsetHours(longitude);
    row.reading = WeatherModel::nowcast(WeatherModel::climateOfPosition(latitude, longitude), now);
    return row;
}

// Sorts a list of indexes and moves the rows once at the end, so the lowered names stay matched to
// their rows throughout the comparisons.
void SpotTable::sort(std::vector<SpotRow>& rows, std::string_view sortWord) {
    SortKey key = sortKeyFor(sortWord);
    // Names are lowered once per row rather than once per comparison.
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const SpotRow& row : rows) {
        names.push_back(lowerName(row));
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto compare = [&](std::size_t a, std::size_t b) {
        const SpotRow& left = rows[a];
        const SpotRow& right = rows[b];
        switch (key) {
        case SortKey::distance: {
            // A row without a distance counts as infinitely far and goes last. Two such rows
            // compare equal here and fall through to the name.
            double l = left.distanceKm.value_or(HUGE_VAL);
            double r = right.distanceKm.value_or(HUGE_VAL);
            if (l != r) {
                return l < r;
            }
            break;
        }
        case SortKey::provider:
            if (left.provider != right.provider) {
                return left.provider < right.provider;
            }
            break;
        case SortKey::windSpeed:
            if (windOf(left) != windOf(right)) {
                return windOf(left) > windOf(right);
            }
            break;
        case SortKey::rank:
            if (left.rank != right.rank) {
                return left.rank > right.rank;
            }
            break;
        case SortKey::name:
            break;
        }
        // Reached when the chosen key ties, and straight away when sorting by name.
        if (names[a] != names[b]) {
            return names[a] < names[b];
        }
        return left.spotId < right.spotId;
    };
    std::sort(order.begin(), order.end(), compare);
    std::vector<SpotRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t index : order) {
        // Each index occurs once in order, so no row is moved from twice.
        sorted.push_back(std::move(rows[index]));
    }
    rows = std::move(sorted);
}

// Takes the rows by value so the page can be moved out of them. Page and page size below 1 count
// as 1. With 250 rows, page 3 of 100 starts at 200 and ends at min(250, 300), giving 50 rows.
std::vector<SpotRow> SpotTable::page(std::vector<SpotRow> rows, const Paging& paging) {
    std::size_t perPage = static_cast<std::size_t>(std::max(1, paging.perPage));
    std::size_t first = static_cast<std::size_t>(std::max(1, paging.page) - 1) * perPage;
    // A page past the end is empty. The check also keeps the iterators below within the rows.
    if (first >= rows.size()) {
        return {};
    }
    std::size_t last = std::min(rows.size(), first + perPage);
    return std::vector<SpotRow>(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(first)),
                                std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(last)));
}

nlohmann::json SpotTable::values(const SpotRow& row, const UnitWords& units) {
    const std::optional<Observation>& reading = row.reading;
    // Reads one field of the reading by member pointer, giving an empty optional when there is no
    // reading, so the pushes below need no check of their own.
    auto observed = [&](std::optional<double> Observation::*field) {
        return reading ? (*reading).*field : std::optional<double>();
    };
    // These start as null so that a row without a reading still has a value for each column.
    nlohmann::json timestamp = nullptr;
    nlohmann::json direction = nullptr;
    nlohmann::json directionText = nullptr;
    nlohmann::json description = nullptr;
    nlohmann::json wavePeriod = nullptr;
    if (reading) {
        timestamp = TimeText::zoned(reading->time, row.utcOffsetHours);
        if (reading->direction) {
            // The remainder is taken after rounding: 359.7 rounds to 360 and is written as 0.
            direction = static_cast<int>(std::lround(*reading->direction)) % 360;
            directionText = compassText(*reading->direction);
        }
        description = optionalText(windDescription(*reading, units));
        if (reading->wavePeriod) {
            wavePeriod = static_cast<int>(std::lround(*reading->wavePeriod));
        }
    }
    std::optional<double> waveHeight = observed(&Observation::waveHeight);
    // Wave height goes out in feet whatever units were asked for, and table() names no unit for
    // it.
    if (waveHeight) {
        waveHeight = Units::feet(*waveHeight);
    }

    // In the order of columns().
    nlohmann::json values = nlohmann::json::array();
    values.push_back(row.spotId);
    values.push_back(row.favSpotId ? nlohmann::json(*row.favSpotId) : nlohmann::json(nullptr));
    values.push_back(row.name);
    values.push_back(optionalText(row.sourceMessage));
    values.push_back(optionalText(statusMessage(row.status)));
    values.push_back(optionalText(row.spotMessage));
    values.push_back(row.type);
    values.push_back(row.latitude);
    values.push_back(row.longitude);
    values.push_back(row.sortOrder ? nlohmann::json(*row.sortOrder) : nlohmann::json(nullptr));
    values.push_back(roundedTo(row.rank, 10.0));
    // Converted from kilometres first and rounded to hundredths after.
    values.push_back(optionalNumber(converted(row.distanceKm, Units::distance, units.distance), 100.0));
    values.push_back(row.provider);
    values.push_back(row.status);
    values.push_back(row.favorite ? 1 : 0);
    values.push_back(std::move(timestamp));
    // The order of this list must match the "avg", "lull" and "gust" columns.
    for (const auto field : {&Observation::average, &Observation::lull, &Observation::gust}) {
        const std::optional<double> speed = observed(field);
        values.push_back(speed ? nlohmann::json(windColumnValue(*speed, units)) : nlohmann::json(nullptr));
    }
    values.push_back(std::move(direction));
    values.push_back(std::move(directionText));
    values.push_back(optionalNumber(
        converted(observed(&Observation::airTemperature), Units::temperature, units.temperature), 10.0));
    values.push_back(optionalNumber(
        converted(observed(&Observation::waterTemperature), Units::temperature, units.temperature), 10.0));
    // Pressure is rounded but not converted.
    values.push_back(optionalNumber(observed(&Observation::pressure), 10.0));
    values.push_back(optionalNumber(waveHeight, 10.0));
    values.push_back(std::move(wavePeriod));
    values.push_back(std::move(description));
    // The synchronous client reads the rank under this name.
    values.push_back(roundedTo(row.rank, 10.0));
    return values;
}

nlohmann::json SpotTable::table(const std::vector<SpotRow>& rows, const UnitWords& units,
                                const Paging& paging, double now, int serverUtcOffsetHours) {
    // Starts as an array so that a reply without rows carries [] and not null.
    nlohmann::json values = nlohmann::json::array();
    for (const SpotRow& row : rows) {
        // The class name is needed because the local variable hides the function of the same name.
        values.push_back(SpotTable::values(row, units));
    }
    // Writes all the rows it is given; paging is only echoed here, so the rows must already have
    // been cut by page().
    return {{"data_names", columns()},
            {"data_values", std::move(values)},
            {"units_temp", units.temperature},
            {"units_wind", units.wind},
            {"units_distance", units.distance},
            {"page", paging.page},
            {"num_per_page", paging.perPage},
            {"current_time_local", TimeText::zoned(now, serverUtcOffsetHours)},
            {"current_time_utc", TimeText::utc(now)}};
}

std::string SpotTable::compassText(double degrees) {
    static const char* const kPoints[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                          "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    // The names run clockwise from north. directionSector has to count the same way and stay
    // within 0 to 15, as the index is not checked here.
    return kPoints[AlertCheck::directionSector(degrees)];
}

} // namespace standin
