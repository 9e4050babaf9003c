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

// The "model" service: the forecast models of a place and one model's hourly
// time steps there, computed by ForecastModel from the weather that the spot
// service reports.
//
// A place is given by "spot_id", "fav_spot_id" (the session's account) or
// "lat" and "lon" (see PlaceLookup). Values come in mph and degrees
// Fahrenheit unless "units_wind" or "units_temp" say otherwise; pressure in
// millibars, wave height in feet, total precipitation in inches, cloud cover
// and humidity in percent.
class ModelService : public SignedInService {
public:
    ModelService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts);
    ~ModelService() override;

    void registerRoutes(Server& server) override;

    // "model_summary": one entry per model that covers the place, finest
    // first: "model_id", "model_name", "resolution_km", "time_step" (hours),
    // "model_run_id", "model_run_name", "model_run_time_utc",
    // "start_time_local", "end_time_local"; and the place's "tz_name".
    Reply getAvailableModelsBySpot(const Request& request);
    // model_id (absent, 0 or less: the place's finest model): "model_name",
    // "model_id", "tz_name" and "model_data", the run's steps from the
    // current hour on. A model that does not cover the place: status 6.
    Reply getModelDataBySpot(const Request& request);
    Reply getModelDataByLatLon(const Request& request);

    // One step as the replies carry it.
    static nlohmann::json stepJson(const ForecastModelInfo& model, const ForecastRun& run,
                                   const ForecastStep& step, int utcOffsetHours, const UnitWords& units);
};

} // namespace standin
