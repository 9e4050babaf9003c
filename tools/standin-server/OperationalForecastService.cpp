/*
 * Serves written wind forecasts for regions read from a data file, and takes in feedback on them.
 * The constructor fills regions_, which the request handlers then read without a lock; mutex_
 * guards the feedback list. A request finds its regions, works out which issues are out at the
 * current local hour, and has part() build the JSON for each. The wording comes from WeatherModel
 * at the region's centre, so no forecast text is stored. Day boundaries, issue hours and seasons
 * follow each region's nominal clock.
 */
#include "tools/standin-server/OperationalForecastService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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

constexpr const char* kForecastServiceName = "forecast";
constexpr const char* kForecastDataFile = "forecasts.json";
constexpr const char* kForecastSuccessMessage = "OK";
constexpr double kOperationalHour = 3600.0;
constexpr double kOperationalDay = 86400.0;
// Local hours in ascending order. The code below takes front() as the day's first issue and back()
// as its last, so a new hour must keep the order.
constexpr std::array<int, 2> kIssueHours{6, 15};
constexpr std::array<const char*, 12> kMonthNames{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
// Indexed by the result of TimeText::weekday, with Sunday at 0.
constexpr std::array<const char*, 7> kWeekdayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

// A calendar day without a year, so one season definition serves every year. The month decides
// first: June 15 comes before October 1 though its day is larger.
struct ForecastMonthDay {
    int month = 1;
    int day = 1;

    bool operator<=(const ForecastMonthDay& other) const {
        return month < other.month || (month == other.month && day <= other.day);
    }
};

// Reads texts such as "6-15" or "06-15". Anything that isn't text, lacks two numbers or is out of
// range gives nothing, and the caller keeps its default. Days are checked up to 31 whatever the
// month.
std::optional<ForecastMonthDay> forecastMonthDayFrom(const nlohmann::json& text) {
    int month = 0;
    int day = 0;
    if (!text.is_string() ||
        std::sscanf(text.get_ref<const std::string&>().c_str(), "%d-%d", &month, &day) != 2 || month < 1 ||
        month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    return ForecastMonthDay{month, day};
}

// The local midnight before `time`, on the clock `offset` hours from UTC.
double forecastLocalMidnight(double time, int offset) {
    // Shifts to local time, rounds down to a whole day and shifts back. With offset -8, time
    // 100000 is 71200 locally, which rounds down to 0 and returns as 28800. A time exactly at
    // midnight gives itself.
    return std::floor((time + offset * kOperationalHour) / kOperationalDay) * kOperationalDay -
           offset * kOperationalHour;
}

int forecastLocalYear(double time, int offset) {
    return std::stoi(TimeText::local(time, offset).substr(0, 4));
}

// Relies on the text starting like "2030-06-15": characters 5 and 6 hold the month, 8 and 9 the
// day.
ForecastMonthDay forecastLocalMonthDay(double time, int offset) {
    const std::string text = TimeText::local(time, offset);
    return {std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
}

std::string forecastDateText(int year, const ForecastMonthDay& date) {
    char text[16];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year, date.month, date.day);
    return text;
}

// The month must be 1 to 12, as it indexes the table after subtracting one. forecastMonthDayFrom
// and the default dates keep to that.
std::string forecastSpokenDate(const ForecastMonthDay& date) {
    return std::string(kMonthNames[static_cast<std::size_t>(date.month - 1)]) + " " +
           std::to_string(date.day);
}

// The issue times of a daily forecast, newest last: the day's issues up to
// `now`, or yesterday's last one before the first of today.
std::vector<double> forecastIssueTimes(double now, int offset) {
    // At 16:00 this gives today's 06:00 and 15:00, at 10:00 just the 06:00 one, and at 05:00
    // yesterday's 15:00. The list is therefore never empty, and callers use back() on it without a
    // check.
    const double midnight = forecastLocalMidnight(now, offset);
    std::vector<double> issued;
    for (int hour : kIssueHours) {
        if (midnight + hour * kOperationalHour <= now) {
            issued.push_back(midnight + hour * kOperationalHour);
        }
    }
    if (issued.empty()) {
        issued.push_back(midnight - kOperationalDay + kIssueHours.back() * kOperationalHour);
    }
    return issued;
}

// The comparison is strict where forecastIssueTimes allows equality, so at exactly 06:00 that
// issue is already out and the next is 15:00. After the day's last issue it is tomorrow's first.
double forecastNextIssue(double now, int offset) {
    const double midnight = forecastLocalMidnight(now, offset);
    for (int hour : kIssueHours) {
        if (midnight + hour * kOperationalHour > now) {
            return midnight + hour * kOperationalHour;
        }
    }
    return midnight + kOperationalDay + kIssueHours.front() * kOperationalHour;
}

// Joins the region's id with the issue's hour count since 1970, so the same issue has the same
// number in every reply. Region 12 issued at 1700002800 is hour 472223, giving 12 * 100000 + 72223
// = 1272223. The hour part repeats after 100000 hours, a little over eleven years.
std::int64_t forecastPublishedId(std::int64_t forecastId, double issued) {
    return forecastId * 100000 + static_cast<std::int64_t>(issued / kOperationalHour) % 100000;
}

} // namespace

// One entry of the data file: its box, its season and its link to an extended forecast. The centre
// matters beyond the map, since its longitude sets the region's clock and its position picks the
// climate.
struct OperationalForecastService::Region {
    std::int64_t id = 0;
    std::string name;
    std::string type = "daily";
    // Zero means that no extended forecast is linked.
    std::int64_t linkedExtendedId = 0;
    double latMin = 0.0;
    double latMax = 0.0;
    double lonMin = 0.0;
    double lonMax = 0.0;
    double centerLat = 0.0;
    double centerLon = 0.0;
    // These defaults span the whole year, so a region without a readable season is active on any
    // date.
    ForecastMonthDay seasonStart{1, 1};
    ForecastMonthDay seasonEnd{12, 31};
    std::string specialUpdate;

    // Depends on the longitude alone and not on the date, so the offset is the same all year.
    int utcOffset() const { return GeoMath::utcOffsetHours(centerLon); }

    // The season that holds `now`, else the next one, as the years of its
    // first and last day; and whether `now` is in it.
    struct Season {
        int startYear = 0;
        int endYear = 0;
        bool active = false;
    };
    Season seasonAt(double now) const {
        const int year = forecastLocalYear(now, utcOffset());
        const ForecastMonthDay today = forecastLocalMonthDay(now, utcOffset());
        // Take a season from May 15 to September 30. On March 1 it is this year's and inactive, in
        // July this year's and active, and on November 1 it is already next year's and inactive.
        if (seasonStart <= seasonEnd) {
            if (today <= seasonEnd) {
                return {year, year, seasonStart <= today};
            }
            return {year + 1, year + 1, false};
        }
        // A season across the new year.
        if (seasonStart <= today) {
            // Take November 1 to March 31. December 10 falls in the season that starts this year
            // and ends next; February 10, handled below, in the one that started last year; July 1
            // matches neither and gets the coming one, inactive.
            return {year, year + 1, true};
        }
        if (today <= seasonEnd) {
            return {year - 1, year, true};
        }
        return {year, year + 1, false};
    }
};

// A null catalogue is replaced by an empty one, because part() dereferences spots_ without a test.
// If the file has no usable list the service still runs, with no regions: area queries find
// nothing and lookups by id fail.
OperationalForecastService::OperationalForecastService(const DataSet& data,
                                                       std::shared_ptr<const SpotCatalog> spots)
    : spots_(spots ? std::move(spots) : std::make_shared<const SpotCatalog>()) {
    nlohmann::json file = data.load(kForecastDataFile);
    const nlohmann::json* list = fnd::member(file, "forecasts");
    if (!list || !list->is_array()) {
        fnd::Log::error("standin: forecasts.json has no \"forecasts\" list; no forecasts are offered");
        return;
    }
    for (const auto& entry : *list) {
        Region region;
        region.id = fnd::integerForKey(entry, "forecast_id");
        region.name = fnd::textForKey(entry, "forecast_name");
        region.type = fnd::textForKey(entry, "type", "daily");
        region.linkedExtendedId = fnd::integerForKey(entry, "linked_extended_forecast_id");
        region.latMin = fnd::doubleForKey(entry, "lat_min");
        region.latMax = fnd::doubleForKey(entry, "lat_max");
        region.lonMin = fnd::doubleForKey(entry, "lon_min");
        region.lonMax = fnd::doubleForKey(entry, "lon_max");
        const nlohmann::json* center = fnd::member(entry, "center");
        // A centre that isn't a pair is replaced by the middle of the box: latitudes 36 to 40 give
        // 38. Latitude comes first in the pair.
        region.centerLat = center && center->size() == 2 ? fnd::doubleValue((*center)[0])
                                                         : (region.latMin + region.latMax) / 2;
        region.centerLon = center && center->size() == 2 ? fnd::doubleValue((*center)[1])
                                                         : (region.lonMin + region.lonMax) / 2;
        // The two ends fall back separately, so one unreadable date leaves the other in force.
        if (const nlohmann::json* season = fnd::member(entry, "season"); season && season->size() == 2) {
            region.seasonStart = forecastMonthDayFrom((*season)[0]).value_or(region.seasonStart);
            region.seasonEnd = forecastMonthDayFrom((*season)[1]).value_or(region.seasonEnd);
        }
        region.specialUpdate = fnd::textForKey(entry, "special_update");
        regions_.push_back(std::move(region));
    }
}

OperationalForecastService::~OperationalForecastService() = default;

void OperationalForecastService::registerRoutes(Server& server) {
    server.setRoute(restPath(kForecastServiceName, "getAvailableOperationalForecasts"),
                    [this](const Request& request) { return getAvailableOperationalForecasts(request); });
    server.setRoute(restPath(kForecastServiceName, "getOperationalForecast"),
                    [this](const Request& request) { return getOperationalForecast(request); });
    server.setRoute(restPath(kForecastServiceName, "addFeedback"),
                    [this](const Request& request) { return addFeedback(request); });
}

// Returns a pointer into regions_, null for an unknown id; the vector must not change while such a
// pointer is in use. If two entries share an id, the first in the file is found.
const OperationalForecastService::Region* OperationalForecastService::region(std::int64_t id) const {
    auto found = std::find_if(regions_.begin(), regions_.end(), [id](const Region& r) { return r.id == id; });
    return found == regions_.end() ? nullptr : &*found;
}

namespace {

// "W 12-18 mph": the wind's direction, its average and its gust.
std::string forecastWindPhrase(const Observation& conditions, const std::string& windUnit) {
    // Units::wind takes the model's metres per second. A missing average counts as 0 and reads as
    // calm. The limit of 2 applies after conversion: 1 m/s is 2.24 mph, so it is worded with a
    // direction.
    const double average = Units::wind(conditions.average.value_or(0.0), windUnit);
    const double gust = Units::wind(conditions.gust.value_or(0.0), windUnit);
    if (average < 2.0) {
        return "light and variable";
    }
    return SpotTable::compassText(conditions.direction.value_or(0.0)) + " " +
           std::to_string(std::lround(average)) + "-" + std::to_string(std::lround(gust)) + " " +
           Units::windLabel(windUnit);
}

} // namespace

// Builds the JSON of one issue of one region. The issue time sets the published id and the days
// the text speaks of, while now sets the season and the next update. Without withText it stops
// before the climate lookup and windUnit has no effect.
nlohmann::json OperationalForecastService::part(const Region& region, double issued, double now,
                                                bool withText, const std::string& windUnit) const {
    const int offset = region.utcOffset();
    const Region::Season season = region.seasonAt(now);
    nlohmann::json json{{"forecast_id", region.id},
                        {"forecast_name", region.name},
                        {"type", region.type},
                        {"lat_min", region.latMin},
                        {"lat_max", region.latMax},
                        {"lon_min", region.lonMin},
                        {"lon_max", region.lonMax},
                        {"season_start", forecastDateText(season.startYear, region.seasonStart)},
                        {"season_end", forecastDateText(season.endYear, region.seasonEnd)},
                        {"season_start_formatted", forecastSpokenDate(region.seasonStart)},
                        {"season_end_formatted", forecastSpokenDate(region.seasonEnd)},
                        {"season_status", season.active ? "active" : "inactive"},
                        {"linked_extended_forecast_id", region.linkedExtendedId},
                        {"next_update_time_local_formatted",
                         TimeText::local(forecastNextIssue(now, offset), offset).substr(0, 16)},
                        {"special_update", region.specialUpdate},
                        {"tz_name", TimeText::zoneName(offset)},
                        {"tz_name_short", TimeText::zoneAbbreviation(offset)},
                        {"published_forecast_id", forecastPublishedId(region.id, issued)},
                        {"issue_time_local", TimeText::local(issued, offset)}};
    if (!withText) {
        return json;
    }
    const Climate climate = WeatherPlace::climateNear(region.centerLat, region.centerLon, *spots_);
    // Days count from the issue's own date and not from now. At 05:00 the newest issue is
    // yesterday's 15:00 one, so its "Today" is yesterday.
    const double midnight = forecastLocalMidnight(issued, offset);
    // Gives the wind phrase for a local hour some days after the issue's midnight: at(1, 15) looks
    // 86400 + 54000 = 140400 seconds past it.
    auto at = [&](double day, int hour) {
        return forecastWindPhrase(
            WeatherModel::conditions(climate, midnight + day * kOperationalDay + hour * kOperationalHour),
            windUnit);
    };
    std::string text;
    if (region.type == "extended") {
        // Starts at day 2 because the daily text already covers days 0 and 1; five days follow,
        // each judged by its 15:00 wind.
        for (int day = 2; day <= 6; ++day) {
            // Noon lies well inside the day, so the weekday doesn't hinge on how midnight itself
            // is counted.
            const int weekday =
                TimeText::weekday(midnight + day * kOperationalDay + 12 * kOperationalHour, offset);
            text += text.empty() ? "" : " ";
            text += std::string(kWeekdayNames[static_cast<std::size_t>(weekday)]) + ": " + at(day, 15) + ".";
        }
    } else {
        text = "Today: " + at(0, 9) + " in the morning, " + at(0, 15) +
               " in the afternoon. Tonight: " + at(0, 22) + ". Tomorrow: " + at(1, 9) + " in the morning, " +
               at(1, 15) + " in the afternoon.";
    }
    json["forecast"] = text;
    return json;
}

Reply OperationalForecastService::getAvailableOperationalForecasts(const Request& request) {
    auto north = QueryValues::number(request, "max_lat");
    auto south = QueryValues::number(request, "min_lat");
    auto east = QueryValues::number(request, "max_lon");
    auto west = QueryValues::number(request, "min_lon");
    // These are optionals, so a coordinate of 0 counts as given; only a missing or unreadable one
    // is refused.
    if (!north || !south || !east || !west) {
        return Envelope::reply(Envelope::invalidParameter, "The area is missing or malformed");
    }
    const std::string type = QueryValues::lowerCase(request.queryValue("type"));
    const double now = fnd::Clock::now();
    nlohmann::json forecasts = nlohmann::json::array();
    for (const Region& region : regions_) {
        // Two ranges meet when each starts no later than the other ends: 35 to 37 meets 36 to 40,
        // as 36 <= 37 and 35 <= 40. Shared edges count, and min and max make swapped corners give
        // the same box.
        const bool meets = region.latMin <= std::max(*north, *south) &&
                           std::min(*north, *south) <= region.latMax &&
                           region.lonMin <= std::max(*east, *west) && std::min(*east, *west) <= region.lonMax;
        const bool wanted = type.empty() || type == "all" || type == region.type;
        if (meets && wanted) {
            // Lists the newest issue alone and without its text, so the unit passed here doesn't
            // show in the reply.
            forecasts.push_back(
                part(region, forecastIssueTimes(now, region.utcOffset()).back(), now, false, "mph"));
        }
    }
    // Must be read before the list is moved into the reply, since arguments may be evaluated in
    // any order.
    const bool empty = forecasts.empty();
    return Envelope::reply(empty ? Envelope::noData : Envelope::success,
                           empty ? "No forecasts here" : kForecastSuccessMessage,
                           {{"data_date", TimeText::utc(now)}, {"forecasts", std::move(forecasts)}});
}

// Answers with a daily forecast and its extended partner, whichever of the two was asked for. A
// missing, malformed or unknown id ends as notFound.
Reply OperationalForecastService::getOperationalForecast(const Request& request) {
    auto id = QueryValues::integer(request, "forecast_id");
    const Region* requested = id ? region(*id) : nullptr;
    if (!requested) {
        return Envelope::reply(Envelope::notFound, "Forecast not found");
    }
    const Region* daily = requested->type == "daily" ? requested : nullptr;
    if (!daily) {
        // The link is stored on the daily side only, so from an extended forecast the partner is
        // found by searching for the first region that names it.
        auto linking = std::find_if(regions_.begin(), regions_.end(),
                                    [&](const Region& r) { return r.linkedExtendedId == requested->id; });
        daily = linking == regions_.end() ? nullptr : &*linking;
    }
    // May still be null when the link names an id that isn't in the file; the "extended" array
    // then stays empty.
    const Region* extended = requested->type == "extended"           ? requested
                             : daily && daily->linkedExtendedId != 0 ? region(daily->linkedExtendedId)
                                                                     : nullptr;
    const std::string windUnit = Units::fromRequest(request, UnitWords{}).wind;
    const double now = fnd::Clock::now();
    // Both forecasts use the issue times of the requested region's clock, though part() prints
    // them on each region's own.
    const std::vector<double> issued = forecastIssueTimes(now, requested->utcOffset());
    nlohmann::json reply{{"requested_forecast_type", requested->type},
                         {"data_date", TimeText::local(issued.back(), requested->utcOffset())},
                         {"daily_forecasts", nlohmann::json::array()},
                         {"extended", nlohmann::json::array()}};
    // After 15:00 the array holds both of the day's issues, oldest first, and "daily" repeats the
    // newest. Without a daily region the array stays empty and "daily" is absent.
    if (daily) {
        for (double time : issued) {
            reply["daily_forecasts"].push_back(part(*daily, time, now, true, windUnit));
        }
        reply["daily"] = reply["daily_forecasts"].back();
    }
    if (extended) {
        reply["extended"].push_back(part(*extended, issued.back(), now, true, windUnit));
    }
    return Envelope::reply(Envelope::success, kForecastSuccessMessage, std::move(reply));
}

Reply OperationalForecastService::addFeedback(const Request& request) {
    auto forecastId = QueryValues::integer(request, "forecast_id");
    auto publishedForecastId = QueryValues::integer(request, "published_forecast_id");
    std::string text = request.queryValue("feedback");
    // The forecast must exist, whereas the published id need only be a number from 0 up and isn't
    // compared with any issue.
    if (!forecastId || !region(*forecastId)) {
        return Envelope::reply(Envelope::notFound, "Forecast not found");
    }
    if (!publishedForecastId || *publishedForecastId < 0) {
        return Envelope::reply(Envelope::invalidParameter, "published_forecast_id must be a number");
    }
    // Refuses both an empty text and one of nothing but white space. Accepted feedback is kept
    // with its surrounding spaces.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return Envelope::reply(Envelope::invalidParameter, "The feedback is empty");
    }
    std::scoped_lock lock(mutex_);
    // Drops the oldest entry before adding one, so the list stays within kFeedbackLimit however
    // long the server runs.
    if (feedback_.size() >= kFeedbackLimit) {
        feedback_.erase(feedback_.begin());
    }
    feedback_.push_back({*forecastId, *publishedForecastId, std::move(text)});
    return Envelope::reply(Envelope::success, "Thanks for the feedback");
}

// An unknown id gives false, the same as a region out of season.
bool OperationalForecastService::inSeason(std::int64_t forecastId, double epochSeconds) const {
    const Region* found = region(forecastId);
    return found && found->seasonAt(epochSeconds).active;
}

// Copies under the lock, so the caller's list doesn't change when more feedback arrives.
std::vector<OperationalForecastService::Feedback> OperationalForecastService::feedback() const {
    std::scoped_lock lock(mutex_);
    return feedback_;
}

} // namespace standin
