#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;
class SpotCatalog;
struct ForecastModelInfo;
struct ForecastRun;
struct ForecastStep;
struct UnitWords;
struct WeatherPlace;

// The "model" service: the forecast models of a place or an area and one
// model's hourly time steps at a place, computed by ForecastModel from the
// weather that the spot service reports. Both clients read it: the queued
// model requests and the synchronous client.
//
// A place is given by "spot_id", "fav_spot_id" (the session's account) or
// "lat" and "lon" (see PlaceLookup). Values come in mph, degrees Fahrenheit
// and miles unless "units_wind", "units_temp" or "units_distance" say
// otherwise; pressure in millibars, wave height in feet, total precipitation
// in inches, cloud cover, humidity and the chance of precipitation in
// percent. UTC times are written "yyyy-MM-dd HH:mm:ss+0000", local times
// "yyyy-MM-dd HH:mm:ss".
class ModelService : public SignedInService {
public:
    ModelService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts);
    ~ModelService() override;

    void registerRoutes(Server& server) override;

    // The model lists: "model_summary", one entry per model, finest first:
    // "model_id", "model_name", "group_name", "color", "priority",
    // "resolution_km", "time_step" (hours), the newest run's
    // "model_run_id", "model_run_name", "model_run_time_utc",
    // "start_time_local", "end_time_local" (these two of runs with the
    // offset: "yyyy-MM-dd HH:mm:ss-0800"), and "model_runs" (the run
    // before the newest and the newest, each with its ids, name and start and
    // end times in UTC and local time, and "time_step"); with the place's "lat",
    // "lon", "tz_name", "local_timezone", "local_timezone_short",
    // "local_utc_offset", "current_time_utc" and "current_time_local".
    // No model: status 6. The runs are those of ForecastModel::listedRuns,
    // oldest first.
    Reply getAvailableModelsBySpot(const Request& request);
    // max_lat, max_lon, min_lat, min_lon: the models that meet the box, for
    // the box's centre, and last their blend: model_id -1, "Best Forecast",
    // with the blend's runs.
    Reply getAvailableModelsByArea(const Request& request);
    // lat, lon: the models that cover the point.
    Reply getAvailableModelsByLatLon(const Request& request);
    // model_id (absent, 0 or less: the place's finest model): "model_name",
    // "model_id", "model_color", "tz_name", "local_timezone_short", the
    // units, "max_wind" with "max_wind_dir_txt" and "max_wind_time_local",
    // and "model_data", the newest run's steps from the current hour on. A
    // model that does not cover the place: status 6.
    Reply getModelDataBySpot(const Request& request);
    // lat, lon: the same for a point, with every step of the listed runs
    // from the first run's start, each from the run that holds it, so that
    // every step of the forecast map's list has its data; model_id absent, 0
    // or less is the blend.
    Reply getModelDataByLatLon(const Request& request);

    // One step as the replies carry it.
    static nlohmann::json stepJson(const ForecastModelInfo& model, const ForecastRun& run,
                                   const ForecastStep& step, int utcOffsetHours, const UnitWords& units);
};

} // namespace standin
