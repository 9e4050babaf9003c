#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/standin-server/SpotData.h"
#include "tools/standin-server/Units.h"

namespace standin {

class DataSet;
class SpotCatalog;

// The numerical forecast models of the stand-in and the forecasts they make.
// A forecast is the weather model's own conditions at the forecast time, so
// a station's later readings and the nowcast of a point agree with what the
// models said of them (each model scales the wind by its own factor). Made
// once and never changed: any number of threads may read it.
//
// Data file "models.json": "models", each with "model_id", "model_name",
// "group_name", "color", "priority" (the highest covering model is the
// default at a point), "time_step" (hours), "run_every_hours",
// "run_delay_hours" (how long a run takes to appear), "horizon_hours",
// "grid_degrees", "wind_factor" and "areas" (boxes "lat_min", "lat_max",
// "lon_min", "lon_max"; none: the whole world).
class ModelCatalog {
public:
    struct Area {
        double latMin = -90.0;
        double latMax = 90.0;
        double lonMin = -180.0;
        double lonMax = 180.0;
    };

    struct Model {
        int id = 0;
        std::string name;
        std::string group;
        std::string color;
        int priority = 0;
        int timeStepHours = 3;
        int runEveryHours = 6;
        int runDelayHours = 4;
        int horizonHours = 120;
        double gridDegrees = 0.25;
        double windFactor = 1.0;
        // Empty: the whole world.
        std::vector<Area> areas;

        bool covers(double latitude, double longitude) const;
        bool meets(const Area& box) const;
    };

    // One run of a model: when it started (seconds since 1970).
    struct Run {
        const Model* model = nullptr;
        double start = 0.0;
    };

    ModelCatalog(const DataSet& data, std::shared_ptr<const SpotCatalog> spots);

    const std::vector<Model>& models() const { return models_; }
    const Model* model(int id) const;
    // The covering model of the highest priority; null when none covers.
    const Model* defaultModelAt(double latitude, double longitude) const;

    // The newest run that has appeared by `now`, and the one before it.
    std::vector<Run> latestRuns(const Model& model, double now) const;

    // {"model_id", "model_name", "group_name", "color", "priority",
    // "model_runs": [{"model_run_id", "model_run_name", "model_run_time_utc",
    // "start_time_utc", "start_time_local", "end_time_utc", "end_time_local",
    // "time_step"}]}, local times on the clock `utcOffsetHours` from UTC.
    nlohmann::json summary(const Model& model, double now, int utcOffsetHours) const;

    // The forecast of the newest run at a position from the current step to
    // the run's end: "model_data" (one object per step, in the units asked
    // for; wave heights in feet, pressure in millibars), "max_wind",
    // "max_wind_dir_txt", "max_wind_time_local", and the model's name,
    // colour and zone names.
    nlohmann::json forecast(const Model& model, double latitude, double longitude, const UnitWords& units,
                            double now) const;

    // The climate the models use at a position: the station's own within a
    // few kilometres, otherwise that of a forecast point there.
    Climate climateAt(double latitude, double longitude) const;

private:
    std::vector<Model> models_;
    std::shared_ptr<const SpotCatalog> spots_;
};

} // namespace standin
