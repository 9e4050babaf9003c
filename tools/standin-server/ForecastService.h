#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class DataSet;
class SpotCatalog;

// The "forecast" service: meteorologists' (operational) forecasts of a few
// regions, each with daily parts for the next days and an extended outlook,
// in or out of its season. The words are written from the region's forecast
// model, so they agree with the model service.
//
// Data file "forecasts.json": "forecasts", each with "forecast_id",
// "forecast_name", "type", the bounds "lat_min", "lat_max", "lon_min",
// "lon_max", and the seasons of the daily and the extended parts as
// ["MM-dd", "MM-dd"] ("season", "extended_season"; a season may run over the
// new year).
class ForecastService : public Service {
public:
    struct Region {
        int id = 0;
        std::string name;
        std::string type;
        GeoBox bounds;
        // Month * 100 + day.
        int seasonStart = 101;
        int seasonEnd = 1231;
        int extendedSeasonStart = 101;
        int extendedSeasonEnd = 1231;
    };

    static constexpr int kDailyParts = 3;

    ForecastService(const DataSet& data, std::shared_ptr<const SpotCatalog> spots);
    ~ForecastService() override;

    void registerRoutes(Server& server) override;

    // max_lat, min_lat, max_lon, min_lon (all required), type ("all", or one
    // type word): "data_date" and "forecasts" whose region meets the box,
    // each with "forecast_id", "forecast_name", "type", the bounds, the
    // seasons and "season_status"; none: status 6.
    Reply getAvailableOperationalForecasts(const Request& request);
    // forecast_id: "forecast_id", "forecast_name", "data_date",
    // "requested_forecast_type", "daily_forecasts" (the parts of the next
    // days, or one out-of-season notice), "extended" (a list of one part)
    // and "daily" (the first daily part). Every part has "forecast_id",
    // "published_forecast_id", "forecast_name", "type", "forecast_date",
    // "forecast" (the text), "season_status" ("active" in season, else
    // "inactive"), "season_start", "season_end" and their "_formatted"
    // forms, "next_update_time_local_formatted", "special_update", "tz_name"
    // and "tz_name_short". Unknown id: status 11.
    Reply getOperationalForecast(const Request& request);

    const std::vector<Region>& regions() const { return regions_; }
    const Region* region(int id) const;
    // Whether the daily (or extended) part of the region is in season at
    // `epochSeconds`, in the region's own time.
    bool inSeason(const Region& region, bool extended, double epochSeconds) const;

private:
    nlohmann::json part(const Region& region, bool extended, int dayIndex, double now) const;
    std::string partText(const Region& region, bool extended, int dayIndex, double now) const;
    int utcOffsetOf(const Region& region) const;

    std::vector<Region> regions_;
    std::shared_ptr<const SpotCatalog> spots_;
};

} // namespace standin
