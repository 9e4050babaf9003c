/*
 * Indexes a finished world of spots once, at construction, and answers queries by id, position,
 * region and name from those indexes. The indexes hold positions in world_.spots, and results are
 * pointers into the catalog, so they are good only while the catalog lives. Box and radius queries
 * share one path: collectCells offers the spots of whole grid cells, and the query then tests each
 * spot exactly. fromDataSet hands out one shared catalog for as long as the description stays
 * equal.
 */
#include "tools/standin-server/SpotCatalog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"

namespace standin {

namespace {

constexpr const char* kSpotDataFile = "spots.json";
constexpr int kLatitudeCells = 180;
constexpr int kLongitudeCells = 360;

// Row 0 begins at the south pole: latitude 47.6 gives floor(137.6), row 137. Latitude 90 would
// give 180 and is clamped into the last row, as are query edges beyond a pole.
int latitudeCell(double latitude) {
    return std::clamp(static_cast<int>(std::floor(latitude + 90.0)), 0, kLatitudeCells - 1);
}

// Column 0 begins at 180 degrees west: longitude -122.3 gives floor(57.7), column 57.
int longitudeCell(double longitude) {
    return std::clamp(static_cast<int>(std::floor(GeoMath::normalizedLongitude(longitude) + 180.0)), 0,
                      kLongitudeCells - 1);
}

// With west greater than east the range crosses the date line: 170 to -170 takes in 175 and -175
// but not 0.
bool insideLongitudes(double longitude, double west, double east) {
    return west <= east ? (longitude >= west && longitude <= east) : (longitude >= west || longitude <= east);
}

template <class Named> std::vector<std::string> lowerNamesOf(const std::vector<Named>& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const Named& item : list) {
        names.push_back(QueryValues::lowerCase(item.name));
    }
    return names;
}

// The index of the first name equal to `wanted`, or holding it when `partly`.
std::optional<std::size_t> indexOfName(const std::vector<std::string>& names, const std::string& wanted,
                                       bool partly) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An empty `wanted` is found in every name when `partly` is set, so placeContaining turns
        // empty text away first.
        if (partly ? names[i].find(wanted) != std::string::npos : names[i] == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

SpotCatalog::SpotCatalog() : SpotCatalog(SpotWorld{}) {}

SpotCatalog::SpotCatalog(SpotWorld world) : world_(std::move(world)) {
    buildIndex();
}

std::shared_ptr<const SpotCatalog> SpotCatalog::fromDataSet(const DataSet& data) {
    // Every test starts a server of its own; making the same spots again for
    // each would cost more than most tests. A catalog never changes, so the
    // last one is shared for as long as its description stays the same.
    static std::mutex mutex;
    static nlohmann::json lastDescription;
    static std::shared_ptr<const SpotCatalog> lastCatalog;

    // Read before the lock is taken, so threads wait for one another only while comparing and
    // generating. Generating under the lock keeps two threads from making the same world twice.
    nlohmann::json description = data.load(kSpotDataFile);
    std::scoped_lock lock(mutex);
    if (!lastCatalog || description != lastDescription) {
        // The catalog is replaced before the description: if generating throws, the old pair still
        // belongs together. Holders of the former catalog keep it alive through their own
        // pointers.
        lastCatalog = std::make_shared<const SpotCatalog>(SpotGenerator::generate(description));
        lastDescription = std::move(description);
    }
    return lastCatalog;
}

void SpotCatalog::buildIndex() {
    grid_.assign(static_cast<std::size_t>(kLatitudeCells * kLongitudeCells), {});
    byRegion_.assign(world_.regions.size(), {});
    for (std::size_t i = 0; i < world_.spots.size(); ++i) {
        const SpotRecord& spot = world_.spots[i];
        auto index = static_cast<std::uint32_t>(i);
        // Cells lie row after row: row 137, column 57 is entry 137 * 360 + 57 = 49377.
        grid_[static_cast<std::size_t>(latitudeCell(spot.latitude()) * kLongitudeCells +
                                       longitudeCell(spot.longitude()))]
            .push_back(index);
        byId_.emplace_back(spot.id, index);
        // A spot with a region number outside the list is still found by id, position and name,
        // but belongs to no region's list.
        if (spot.region < byRegion_.size()) {
            byRegion_[spot.region].push_back(index);
        }
    }
    // find() searches by bisection and needs this order. Pairs with equal ids sort by index, so
    // the earliest spot wins.
    std::sort(byId_.begin(), byId_.end());
    lowerSpotNames_ = lowerNamesOf(world_.spots);
    lowerPlaceNames_ = lowerNamesOf(world_.places);
    lowerRegionNames_ = lowerNamesOf(world_.regions);
}

const SpotRecord* SpotCatalog::find(std::uint64_t spotId) const {
    // Index 0 makes this the smallest pair the id can have, so the search lands on the id's first
    // entry if there is one.
    auto found = std::lower_bound(byId_.begin(), byId_.end(), std::make_pair(spotId, std::uint32_t{0}));
    if (found == byId_.end() || found->first != spotId) {
        return nullptr;
    }
    return &world_.spots[found->second];
}

const Provider* SpotCatalog::provider(int id) const {
    for (const Provider& provider : world_.providers) {
        if (provider.id == id) {
            return &provider;
        }
    }
    return nullptr;
}

const std::vector<std::uint32_t>& SpotCatalog::cell(int latCell, int lonCell) const {
    // The remainder of a negative number is negative in C++, hence the second step: column -3
    // becomes 357, and 365 becomes 5. Rows are not wrapped; collectCells clamps them to the grid.
    int wrapped = ((lonCell % kLongitudeCells) + kLongitudeCells) % kLongitudeCells;
    return grid_[static_cast<std::size_t>(latCell * kLongitudeCells + wrapped)];
}

// Columns may run below 0 or past 359 to describe a span over the date line, since cell() wraps
// them; rows beyond a pole are cut off instead.
void SpotCatalog::collectCells(int latFrom, int latTo, int lonFrom, int lonTo,
                               const std::function<void(const SpotRecord&)>& visit) const {
    latFrom = std::max(latFrom, 0);
    latTo = std::min(latTo, kLatitudeCells - 1);
    // Never visit a column twice, however wide the span.
    if (lonTo - lonFrom >= kLongitudeCells) {
        lonFrom = 0;
        lonTo = kLongitudeCells - 1;
    }
    for (int latCell = latFrom; latCell <= latTo; ++latCell) {
        for (int lonCell = lonFrom; lonCell <= lonTo; ++lonCell) {
            for (std::uint32_t index : cell(latCell, lonCell)) {
                visit(world_.spots[index]);
            }
        }
    }
}

std::vector<const SpotRecord*> SpotCatalog::inBox(double latMin, double lonMin, double latMax,
                                                  double lonMax) const {
    std::vector<const SpotRecord*> found;
    if (latMin > latMax) {
        return found;
    }
    // Measured on the edges as given, because normalizing loses the width: 0 and 360 would become
    // the same meridian.
    bool wholeWorld = lonMax - lonMin >= 360.0;
    double west = wholeWorld ? -180.0 : GeoMath::normalizedLongitude(lonMin);
    double east = wholeWorld ? 180.0 : GeoMath::normalizedLongitude(lonMax);
    // The date line itself as an eastern edge is the end of the map, not its start.
    if (east == -180.0 && lonMax > lonMin) {
        east = 180.0;
    }
    int lonFrom = longitudeCell(west);
    int lonTo = east >= 180.0 ? kLongitudeCells - 1 : longitudeCell(east);
    if (west > east) {
        // Keeps the columns ascending over the date line: 170 to -170 gives columns 350 to 370,
        // and cell() turns 360 to 370 back into 0 to 10.
        lonTo += kLongitudeCells;
    }
    collectCells(latitudeCell(latMin), latitudeCell(latMax), lonFrom, lonTo, [&](const SpotRecord& spot) {
        // Cells cover whole degrees, so those at the rim also hold spots outside the box.
        if (spot.latitude() >= latMin && spot.latitude() <= latMax &&
            (wholeWorld || insideLongitudes(spot.longitude(), west, east))) {
            found.push_back(&spot);
        }
    });
    return found;
}

std::vector<SpotCatalog::Found> SpotCatalog::within(double latitude, double longitude,
                                                    double radiusKm) const {
    std::vector<Found> found;
    if (radiusKm < 0) {
        return found;
    }
    double latSpan = radiusKm / GeoMath::kKmPerDegree;
    // A degree of longitude is shortest at the circle's latitude farthest from the equator, so the
    // span is measured there. At latitude 60 it takes twice the degrees it takes at the equator.
    // The cap at 89 keeps the cosine away from zero.
    double farthestLatitude = std::min(89.0, std::fabs(latitude) + latSpan);
    double lonSpan = radiusKm / (GeoMath::kKmPerDegree * std::cos(farthestLatitude * GeoMath::kDegreesToRadians));
    // All columns are searched when the circle comes close to a pole or is as wide as half the
    // globe.
    int lonFrom = 0;
    int lonTo = kLongitudeCells - 1;
    if (lonSpan < 180.0 && std::fabs(latitude) + latSpan < 89.0) {
        // Left unwrapped on purpose: longitude 179.5 with a span of 1 gives columns 358 to 360,
        // and cell() reads 360 as 0.
        lonFrom = static_cast<int>(std::floor(GeoMath::normalizedLongitude(longitude) - lonSpan + 180.0));
        lonTo = static_cast<int>(std::floor(GeoMath::normalizedLongitude(longitude) + lonSpan + 180.0));
    }
    collectCells(latitudeCell(latitude - latSpan), latitudeCell(latitude + latSpan), lonFrom, lonTo,
                 [&](const SpotRecord& spot) {
                     double km = GeoMath::distanceKm(latitude, longitude, spot.latitude(), spot.longitude());
                     if (km <= radiusKm) {
                         found.push_back({&spot, km});
                     }
                 });
    // Equal distances fall back to the id, so the order is the same on each call.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.distanceKm != b.distanceKm ? a.distanceKm < b.distanceKm : a.spot->id < b.spot->id;
    });
    return found;
}

const SpotRecord* SpotCatalog::nearest(double latitude, double longitude,
                                       const std::function<bool(const SpotRecord&)>& accept) const {
    // Widens the search until a spot is accepted; within() sorts by distance, so the first one
    // taken is the nearest. A wider pass offers the refused spots again, so `accept` has to answer
    // the same each time. The last radius is longer than half the Earth's circumference and covers
    // every spot.
    for (double radius : {25.0, 100.0, 400.0, 1600.0, 6400.0, 25000.0}) {
        for (const Found& candidate : within(latitude, longitude, radius)) {
            if (accept(*candidate.spot)) {
                return candidate.spot;
            }
        }
    }
    return nullptr;
}

std::vector<const SpotRecord*> SpotCatalog::spotsIn(const Region& region) const {
    std::vector<const SpotRecord*> found;
    // The region's number comes from its address, so `region` has to be an element of regions()
    // itself, not a copy.
    auto index = static_cast<std::size_t>(&region - world_.regions.data());
    if (index < byRegion_.size()) {
        for (std::uint32_t spot : byRegion_[index]) {
            found.push_back(&world_.spots[spot]);
        }
    }
    return found;
}

const Place* SpotCatalog::placeNamed(std::string_view name) const {
    auto found = indexOfName(lowerPlaceNames_, QueryValues::lowerCase(name), false);
    return found ? &world_.places[*found] : nullptr;
}

const Region* SpotCatalog::regionNamed(std::string_view name) const {
    auto found = indexOfName(lowerRegionNames_, QueryValues::lowerCase(name), false);
    return found ? &world_.regions[*found] : nullptr;
}

const Place* SpotCatalog::placeContaining(std::string_view text) const {
    std::string wanted = QueryValues::lowerCase(text);
    if (wanted.empty()) {
        return nullptr;
    }
    // Gives the first match in list order, which need not be the closest one.
    auto found = indexOfName(lowerPlaceNames_, wanted, true);
    return found ? &world_.places[*found] : nullptr;
}

std::vector<const SpotRecord*> SpotCatalog::spotsNamedLike(std::string_view text) const {
    std::vector<const SpotRecord*> found;
    std::string wanted = QueryValues::lowerCase(text);
    if (wanted.empty()) {
        return found;
    }
    for (std::size_t i = 0; i < world_.spots.size(); ++i) {
        // Both lists have the same order and length, so one index serves the name and its spot.
        if (lowerSpotNames_[i].find(wanted) != std::string::npos) {
            found.push_back(&world_.spots[i]);
        }
    }
    return found;
}

} // namespace standin
