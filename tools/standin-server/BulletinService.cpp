/*
 * Issues wind bulletins for the areas listed in bulletins.json, worked out afresh on each request.
 * The constructor fills the areas and the two thresholds, and the request methods only read them
 * afterwards. Both routes go through issueAreaBulletin(), which takes the strongest modelled wind
 * near an area's middle and picks category, text and times from it. getBulletins() selects areas
 * by position and keeps even the lowest category, whereas getWatchesWarnings() looks at every area
 * and keeps those in force.
 */
#include "tools/standin-server/BulletinService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotTable.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherModel.h"
#include "tools/standin-server/WeatherPlace.h"

namespace standin {

namespace {

constexpr const char* kBulletinServiceName = "bulletins";
constexpr const char* kBulletinDataFile = "bulletins.json";
constexpr const char* kBulletinSuccessMessage = "OK";
constexpr double kBulletinHour = 3600.0;
constexpr int kIssueEveryHours = 3;
constexpr int kValidHours = 12;
constexpr int kOutlookHours = 24;

// Even-odd test: counts the polygon edges that lie on the higher-longitude side of the point, and
// an odd count means inside. For the square (0,0), (0,10), (10,10), (10,0), the point 5, 3 crosses
// only the edge at longitude 10 and is inside, while 5, -1 crosses two edges and is outside.
// Starting j at the last corner includes the closing edge, so the corners need not repeat the
// first one.
bool bulletinAreaHolds(const std::vector<std::pair<double, double>>& polygon, double latitude,
                       double longitude) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto& [latI, lonI] = polygon[i];
        const auto& [latJ, lonJ] = polygon[j];
        // The latitude comparison must come first: it is true only when the two ends differ in
        // latitude, which keeps the division below from dividing by zero.
        if ((latI > latitude) != (latJ > latitude) &&
            longitude < (lonJ - lonI) * (latitude - latI) / (latJ - latI) + lonI) {
            inside = !inside;
        }
    }
    return inside;
}

// KML writes longitude before latitude, the reverse of the stored pairs, and wants a closed ring,
// so the first corner is appended again at the end.
std::string bulletinKmlBoundary(const std::vector<std::pair<double, double>>& polygon) {
    std::string coordinates;
    for (const auto& [latitude, longitude] : polygon) {
        coordinates += fnd::shortestText(longitude) + "," + fnd::shortestText(latitude) + " ";
    }
    if (!polygon.empty()) {
        coordinates +=
            fnd::shortestText(polygon.front().second) + "," + fnd::shortestText(polygon.front().first);
    }
    return "<Polygon><outerBoundaryIs><LinearRing><coordinates>" + coordinates +
           "</coordinates></LinearRing></outerBoundaryIs></Polygon>";
}

} // namespace

// A null catalog is replaced by an empty one, so the request methods can dereference spots_
// without a check.
BulletinService::BulletinService(const DataSet& data, std::shared_ptr<const SpotCatalog> spots)
    : spots_(spots ? std::move(spots) : std::make_shared<const SpotCatalog>()) {
    nlohmann::json file = data.load(kBulletinDataFile);
    // The current member values are passed as fallbacks, so a threshold left out of the file keeps
    // its default.
    if (const nlohmann::json* thresholds = fnd::member(file, "thresholds_mps")) {
        warningMps_ = fnd::doubleForKey(*thresholds, "warning", warningMps_);
        advisoryMps_ = fnd::doubleForKey(*thresholds, "advisory", advisoryMps_);
    }
    const nlohmann::json* areas = fnd::member(file, "areas");
    if (!areas || !areas->is_array()) {
        fnd::Log::error("standin: bulletins.json has no \"areas\" list; no bulletins are issued");
        return;
    }
    for (const auto& entry : *areas) {
        Area area;
        area.name = fnd::textForKey(entry, "name");
        if (const nlohmann::json* corners = fnd::member(entry, "polygon"); corners && corners->is_array()) {
            for (const auto& corner : *corners) {
                if (corner.is_array() && corner.size() == 2) {
                    area.polygon.emplace_back(fnd::doubleValue(corner[0]), fnd::doubleValue(corner[1]));
                }
            }
        }
        // Corners that are not pairs were skipped above, so the count is of usable ones. Fewer
        // than three enclose nothing, and dropping such areas also means issueAreaBulletin() never
        // averages an empty polygon.
        if (area.polygon.size() >= 3) {
            areas_.push_back(std::move(area));
        }
    }
}

BulletinService::~BulletinService() = default;

void BulletinService::registerRoutes(Server& server) {
    server.setRoute(restPath(kBulletinServiceName, "getBulletins"),
                    [this](const Request& request) { return getBulletins(request); });
    server.setRoute(restPath(kBulletinServiceName, "getWatchesWarnings"),
                    [this](const Request& request) { return getWatchesWarnings(request); });
}

namespace {

// Keeps the in-force flag beside the JSON, so callers can filter on it without it appearing in the
// answer.
struct IssuedBulletin {
    nlohmann::json bulletin;
    bool inForce = false;
};

// The area's bulletin now: its category follows the strongest wind of the
// next day at the area's middle.
IssuedBulletin issueAreaBulletin(const std::string& name,
                                 const std::vector<std::pair<double, double>>& polygon,
                                 const SpotCatalog& spots, double warningMps, double advisoryMps,
                                 const UnitWords& units, double now) {
    double latitude = 0.0;
    double longitude = 0.0;
    // The middle is the plain mean of the corners, not the centroid of the surface, so closely
    // spaced corners pull it towards them.
    for (const auto& [lat, lon] : polygon) {
        latitude += lat / static_cast<double>(polygon.size());
        longitude += lon / static_cast<double>(polygon.size());
    }
    const int offset = GeoMath::utcOffsetHours(longitude);
    // Rounds down to a multiple of three hours since the epoch, so requests within one window
    // share the same issue time. At 10:40 UTC the issue time is 09:00 and the expiry 21:00, which
    // leaves 620 minutes. As the validity outlasts the window, an answer always has more than nine
    // hours left.
    const double issued =
        std::floor(now / (kIssueEveryHours * kBulletinHour)) * kIssueEveryHours * kBulletinHour;
    const double expires = issued + kValidHours * kBulletinHour;
    const Climate climate = WeatherPlace::climateNear(latitude, longitude, spots);
    // Samples run from the issue time, not from now, so the hours looked at stay the same
    // throughout a window. The issue hour and the 24 after it are compared; a missing average
    // counts as 0, and on a tie the earlier hour stays.
    Observation strongest = WeatherModel::conditions(climate, issued);
    for (int hour = 1; hour <= kOutlookHours; ++hour) {
        Observation conditions = WeatherModel::conditions(climate, issued + hour * kBulletinHour);
        if (conditions.average.value_or(0.0) > strongest.average.value_or(0.0)) {
            strongest = conditions;
        }
    }
    const double average = strongest.average.value_or(0.0);
    // The higher threshold is tested first, otherwise a gale would stop at the advisory. The title
    // below repeats the same tests and must change together with the category.
    const char* category = average >= warningMps ? "GLW" : average >= advisoryMps ? "SCA" : "MWS";
    const char* title = average >= warningMps    ? "Gale Warning"
                        : average >= advisoryMps ? "Small Craft Advisory"
                                                 : "Marine Weather Statement";
    const std::string text =
        std::string(title) + " for " + name + " until " + TimeText::local(expires, offset).substr(0, 16) +
        ". " + SpotTable::compassText(strongest.direction.value_or(0.0)) + " winds up to " +
        std::to_string(std::lround(Units::wind(average, units.wind))) + " " + Units::windLabel(units.wind) +
        ", gusts to " +
        std::to_string(std::lround(Units::wind(strongest.gust.value_or(average), units.wind))) + ".";
    nlohmann::json latitudes = nlohmann::json::array();
    nlohmann::json longitudes = nlohmann::json::array();
    for (const auto& [lat, lon] : polygon) {
        latitudes.push_back(lat);
        longitudes.push_back(lon);
    }
    IssuedBulletin result;
    // Testing the advisory threshold alone covers warnings too, as long as the warning threshold
    // is not the lower of the two.
    result.inForce = average >= advisoryMps;
    result.bulletin = {{"bulletin", text},
                       {"cat_id", category},
                       {"current_time_utc", TimeText::utc(now)},
                       {"current_time_local", TimeText::zoned(now, offset)},
                       {"issue_time_utc", TimeText::utc(issued)},
                       {"issue_time_local", TimeText::zoned(issued, offset)},
                       {"expire_time_utc", TimeText::utc(expires)},
                       {"expire_time_local", TimeText::zoned(expires, offset)},
                       {"minutes_until_expire", std::lround((expires - now) / 60.0)},
                       {"tz_name", TimeText::zoneName(offset)},
                       {"tz_name_short", TimeText::zoneAbbreviation(offset)},
                       {"kml_boundary", bulletinKmlBoundary(polygon)},
                       {"polygon_lat", std::move(latitudes)},
                       {"polygon_lon", std::move(longitudes)}};
    return result;
}

} // namespace

Reply BulletinService::getBulletins(const Request& request) {
    auto latitude = QueryValues::number(request, "lat");
    auto longitude = QueryValues::number(request, "lon");
    if (!latitude || !longitude || std::fabs(*latitude) > 90.0 || std::fabs(*longitude) > 180.0) {
        return Envelope::reply(Envelope::invalidParameter, "lat and lon must be a position");
    }
    const UnitWords units = Units::fromRequest(request, UnitWords{});
    // Read once before the loop, so that all bulletins in one answer share the same current and
    // issue times.
    const double now = fnd::Clock::now();
    nlohmann::json bulletins = nlohmann::json::array();
    for (const Area& area : areas_) {
        if (bulletinAreaHolds(area.polygon, *latitude, *longitude)) {
            bulletins.push_back(
                issueAreaBulletin(area.name, area.polygon, *spots_, warningMps_, advisoryMps_, units, now)
                    .bulletin);
        }
    }
    // Must be read before the list is moved into the reply. A position outside all areas gets the
    // noData status along with an empty list.
    const bool empty = bulletins.empty();
    return Envelope::reply(empty ? Envelope::noData : Envelope::success,
                           empty ? "No bulletins here" : kBulletinSuccessMessage,
                           {{"bulletins", std::move(bulletins)}});
}

Reply BulletinService::getWatchesWarnings(const Request& request) {
    const UnitWords units = Units::fromRequest(request, UnitWords{});
    const double now = fnd::Clock::now();
    nlohmann::json bulletins = nlohmann::json::array();
    for (const Area& area : areas_) {
        IssuedBulletin issued =
            issueAreaBulletin(area.name, area.polygon, *spots_, warningMps_, advisoryMps_, units, now);
        if (issued.inForce) {
            bulletins.push_back(std::move(issued.bulletin));
        }
    }
    // Calm weather everywhere is still a success with an empty list, unlike in getBulletins().
    return Envelope::reply(Envelope::success, kBulletinSuccessMessage, {{"bulletins", std::move(bulletins)}});
}

} // namespace standin
