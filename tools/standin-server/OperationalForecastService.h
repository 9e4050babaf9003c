#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class DataSet;
class SpotCatalog;

// The "forecast" service: meteorologists' forecasts for a few regions and the
// feedback readers send on them. A forecast's text is written from the same
// weather the models and stations give, for today and tomorrow (daily) or the
// next days (extended); daily forecasts are issued at 06:00 and 15:00 local
// time. Public, like the spot sets.
//
// Data file "forecasts.json": "forecasts", each with "forecast_id",
// "forecast_name", "type" ("daily" or "extended"),
// "linked_extended_forecast_id", the bounds "lat_min", "lat_max",
// "lon_min", "lon_max", "center" [lat, lon], "season" ["MM-dd", "MM-dd"] and
// an optional "special_update".
class OperationalForecastService : public Service {
public:
    struct Feedback {
        std::int64_t forecastId = 0;
        std::int64_t publishedForecastId = 0;
        std::string text;
    };
    // The feedback kept for tests; older entries go first.
    static constexpr std::size_t kFeedbackLimit = 1000;

    OperationalForecastService(const DataSet& data, std::shared_ptr<const SpotCatalog> spots);
    ~OperationalForecastService() override;

    void registerRoutes(Server& server) override;

    // min_lat, max_lat, min_lon, max_lon (and optionally center_lat,
    // center_lon, type: "all", "daily" or "extended"): "forecasts" whose
    // regions meet the box, without their texts, and "data_date".
    Reply getAvailableOperationalForecasts(const Request& request);
    // forecast_id: "daily" (the latest daily issue), "daily_forecasts" (the
    // day's issues, oldest first, each with its "published_forecast_id"),
    // "extended" (a list with the extended part), "requested_forecast_type"
    // and "data_date". Status 11 for an unknown forecast.
    Reply getOperationalForecast(const Request& request);
    // forecast_id, published_forecast_id, feedback: kept; status 11 for an
    // unknown forecast, 12 for an empty text or a malformed id.
    Reply addFeedback(const Request& request);

    std::vector<Feedback> feedback() const;
    // Whether the forecast is in its season at `epochSeconds`, on the
    // region's own clock; false for an unknown forecast.
    bool inSeason(std::int64_t forecastId, double epochSeconds) const;

private:
    struct Region;
    nlohmann::json part(const Region& region, double issued, double now, bool withText,
                        const std::string& windUnit) const;
    const Region* region(std::int64_t id) const;

    std::vector<Region> regions_;
    std::shared_ptr<const SpotCatalog> spots_;
    mutable std::mutex mutex_;
    std::vector<Feedback> feedback_;
};

} // namespace standin
