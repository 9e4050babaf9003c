/*
 * Serves written wind forecasts for the regions listed in a data file. The constructor reads and
 * checks the regions, registerRoutes ties the two request handlers to the server, and the handlers
 * read the regions without changing them. One handler lists the regions that touch a map box; the
 * other builds a region's daily and extended parts, whose text is summed up from the steps of a
 * forecast model at a place in the region. Days are counted from the latest issue in the region's
 * local time, so the parts change at the issue hour and not at midnight. Seasons are kept as month
 * * 100 + day, which lets plain integers be compared in calendar order.
 */
#include "tools/standin-server/ForecastService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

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
#include "tools/standin-server/WeatherPlace.h"

namespace standin {

namespace {

constexpr const char* kForecastServiceName = "forecast";
constexpr const char* kForecastDataFile = "forecasts.json";
constexpr double kForecastDay = 86400.0;
// The extended part covers four whole days from the third day after the issue day: with an issue
// on Monday, Thursday to Sunday.
constexpr int kExtendedFirstDay = 3;
constexpr int kExtendedDays = 4;
// The daily parts are published at this local hour.
constexpr int kIssueHour = 5;

// Indexed by month minus one.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// "MM-dd" as month * 100 + day; none when it is not a date of the year.
std::optional<int> monthDay(const std::string& text) {
    int month = 0;
    int day = 0;
    // Catches anything after the day: "06-15" fills two fields and gives 615, while "06-15x" fills
    // three and is refused.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2d-%2d%c", &month, &day, &tail) != 2 || month < 1 || month > 12 ||
        day < 1 || day > 31) {
        return std::nullopt;
    }
    return month * 100 + day;
}

// Reads a pair of "MM-dd" texts. start and end are written when both are valid and are left alone
// otherwise. The start may come after the end, for a season that runs over the new year.
bool readSeason(const nlohmann::json& entry, const char* key, int& start, int& end) {
    const nlohmann::json* season = fnd::member(entry, key);
    if (!season || !season->is_array() || season->size() != 2) {
        return false;
    }
    auto from = monthDay(fnd::textValue((*season)[0]).value_or(""));
    auto to = monthDay(fnd::textValue((*season)[1]).value_or(""));
    if (!from || !to) {
        return false;
    }
    start = *from;
    end = *to;
    return true;
}

// The reverse of monthDay: 615 becomes "06-15".
std::string seasonText(int day) {
    char text[32];
    std::snprintf(text, sizeof(text), "%02d-%02d", day / 100, day % 100);
    return text;
}

// 615 becomes "June 15". The month must be 1 to 12, as monthDay guarantees, or the lookup leaves
// the array.
std::string seasonFormatted(int day) {
    return std::string(kMonthNames[(day / 100) - 1]) + " " + std::to_string(day % 100);
}

// The local day of the latest issue: today from the issue hour on, else
// yesterday; in days since 1970.
long long issueDayNumber(double now, int utcOffsetHours) {
    // Moving the clock back by the issue hour makes the day change at 05:00 local time. At offset
    // -8, 12:59 UTC is 04:59 local and still counts as yesterday; 13:00 UTC starts the new day.
    return static_cast<long long>(std::floor((now + (utcOffsetHours - kIssueHour) * 3600.0) / kForecastDay));
}

// Midnight of the local day `dayIndex` days after the latest issue's day.
double localMidnight(double now, int utcOffsetHours, int dayIndex) {
    // The day number counts local days, so the offset is taken away to get back to real time:
    // local midnight at offset -8 is 08:00 UTC.
    return static_cast<double>(issueDayNumber(now, utcOffsetHours) + dayIndex) * kForecastDay -
           utcOffsetHours * 3600.0;
}

// Shifts the time by the offset and then formats it as if it were UTC; the first ten characters
// are the date.
std::string localDate(double epochSeconds, int utcOffsetHours) {
    return TimeText::utc(epochSeconds + utcOffsetHours * 3600.0).substr(0, 10);
}

// Precipitation goes first, so a wet part is never called sunny however few clouds it has. The
// amount is the sum over the part in millimetres and the cloud cover its mean in percent.
std::string skyWords(double cloudCover, double precipitation, const std::string& kind) {
    if (precipitation >= 0.5) {
        return kind == "snow" ? "Snow at times" : "Showers at times";
    }
    if (cloudCover < 25) {
        return "Sunny";
    }
    if (cloudCover < 60) {
        return "Partly cloudy";
    }
    return cloudCover < 85 ? "Mostly cloudy" : "Overcast";
}

// Rounded to whole knots: 10 m/s is 19.4 knots and gives 19.
int knots(double metresPerSecond) {
    return static_cast<int>(std::lround(Units::wind(metresPerSecond, "kts")));
}

// What the text of a part needs from its steps, still in the model's units. The low start of the
// highest temperature lets the first step replace it, in frost too.
struct WindSummary {
    double lightest = 0.0;
    double strongest = 0.0;
    double strongestGust = 0.0;
    double strongestAt = 0.0;
    std::string direction;
    double cloud = 0.0;
    double precipitation = 0.0;
    std::string precipKind = "none";
    double highest = -100.0;
};

// An empty list returns the defaults, with no direction.
WindSummary summarise(const std::vector<ForecastStep>& steps) {
    WindSummary summary;
    if (steps.empty()) {
        return summary;
    }
    // Starts from a real step, since the default of 0 would always remain the minimum.
    summary.lightest = steps.front().windSpeed;
    std::map<std::string, int> directions;
    for (const ForecastStep& step : steps) {
        summary.lightest = std::min(summary.lightest, step.windSpeed);
        // Of equally strong steps the last one gives the time. The comparison also accepts 0, so
        // strongestAt is set even when all steps are calm.
        if (step.windSpeed >= summary.strongest) {
            summary.strongest = step.windSpeed;
            summary.strongestAt = step.time;
        }
        summary.strongestGust = std::max(summary.strongestGust, step.windGust);
        ++directions[SpotTable::compassText(step.windDirection)];
        // Adding each step's share yields the mean without a second pass.
        summary.cloud += step.cloudCover / static_cast<double>(steps.size());
        summary.precipitation += step.precipitation;
        // The last kind that occurs wins, so rain that turns to snow counts as snow for the whole
        // part.
        if (step.precipType != "none") {
            summary.precipKind = step.precipType;
        }
        summary.highest = std::max(summary.highest, step.temperature);
    }
    // The direction that most steps share. The map is sorted by text and max_element keeps the
    // first of equals, so on a tie "N" beats "NW". The early return above ensures there is an
    // entry to point to.
    summary.direction =
        std::max_element(directions.begin(), directions.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    return summary;
}

} // namespace

// A missing catalog is replaced by an empty one, so partText can use spots_ without a null check.
ForecastService::ForecastService(const DataSet& data, std::shared_ptr<const SpotCatalog> spots)
    : spots_(spots ? std::move(spots) : std::make_shared<const SpotCatalog>()) {
    nlohmann::json table = data.load(kForecastDataFile);
    const nlohmann::json* list = fnd::member(table, "forecasts");
    if (!list || !list->is_array()) {
        // Logs when the file's content is an object but lacks the list; when load gives anything
        // else the service just starts without forecasts.
        if (table.is_object()) {
            fnd::Log::error("standin: forecasts.json has no \"forecasts\" list; there are no forecasts");
        }
        return;
    }
    for (const auto& entry : *list) {
        Region region;
        region.id = static_cast<int>(fnd::integerForKey(entry, "forecast_id"));
        region.name = fnd::textForKey(entry, "forecast_name");
        region.type = fnd::textForKey(entry, "type", "wind");
        region.bounds = {fnd::doubleForKey(entry, "lat_min"), fnd::doubleForKey(entry, "lat_max"),
                         fnd::doubleForKey(entry, "lon_min"), fnd::doubleForKey(entry, "lon_max")};
        // Both seasons are required: one that is missing or malformed drops the whole entry below.
        const bool seasons =
            readSeason(entry, "season", region.seasonStart, region.seasonEnd) &&
            readSeason(entry, "extended_season", region.extendedSeasonStart, region.extendedSeasonEnd);
        // Ids stay below 2000 because part multiplies them by a million: the largest published id
        // is then 1,999,999,999, which still fits a signed 32-bit integer. The bounds must run
        // from west to east, so a region across the 180th meridian is not accepted.
        if (region.id <= 0 || region.id >= 2000 || region.name.empty() || !seasons ||
            region.bounds.latMin > region.bounds.latMax || region.bounds.lonMin > region.bounds.lonMax) {
            fnd::Log::error("standin: a forecast of forecasts.json is incomplete; it is left out");
            // One bad entry does not cost the others.
            continue;
        }
        regions_.push_back(std::move(region));
    }
}

ForecastService::~ForecastService() = default;

// The handlers capture this, so the service must live as long as the server may call its routes.
void ForecastService::registerRoutes(Server& server) {
    server.setRoute(restPath(kForecastServiceName, "getAvailableOperationalForecasts"),
                    [this](const Request& request) { return getAvailableOperationalForecasts(request); });
    server.setRoute(restPath(kForecastServiceName, "getOperationalForecast"),
                    [this](const Request& request) { return getOperationalForecast(request); });
}

// The first match wins when two entries share an id. The pointer leads into regions_ and holds as
// long as that list is not changed.
const ForecastService::Region* ForecastService::region(int id) const {
    for (const Region& candidate : regions_) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

// Taken from the region's middle longitude: bounds of -124 and -120 ask for the offset at -122.
int ForecastService::utcOffsetOf(const Region& region) const {
    return GeoMath::utcOffsetHours((region.bounds.lonMin + region.bounds.lonMax) / 2.0);
}

// Tells whether the region's local date lies in the season, both end days included.
bool ForecastService::inSeason(const Region& region, bool extended, double epochSeconds) const {
    const std::string date = localDate(epochSeconds, utcOffsetOf(region));
    // 10 January becomes 110, the same form as the stored season days.
    const int today = std::stoi(date.substr(5, 2)) * 100 + std::stoi(date.substr(8, 2));
    const int start = extended ? region.extendedSeasonStart : region.seasonStart;
    const int end = extended ? region.extendedSeasonEnd : region.seasonEnd;
    // A season over the new year has its start after its end, and then either side is enough: with
    // 1115 to 331, 10 January (110) is inside by the second test, and 15 June (615) fails both.
    return start <= end ? (today >= start && today <= end) : (today >= start || today <= end);
}

Reply ForecastService::getAvailableOperationalForecasts(const Request& request) {
    const auto maxLat = QueryValues::number(request, "max_lat");
    const auto minLat = QueryValues::number(request, "min_lat");
    const auto maxLon = QueryValues::number(request, "max_lon");
    const auto minLon = QueryValues::number(request, "min_lon");
    // All four sides are required; there is no default box.
    if (!maxLat || !minLat || !maxLon || !minLon) {
        return Envelope::reply(Envelope::invalidParameter,
                               "max_lat, min_lat, max_lon and min_lon are required");
    }
    const std::string type = request.queryValue("type");
    const double now = fnd::Clock::now();
    // The fields go in the order of GeoBox: south, north, west, east.
    const GeoBox box{*minLat, *maxLat, *minLon, *maxLon};
    nlohmann::json forecasts = nlohmann::json::array();
    for (const Region& region : regions_) {
        // An absent type and "all" both leave the type unfiltered.
        if (!region.bounds.overlaps(box) || (!type.empty() && type != "all" && type != region.type)) {
            continue;
        }
        // The season fields and the status describe the daily forecasts; the extended season
        // appears in the parts of getOperationalForecast.
        forecasts.push_back({{"forecast_id", region.id},
                             {"forecast_name", region.name},
                             {"type", region.type},
                             {"lat_min", region.bounds.latMin},
                             {"lat_max", region.bounds.latMax},
                             {"lon_min", region.bounds.lonMin},
                             {"lon_max", region.bounds.lonMax},
                             {"season_start", seasonText(region.seasonStart)},
                             {"season_end", seasonText(region.seasonEnd)},
                             {"season_start_formatted", seasonFormatted(region.seasonStart)},
                             {"season_end_formatted", seasonFormatted(region.seasonEnd)},
                             {"season_status", inSeason(region, false, now) ? "active" : "inactive"},
                             {"tz_name", TimeText::zoneName(utcOffsetOf(region))}});
    }
    nlohmann::json data = {{"data_date", TimeText::utc(now)}};
    // An empty result has its own status but still carries the data, with an empty list and the
    // date.
    if (forecasts.empty()) {
        data["forecasts"] = std::move(forecasts);
        return Envelope::reply(Envelope::noData, "No forecasts in this area", std::move(data));
    }
    data["forecasts"] = std::move(forecasts);
    return Envelope::reply(Envelope::success, "OK", std::move(data));
}

Reply ForecastService::getOperationalForecast(const Request& request) {
    const auto id = QueryValues::integer(request, "forecast_id");
    if (!id) {
        return Envelope::reply(Envelope::invalidParameter, "forecast_id is required");
    }
    // The range is checked before the cast, so a huge id cannot wrap round to the id of some
    // region. An id out of range is answered like an unknown one.
    const Region* found = *id > 0 && *id < 2000 ? region(static_cast<int>(*id)) : nullptr;
    if (found == nullptr) {
        return Envelope::reply(Envelope::notFound, "Forecast not found");
    }
    const double now = fnd::Clock::now();
    nlohmann::json daily = nlohmann::json::array();
    // Out of season a single part is sent, whose text says when the forecasts resume. This keeps
    // the list non-empty, which front() below relies on.
    if (inSeason(*found, false, now)) {
        for (int day = 0; day < kDailyParts; ++day) {
            daily.push_back(part(*found, false, day, now));
        }
    } else {
        daily.push_back(part(*found, false, 0, now));
    }
    // The extended part is always present; it checks its own season, which may differ from the
    // daily one.
    nlohmann::json extended = nlohmann::json::array({part(*found, true, kExtendedFirstDay, now)});
    // Has to be a copy: the list itself is moved into the reply before "daily" is filled.
    nlohmann::json first = daily.front();
    return Envelope::reply(Envelope::success, "OK",
                           {{"forecast_id", found->id},
                            {"forecast_name", found->name},
                            {"type", found->type},
                            {"data_date", TimeText::utc(now)},
                            {"requested_forecast_type", "daily"},
                            {"daily_forecasts", std::move(daily)},
                            {"extended", std::move(extended)},
                            {"daily", std::move(first)}});
}

// Builds one part as the client receives it. The season is judged at the present time, not on the
// part's own day, so all daily parts of a reply have the same status.
nlohmann::json ForecastService::part(const Region& region, bool extended, int dayIndex, double now) const {
    const int offset = utcOffsetOf(region);
    const bool active = inSeason(region, extended, now);
    const long long issueDay = issueDayNumber(now, offset);
    // Region 12 on issue day 20000 gives 12200001 for day 1 and 12200009 for the extended part.
    // The id stays the same until the next issue. The last digit tells the parts apart, so a daily
    // index must stay below 9.
    const long long publishedId =
        static_cast<long long>(region.id) * 1000000 + (issueDay % 100000) * 10 + (extended ? 9 : dayIndex);
    // 05:00 local time on the day after the issue day, in real time: at offset -8 that is 13:00
    // UTC.
    const double nextIssue =
        (static_cast<double>(issueDay + 1) * kForecastDay) + kIssueHour * 3600.0 - offset * 3600.0;
    const int start = extended ? region.extendedSeasonStart : region.seasonStart;
    const int end = extended ? region.extendedSeasonEnd : region.seasonEnd;
    char utcOffsetText[16];
    // The plus flag writes the sign for zero and positive offsets too: "UTC+0", "UTC-8".
    std::snprintf(utcOffsetText, sizeof(utcOffsetText), "UTC%+d", offset);
    // The date is that of the part's own day, while the next update is shown as weekday and local
    // time, cut as "HH:mm" from the shifted clock.
    return {
        {"forecast_id", region.id},
        {"published_forecast_id", publishedId},
        {"forecast_name", region.name},
        {"type", extended ? "extended" : "daily"},
        {"forecast_date", localDate(localMidnight(now, offset, dayIndex), offset)},
        {"forecast", partText(region, extended, dayIndex, now)},
        {"season_status", active ? "active" : "inactive"},
        {"season_start", seasonText(start)},
        {"season_end", seasonText(end)},
        {"season_start_formatted", seasonFormatted(start)},
        {"season_end_formatted", seasonFormatted(end)},
        {"next_update_time_local_formatted", TimeText::weekdayName(nextIssue, offset) + " " +
                                                 TimeText::utc(nextIssue + offset * 3600.0).substr(11, 5)},
        {"special_update", ""},
        {"tz_name", TimeText::zoneName(offset)},
        {"tz_name_short", utcOffsetText}};
}

// Writes the part's sentence from the weather at a single place that stands for the whole region.
std::string ForecastService::partText(const Region& region, bool extended, int dayIndex, double now) const {
    if (!inSeason(region, extended, now)) {
        const int start = extended ? region.extendedSeasonStart : region.seasonStart;
        return std::string("Out of season. ") + (extended ? "Extended outlooks" : "Daily forecasts") +
               " resume on " + seasonFormatted(start) + ".";
    }
    const double centreLat = (region.bounds.latMin + region.bounds.latMax) / 2.0;
    const double centreLon = (region.bounds.lonMin + region.bounds.lonMax) / 2.0;
    // The weather station nearest to the region's centre, as long as it lies inside the region;
    // without one the centre itself is the place.
    const SpotRecord* station = spots_->nearest(centreLat, centreLon, [&](const SpotRecord& spot) {
        return spot.type == SpotCodes::weatherStation &&
               region.bounds.contains(spot.latitude(), spot.longitude());
    });
    const WeatherPlace place = station != nullptr ? WeatherPlace::ofSpot(*station)
                                                  : WeatherPlace::atPosition(centreLat, centreLon, *spots_);
    const int offset = place.utcOffsetHours;
    // A daily part covers 09:00 to 18:00 local time, an extended one starts at midnight and runs
    // for whole days.
    const double from = localMidnight(now, offset, dayIndex) + (extended ? 0.0 : 9 * 3600.0);
    const double to = extended ? from + kExtendedDays * kForecastDay : from + 9 * 3600.0;
    // The finest model whose run reaches the end of the part.
    std::vector<ForecastStep> steps;
    for (const ForecastModelInfo* model : place.models()) {
        const ForecastRun run = ForecastModel::latestRun(*model, now);
        // A fine model with a short horizon may serve the near days and then be passed over for a
        // later part. The extended part ends seven days after the issue day's midnight, so it
        // needs a run that reaches that far.
        if (run.endTime >= to) {
            steps = ForecastModel::steps(*model, run, place.climate, place.hasWaves, from, to);
            break;
        }
    }
    // Covers both cases: no model reaches the end of the part, or the chosen run has no steps in
    // it. It also keeps an empty list away from summarise.
    if (steps.empty()) {
        return "No forecast is available.";
    }
    const WindSummary summary = summarise(steps);
    char text[256];
    if (extended) {
        // The end is midnight of the day after the last one, so an hour is taken off to name the
        // last day covered: Thursday to Sunday, not Thursday to Monday.
        std::snprintf(text, sizeof(text), "%s to %s: mostly %s %d to %d knots, strongest on %s.",
                      TimeText::weekdayName(from, offset).c_str(),
                      TimeText::weekdayName(to - 3600.0, offset).c_str(), summary.direction.c_str(),
                      knots(summary.lightest), knots(summary.strongest),
                      TimeText::weekdayName(summary.strongestAt, offset).c_str());
    } else {
        // Gives a text such as "NW 8 to 15 knots, gusts to 21. Sunny. High 18°C." snprintf would
        // cut a longer text to fit the buffer.
        std::snprintf(text, sizeof(text), "%s %d to %d knots, gusts to %d. %s. High %d\u00B0C.",
                      summary.direction.c_str(), knots(summary.lightest), knots(summary.strongest),
                      knots(summary.strongestGust),
                      skyWords(summary.cloud, summary.precipitation, summary.precipKind).c_str(),
                      static_cast<int>(std::lround(summary.highest)));
    }
    return text;
}

} // namespace standin
