#include "tools/standin-server/ModelService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotTable.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherPlace.h"

namespace standin {

namespace {

constexpr const char* kModelServiceName = "model";
constexpr double kModelHour = 3600.0;
constexpr double kMillimetresPerInch = 25.4;

// Divides by a power of ten, so that the result is the double nearest to
// the decimal (1016.9, not 1016.9000000000001).
double roundedTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string localTime(double epochSeconds, int utcOffsetHours) {
    return TimeText::utc(epochSeconds + utcOffsetHours * kModelHour);
}

UnitWords modelUnits(const Request& request) {
    UnitWords fallback;
    fallback.wind = "mph";
    fallback.temperature = "f";
    return Units::fromRequest(request, fallback);
}

} // namespace

ModelService::ModelService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts)
    : SignedInService(kModelServiceName, std::move(spots), std::move(accounts)) {}

ModelService::~ModelService() = default;

void ModelService::registerRoutes(Server& server) {
    route(server, "getAvailableModelsBySpot", &ModelService::getAvailableModelsBySpot);
    route(server, "getModelDataBySpot", &ModelService::getModelDataBySpot);
    route(server, "getModelDataByLatLon", &ModelService::getModelDataByLatLon);
}

Reply ModelService::getAvailableModelsBySpot(const Request& request) {
    PlaceLookup lookup = PlaceLookup::fromRequest(request, spots(), accounts());
    if (!lookup.place) {
        return Envelope::reply(lookup.status, lookup.message);
    }
    const WeatherPlace& place = *lookup.place;
    const double now = fnd::Clock::now();
    nlohmann::json summary = nlohmann::json::array();
    for (const ForecastModelInfo* model : place.models()) {
        const ForecastRun run = ForecastModel::latestRun(*model, now);
        summary.push_back({{"model_id", model->id},
                           {"model_name", model->name},
                           {"resolution_km", model->resolutionKm},
                           {"time_step", model->stepHours},
                           {"model_run_id", run.runId},
                           {"model_run_name", run.name},
                           {"model_run_time_utc", TimeText::utc(run.runTime)},
                           {"start_time_local", localTime(run.runTime, place.utcOffsetHours)},
                           {"end_time_local", localTime(run.endTime, place.utcOffsetHours)}});
    }
    if (summary.empty()) {
        return Envelope::reply(Envelope::noData, "No models for this place");
    }
    return Envelope::reply(
        Envelope::success, "OK",
        {{"model_summary", std::move(summary)}, {"tz_name", TimeText::zoneName(place.utcOffsetHours)}});
}

Reply ModelService::getModelDataBySpot(const Request& request) {
    PlaceLookup lookup = PlaceLookup::fromRequest(request, spots(), accounts());
    if (!lookup.place) {
        return Envelope::reply(lookup.status, lookup.message);
    }
    const WeatherPlace& place = *lookup.place;
    const std::vector<const ForecastModelInfo*> models = place.models();
    const ForecastModelInfo* model = models.empty() ? nullptr : models.front();
    if (request.hasQuery("model_id") && !request.queryValue("model_id").empty()) {
        auto id = QueryValues::integer(request, "model_id");
        if (!id) {
            return Envelope::reply(Envelope::invalidParameter, "model_id is not a number");
        }
        if (*id > 0) {
            model = ForecastModel::find(static_cast<int>(*id));
            if (model == nullptr) {
                return Envelope::reply(Envelope::notFound, "Model not found");
            }
            if (std::find(models.begin(), models.end(), model) == models.end()) {
                return Envelope::reply(
                    Envelope::noData, "The model does not cover this place",
                    {{"model_name", model->name}, {"model_data", nlohmann::json::array()}});
            }
        }
    }
    if (model == nullptr) {
        return Envelope::reply(Envelope::noData, "No models for this place");
    }
    const double now = fnd::Clock::now();
    const ForecastRun run = ForecastModel::latestRun(*model, now);
    const UnitWords units = modelUnits(request);
    nlohmann::json data = nlohmann::json::array();
    for (const ForecastStep& step :
         ForecastModel::steps(*model, run, place.climate, place.hasWaves, now, run.endTime)) {
        data.push_back(stepJson(*model, run, step, place.utcOffsetHours, units));
    }
    return Envelope::reply(Envelope::success, "OK",
                           {{"model_name", model->name},
                            {"model_id", model->id},
                            {"tz_name", TimeText::zoneName(place.utcOffsetHours)},
                            {"units_wind", units.wind},
                            {"units_temp", units.temperature},
                            {"model_data", std::move(data)}});
}

Reply ModelService::getModelDataByLatLon(const Request& request) {
    if (!request.hasQuery("lat") || !request.hasQuery("lon")) {
        return Envelope::reply(Envelope::invalidParameter, "lat and lon are required");
    }
    return getModelDataBySpot(request);
}

nlohmann::json ModelService::stepJson(const ForecastModelInfo& model, const ForecastRun& run,
                                      const ForecastStep& step, int utcOffsetHours, const UnitWords& units) {
    nlohmann::json json = {
        {"lat", roundedTo(step.latitude, 3)},
        {"lon", roundedTo(step.longitude, 3)},
        {"model_id", model.id},
        {"model_run_id", run.runId},
        {"model_run_name", run.name},
        {"model_run_time_utc", TimeText::utc(run.runTime)},
        {"model_time_local", localTime(step.time, utcOffsetHours)},
        {"model_time_utc", TimeText::utc(step.time)},
        {"cloud_cover", step.cloudCover},
        {"max_wind_speed", roundedTo(Units::wind(step.maxWindSpeed, units.wind), 1)},
        {"precip_type", step.precipType},
        {"pres", roundedTo(step.pressure, 1)},
        {"relative_humidity", step.relativeHumidity},
        {"temp", roundedTo(Units::temperature(step.temperature, units.temperature), 1)},
        {"total_precip", roundedTo(step.precipitation / kMillimetresPerInch, 2)},
        {"wind_dir", static_cast<int>(step.windDirection)},
        {"wind_dir_txt", SpotTable::compassText(step.windDirection)},
        {"wind_gust", roundedTo(Units::wind(step.windGust, units.wind), 1)},
        {"wind_speed", roundedTo(Units::wind(step.windSpeed, units.wind), 1)},
    };
    if (step.waveHeight) {
        json["wave_height"] = roundedTo(Units::feet(*step.waveHeight), 1);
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
