/*
 * Answers requests for the forecast models of a place or area, and for one model's steps at a
 * place, as JSON replies. Each handler first turns the request into a place or a box and returns
 * an error reply if it cannot. The list handlers then end in modelListReply; the data handlers
 * pick a model with chooseModel, collect pairs of run and step, and end in modelDataReply, which
 * writes each pair through stepJson. The clock is read once per request and passed down, so the
 * runs and steps of one reply belong to the same moment. Values stay in the model's own units
 * until the JSON is written.
 */
#include "tools/standin-server/ModelService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotTable.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherPlace.h"

namespace standin {

namespace {

constexpr const char* kModelServiceName = "model";
// Seconds in an hour, for zone offsets and for step lengths given in hours.
constexpr double kModelHour = 3600.0;
constexpr double kMillimetresPerInch = 25.4;
// Rain of this much in the hour cuts the visibility.
constexpr double kVisibilityRainMm = 0.5;

// Divides by a power of ten, so that the result is the double nearest to
// the decimal (1016.9, not 1016.9000000000001).
double modelRoundedTo(double value, int decimals) {
    // With one decimal, 1016.94 becomes 10169.4, then 10169, then 1016.9. Halves go away from
    // zero: 2.25 gives 2.3 and -2.25 gives -2.3.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Shifts the instant by the offset and formats it as if it were UTC: with -8, 20:00 UTC reads
// 12:00. The shifted number is good only for this text; comparisons and run lookups need the
// unshifted seconds.
std::string localTime(double epochSeconds, int utcOffsetHours) {
    return TimeText::utc(epochSeconds + utcOffsetHours * kModelHour);
}

// Heavy cloud makes rain likely; a step with rain has it for certain.
double precipitationChance(const ForecastStep& step) {
    // Even a trace of rain counts, whatever the cloud cover says, so a step never shows rain with
    // a chance below 100.
    if (step.precipitation > 0.0) {
        return 100.0;
    }
    // Cover of 60 percent or less gives 0, 80 gives 40 and a full 100 gives 80, so a dry step
    // stays below the 100 of a rainy one.
    return std::round(std::clamp((step.cloudCover - 60.0) * 2.0, 0.0, 90.0));
}

// "yyyy-MM-dd HH:mm:ss-0800": the clients read the local times of runs with
// their offset, as the area's time-step list is built from them.
std::string runLocalTime(double epochSeconds, int utcOffsetHours) {
    // The sign is written apart from the digits, which is why the hours go through abs: -8 gives
    // "-0800" and 5 gives "+0500". Offsets are whole hours, so the minutes are a fixed "00".
    char offset[16];
    std::snprintf(offset, sizeof(offset), "%c%02d00", utcOffsetHours < 0 ? '-' : '+',
                  std::abs(utcOffsetHours));
    return localTime(epochSeconds, utcOffsetHours) + offset;
}

// "yyyy-MM-dd HH:mm:ss+0000": the synchronous client reads model times in
// this form.
std::string modelUtcText(double epochSeconds) {
    return TimeText::utc(epochSeconds) + "+0000";
}

// A fresh UnitWords supplies the defaults for the units that the request does not name.
UnitWords modelUnits(const Request& request) {
    return Units::fromRequest(request, UnitWords{});
}

// Empty for a missing, unreadable or out-of-range value, so callers need a single test. The poles
// themselves pass, while a NaN fails the comparison and is refused too.
std::optional<double> modelLatitude(const Request& request, const char* key) {
    auto value = QueryValues::number(request, key);
    return value && std::fabs(*value) <= 90.0 ? value : std::nullopt;
}

// Same contract as modelLatitude, with both -180 and 180 accepted.
std::optional<double> modelLongitude(const Request& request, const char* key) {
    auto value = QueryValues::number(request, key);
    return value && std::fabs(*value) <= 180.0 ? value : std::nullopt;
}

// The run time and the start time are the same instant, run.runTime; only the local form carries
// the zone's offset. The step length comes from the model, as it is the same for each of its runs.
nlohmann::json modelRunJson(const ForecastModelInfo& model, const ForecastRun& run, int utcOffsetHours) {
    return {{"model_run_id", run.runId},
            {"model_run_name", run.name},
            {"model_run_time_utc", modelUtcText(run.runTime)},
            {"start_time_utc", modelUtcText(run.runTime)},
            {"start_time_local", runLocalTime(run.runTime, utcOffsetHours)},
            {"end_time_utc", modelUtcText(run.endTime)},
            {"end_time_local", runLocalTime(run.endTime, utcOffsetHours)},
            {"time_step", model.stepHours}};
}

// The newest run is written twice: flattened into the model's own fields and again within
// "model_runs". Both lookups get the same `now`, so a run that appears while the reply is being
// built cannot make them disagree.
nlohmann::json modelSummaryJson(const ForecastModelInfo& model, double now, int utcOffsetHours) {
    nlohmann::json runs = nlohmann::json::array();
    for (const ForecastRun& run : ForecastModel::listedRuns(model, now)) {
        runs.push_back(modelRunJson(model, run, utcOffsetHours));
    }
    const ForecastRun newest = ForecastModel::latestRun(model, now);
    return {{"model_id", model.id},
            {"model_name", model.name},
            {"group_name", model.group},
            {"color", model.color},
            {"priority", model.priority},
            {"resolution_km", model.resolutionKm},
            {"time_step", model.stepHours},
            {"model_run_id", newest.runId},
            {"model_run_name", newest.name},
            {"model_run_time_utc", modelUtcText(newest.runTime)},
            {"start_time_local", runLocalTime(newest.runTime, utcOffsetHours)},
            {"end_time_local", runLocalTime(newest.endTime, utcOffsetHours)},
            {"model_runs", std::move(runs)}};
}

// The model lists of every method, for the place at `latitude`,
// `longitude`. With `blended`, an area's list ends with the blend of its
// models (id -1, the forecast map's default): at each place the finest model
// there, on the blend's own schedule.
Reply modelListReply(const std::vector<const ForecastModelInfo*>& models, double latitude, double longitude,
                     int utcOffsetHours, bool blended = false) {
    // One reading serves every model's runs and the current times in the reply.
    const double now = fnd::Clock::now();
    nlohmann::json summary = nlohmann::json::array();
    for (const ForecastModelInfo* model : models) {
        summary.push_back(modelSummaryJson(*model, now, utcOffsetHours));
    }
    // The blend is made of the area's models, so it is left out when there are none. Adding it
    // regardless would make the list non-empty and hide the "no data" status below.
    if (blended && !models.empty()) {
        summary.push_back(modelSummaryJson(ForecastModel::blend(), now, utcOffsetHours));
    }
    // Must be read before the reply is put together, because the list is moved into the body there
    // and its state afterwards says nothing about whether models were found.
    const bool empty = summary.empty();
    return Envelope::reply(empty ? Envelope::noData : Envelope::success,
                           empty ? "No models for this place" : "OK",
                           {{"lat", latitude},
                            {"lon", longitude},
                            {"tz_name", TimeText::zoneName(utcOffsetHours)},
                            {"local_timezone", TimeText::zoneName(utcOffsetHours)},
                            {"local_timezone_short", TimeText::zoneAbbreviation(utcOffsetHours)},
                            {"local_utc_offset", std::to_string(utcOffsetHours)},
                            {"current_time_utc", modelUtcText(now)},
                            {"current_time_local", localTime(now, utcOffsetHours)},
                            {"model_summary", std::move(summary)}});
}

Reply badModelPosition() {
    return Envelope::reply(Envelope::invalidParameter, "The position or area is missing or malformed");
}

} // namespace

// The base class takes both stores; the handlers reach them again through spots() and accounts().
ModelService::ModelService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts)
    : SignedInService(kModelServiceName, std::move(spots), std::move(accounts)) {}

ModelService::~ModelService() = default;

// Each route name equals the name of the method behind it. A new handler needs its own line here
// to be reached by a request.
void ModelService::registerRoutes(Server& server) {
    route(server, "getAvailableModelsBySpot", &ModelService::getAvailableModelsBySpot);
    route(server, "getAvailableModelsByArea", &ModelService::getAvailableModelsByArea);
    route(server, "getAvailableModelsByLatLon", &ModelService::getAvailableModelsByLatLon);
    route(server, "getModelDataBySpot", &ModelService::getModelDataBySpot);
    route(server, "getModelDataByLatLon", &ModelService::getModelDataByLatLon);
}

// Lists the models at the place itself, with the place's own coordinates and offset. When the
// lookup finds no place, its status and message become the reply unchanged.
Reply ModelService::getAvailableModelsBySpot(const Request& request) {
    PlaceLookup lookup = PlaceLookup::fromRequest(request, spots(), accounts());
    if (!lookup.place) {
        return Envelope::reply(lookup.status, lookup.message);
    }
    const WeatherPlace& place = *lookup.place;
    return modelListReply(place.models(), place.latitude(), place.longitude(), place.utcOffsetHours);
}

// All four edges are required; one bad edge rejects the whole request instead of being replaced by
// a default.
Reply ModelService::getAvailableModelsByArea(const Request& request) {
    auto north = modelLatitude(request, "max_lat");
    auto south = modelLatitude(request, "min_lat");
    auto east = modelLongitude(request, "max_lon");
    auto west = modelLongitude(request, "min_lon");
    if (!north || !south || !east || !west) {
        return badModelPosition();
    }
    // Ordering each pair lets the client send the edges either way round: max_lat 30 with min_lat
    // 40 still gives the box from 30 to 40.
    const GeoBox box{std::min(*south, *north), std::max(*south, *north), std::min(*west, *east),
                     std::max(*west, *east)};
    // The centre stands for the whole area, so one zone offset applies to all local times: edges
    // at -130 and -110 give the offset for -120.
    const double longitude = (box.lonMin + box.lonMax) / 2.0;
    return modelListReply(ForecastModel::modelsIn(box), (box.latMin + box.latMax) / 2.0, longitude,
                          GeoMath::utcOffsetHours(longitude), true);
}

// Takes only a position, not a spot id, and echoes the requested coordinates. The place built from
// them supplies the models and the offset.
Reply ModelService::getAvailableModelsByLatLon(const Request& request) {
    auto latitude = modelLatitude(request, "lat");
    auto longitude = modelLongitude(request, "lon");
    if (!latitude || !longitude) {
        return badModelPosition();
    }
    const WeatherPlace place = WeatherPlace::atPosition(*latitude, *longitude, spots());
    return modelListReply(place.models(), *latitude, *longitude, place.utcOffsetHours);
}

namespace {

// The model whose values a place's data shows and the model whose runs
// they come from: a model of its own, or the blend (model_id absent, 0 or
// less), whose values are the place's finest model's on the blend's runs.
struct ModelChoice {
    // Null when no model covers the place; chooseModel then sets `problem`.
    const ForecastModelInfo* values = nullptr;
    // Gives the runs, and also the name, id and colour that the reply shows. Differs from `values`
    // only for the blend.
    const ForecastModelInfo* schedule = nullptr;
    // When set, this is the finished reply: callers return it before they touch either pointer.
    std::optional<Reply> problem;
};

// Starts from the default and lets a positive model_id replace both pointers. With
// `blendOnItsOwnRuns`, model_id 0 gives the finest model's values on the blend's runs, while a
// valid id of 5 gives model 5 for both. Without the flag, the default is the finest model on its
// own runs.
ModelChoice chooseModel(const Request& request, const WeatherPlace& place, bool blendOnItsOwnRuns) {
    const std::vector<const ForecastModelInfo*> models = place.models();
    ModelChoice choice;
    // The place's list runs from finest to coarsest, so its first entry is the finest model.
    choice.values = models.empty() ? nullptr : models.front();
    choice.schedule = blendOnItsOwnRuns ? &ForecastModel::blend() : choice.values;
    // An empty model_id counts as absent, not as a malformed number.
    if (request.hasQuery("model_id") && !request.queryValue("model_id").empty()) {
        auto id = QueryValues::integer(request, "model_id");
        if (!id) {
            choice.problem = Envelope::reply(Envelope::invalidParameter, "model_id is not a number");
            return choice;
        }
        // Zero and negative ids keep the default, so a client may send back the blend's -1 from
        // the area list.
        if (*id > 0) {
            // An unknown id and a known model that does not reach the place get different
            // statuses, hence the search among all models before the one among the place's.
            const ForecastModelInfo* model = ForecastModel::find(static_cast<int>(*id));
            if (model == nullptr) {
                choice.problem = Envelope::reply(Envelope::notFound, "Model not found");
                return choice;
            }
            // Compares addresses, not ids, so it relies on find() and place.models() pointing to
            // the same model objects.
            if (std::find(models.begin(), models.end(), model) == models.end()) {
                choice.problem = Envelope::reply(
                    Envelope::noData, "The model does not cover this place",
                    {{"model_name", model->name}, {"model_data", nlohmann::json::array()}});
                return choice;
            }
            choice.values = model;
            choice.schedule = model;
        }
    }
    // Reached without a model only if no positive id was given, since an id checked against an
    // empty list has already returned. Past this point a choice without a problem has both
    // pointers set.
    if (choice.values == nullptr) {
        choice.problem = Envelope::reply(Envelope::noData, "No models for this place");
    }
    return choice;
}

// Writes the steps in the order given and finds the strongest wind on the way. It takes only the
// schedule from the choice, as the values are already in the steps. Needs a choice without a
// problem.
Reply modelDataReply(const ModelChoice& choice, const WeatherPlace& place,
                     const std::vector<std::pair<ForecastRun, ForecastStep>>& steps, const UnitWords& units) {
    const ForecastModelInfo& shown = *choice.schedule;
    nlohmann::json data = nlohmann::json::array();
    // Points into `steps`, which outlives the loop. The loop must therefore bind by reference: a
    // copy of each pair would leave this dangling.
    const ForecastStep* strongest = nullptr;
    for (const auto& [run, step] : steps) {
        data.push_back(ModelService::stepJson(shown, run, step, place.utcOffsetHours, units));
        // The strict comparison keeps the earliest of equal winds: for 10, 14, 14 the time
        // reported is that of the first 14.
        if (!strongest || step.windSpeed > strongest->windSpeed) {
            strongest = &step;
        }
    }
    // The three maximum fields start as null and stay so when there are no steps, so clients find
    // the keys in either case.
    nlohmann::json reply = {{"model_name", shown.name},
                            {"model_id", shown.id},
                            {"model_color", shown.color},
                            {"tz_name", TimeText::zoneName(place.utcOffsetHours)},
                            {"local_timezone_short", TimeText::zoneAbbreviation(place.utcOffsetHours)},
                            {"units_wind", units.wind},
                            {"units_temp", units.temperature},
                            {"units_distance", units.distance},
                            {"max_wind", nullptr},
                            {"max_wind_dir_txt", nullptr},
                            {"max_wind_time_local", nullptr}};
    if (strongest) {
        // The same rounding as the steps, so that the highest step equals it.
        reply["max_wind"] = modelRoundedTo(Units::wind(strongest->windSpeed, units.wind), 1);
        reply["max_wind_dir_txt"] = SpotTable::compassText(strongest->windDirection);
        reply["max_wind_time_local"] = localTime(strongest->time, place.utcOffsetHours);
    }
    reply["model_data"] = std::move(data);
    return Envelope::reply(Envelope::success, "OK", std::move(reply));
}

} // namespace

// Gives the newest run only, from now to its end. With the flag false, values and schedule are the
// same model, so the run found for one fits the other.
Reply ModelService::getModelDataBySpot(const Request& request) {
    PlaceLookup lookup = PlaceLookup::fromRequest(request, spots(), accounts());
    if (!lookup.place) {
        return Envelope::reply(lookup.status, lookup.message);
    }
    const WeatherPlace& place = *lookup.place;
    const ModelChoice choice = chooseModel(request, place, false);
    if (choice.problem) {
        return *choice.problem;
    }
    const double now = fnd::Clock::now();
    const ForecastRun run = ForecastModel::latestRun(*choice.values, now);
    std::vector<std::pair<ForecastRun, ForecastStep>> steps;
    for (const ForecastStep& step :
         ForecastModel::steps(*choice.values, run, place.climate, place.hasWaves, now, run.endTime)) {
        steps.emplace_back(run, step);
    }
    return modelDataReply(choice, place, steps, modelUnits(request));
}

// A point on the forecast map is asked for the steps of the map's time-step
// list: every step of the listed runs, from the first run's start, each from
// the run that holds it.
Reply ModelService::getModelDataByLatLon(const Request& request) {
    // The lookup below would also accept a spot id, so the position is demanded first. This tests
    // only that both keys are there, not what they hold.
    if (!request.hasQuery("lat") || !request.hasQuery("lon")) {
        return Envelope::reply(Envelope::invalidParameter, "lat and lon are required");
    }
    PlaceLookup lookup = PlaceLookup::fromRequest(request, spots(), accounts());
    if (!lookup.place) {
        return Envelope::reply(lookup.status, lookup.message);
    }
    const WeatherPlace& place = *lookup.place;
    const ModelChoice choice = chooseModel(request, place, true);
    if (choice.problem) {
        return *choice.problem;
    }
    const double now = fnd::Clock::now();
    const std::vector<ForecastRun> runs = ForecastModel::listedRuns(*choice.schedule, now);
    // At least one hour, because a step of zero would keep the loop below from ever advancing.
    const double stepSeconds = std::max(1, choice.schedule->stepHours) * kModelHour;
    std::vector<std::pair<ForecastRun, ForecastStep>> steps;
    // Relies on the listed runs being non-empty and oldest first. The end is included: a first
    // start at hour 0, a last end at hour 12 and a 3-hour step give five steps. Unlike
    // getModelDataBySpot, it does not skip steps already past.
    for (double time = runs.front().runTime; time <= runs.back().endTime; time += stepSeconds) {
        // The run comes from the schedule but the values from the other model, which is how the
        // blend shows the finest model's weather under its own run ids. Passing the same `now`
        // keeps the choice within the runs listed above.
        const ForecastRun run = ForecastModel::listedRunAt(*choice.schedule, now, time);
        steps.emplace_back(run,
                           ForecastModel::stepAt(*choice.values, run, place.climate, place.hasWaves, time));
    }
    return modelDataReply(choice, place, steps, modelUnits(request));
}

// Converts wind, temperature and visibility to the units asked for; pressure is only rounded.
// `model` supplies nothing but the id, so for the blend the caller passes the schedule's model.
nlohmann::json ModelService::stepJson(const ForecastModelInfo& model, const ForecastRun& run,
                                      const ForecastStep& step, int utcOffsetHours, const UnitWords& units) {
    // Precipitation arrives in millimetres and leaves in inches: 12.7 gives 0.5. Visibility has
    // just two values before conversion, the lower one from kVisibilityRainMm upwards. The numeric
    // wind direction drops its fraction, so 359.7 becomes 359, while the compass text is made from
    // the full value.
    nlohmann::json json = {
        {"lat", modelRoundedTo(step.latitude, 3)},
        {"lon", modelRoundedTo(step.longitude, 3)},
        {"model_id", model.id},
        {"model_run_id", run.runId},
        {"model_run_name", run.name},
        {"model_run_time_utc", modelUtcText(run.runTime)},
        {"model_time_local", localTime(step.time, utcOffsetHours)},
        {"model_time_utc", modelUtcText(step.time)},
        {"cloud_cover", step.cloudCover},
        {"max_wind_speed", modelRoundedTo(Units::wind(step.maxWindSpeed, units.wind), 1)},
        // The strongest wind of the step is the point's own.
        {"max_wind_speed_distance", 0.0},
        {"precip_type", step.precipType},
        {"pres", modelRoundedTo(step.pressure, 1)},
        {"relative_humidity", step.relativeHumidity},
        {"prob_precip", precipitationChance(step)},
        {"temp", modelRoundedTo(Units::temperature(step.temperature, units.temperature), 1)},
        {"total_precip", modelRoundedTo(step.precipitation / kMillimetresPerInch, 2)},
        {"vis",
         modelRoundedTo(Units::distance(step.precipitation >= kVisibilityRainMm ? 5.0 : 16.0, units.distance),
                        1)},
        {"wind_dir", static_cast<int>(step.windDirection)},
        {"wind_dir_txt", SpotTable::compassText(step.windDirection)},
        {"wind_gust", modelRoundedTo(Units::wind(step.windGust, units.wind), 1)},
        {"wind_speed", modelRoundedTo(Units::wind(step.windSpeed, units.wind), 1)},
    };
    // The wave fields are tested one by one and left out when absent, so a missing key means no
    // wave data, which differs from a height of zero.
    if (step.waveHeight) {
        json["wave_height"] = modelRoundedTo(Units::feet(*step.waveHeight), 1);
    }
    if (step.wavePeriod) {
        json["wave_period"] = *step.wavePeriod;
    }
    if (step.waveDirection) {
        json["wave_direction"] = static_cast<int>(*step.waveDirection);
    }
    return json;
}

} // namespace standin
