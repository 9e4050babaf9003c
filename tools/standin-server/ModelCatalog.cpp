/*
 * Loads the list of forecast models and makes up their runs and point forecasts as JSON. The
 * constructor fills the list; callers then pick a model by id or by place and pass it to summary
 * or forecast. Both take their runs from latestRuns, so run ids and times agree for the same
 * moment. For each step, forecast asks WeatherModel for the conditions at the point's climate and
 * derives sky, rain and nearby wind from them. The noise added here is seeded by climate and hour,
 * so it repeats for repeated requests.
 */
#include "tools/standin-server/ModelCatalog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/SeededRandom.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotTable.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/WeatherModel.h"

namespace standin {

namespace {

constexpr const char* kModelDataFile = "models.json";
constexpr double kModelHour = 3600.0;
// A station this close to the asked position lends the models its climate.
constexpr double kStationClimateRadiusKm = 3.0;
// How far from the point the strongest nearby wind of a step is found.
constexpr double kNearbyWindKm = 8.0;

// Mixed into a climate's seed so that clouds and nearby wind draw on separate noise. Changing a
// number changes the generated figures.
enum ModelNoiseChannel : std::uint64_t { cloudNoise = 41, nearbyNoise };

double roundedModelValue(double value) {
    return std::round(value * 10.0) / 10.0;
}

// "yyyy-MM-dd HH:mm:ss+0000", the form the client parses model times in.
std::string modelUtcText(double epochSeconds) {
    return TimeText::utc(epochSeconds) + "+0000";
}

// A missing edge falls back to the edge of the globe, so an empty entry covers every place.
ModelCatalog::Area modelAreaFrom(const nlohmann::json& entry) {
    ModelCatalog::Area area;
    area.latMin = fnd::doubleForKey(entry, "lat_min", -90.0);
    area.latMax = fnd::doubleForKey(entry, "lat_max", 90.0);
    area.lonMin = fnd::doubleForKey(entry, "lon_min", -180.0);
    area.lonMax = fnd::doubleForKey(entry, "lon_max", 180.0);
    return area;
}

ModelCatalog::Model modelEntryFrom(const nlohmann::json& entry) {
    ModelCatalog::Model model;
    model.id = static_cast<int>(fnd::integerForKey(entry, "model_id"));
    model.name = fnd::textForKey(entry, "model_name", "Model");
    model.group = fnd::textForKey(entry, "group_name");
    model.color = fnd::textForKey(entry, "color", "0x808080");
    model.priority = static_cast<int>(fnd::integerForKey(entry, "priority"));
    // The lower limits of 1 matter: a step of zero would keep the loop in forecast from ending,
    // and latestRuns divides by the run interval.
    model.timeStepHours =
        static_cast<int>(std::max<std::int64_t>(1, fnd::integerForKey(entry, "time_step", 3)));
    model.runEveryHours =
        static_cast<int>(std::max<std::int64_t>(1, fnd::integerForKey(entry, "run_every_hours", 6)));
    model.runDelayHours =
        static_cast<int>(std::max<std::int64_t>(0, fnd::integerForKey(entry, "run_delay_hours", 4)));
    model.horizonHours =
        static_cast<int>(std::max<std::int64_t>(1, fnd::integerForKey(entry, "horizon_hours", 120)));
    // Kept above zero because modelGridded divides by it.
    model.gridDegrees = std::max(0.001, fnd::doubleForKey(entry, "grid_degrees", 0.25));
    model.windFactor = fnd::doubleForKey(entry, "wind_factor", 1.0);
    // Without a list the model has no areas, which meets takes as worldwide.
    if (const nlohmann::json* areas = fnd::member(entry, "areas"); areas && areas->is_array()) {
        for (const auto& area : *areas) {
            model.areas.push_back(modelAreaFrom(area));
        }
    }
    return model;
}

// Two boxes meet when they overlap in both directions; a shared edge is enough. Longitudes do not
// wrap, so an area across 180 degrees needs one box on each side.
bool modelBoxesMeet(const ModelCatalog::Area& a, const ModelCatalog::Area& b) {
    return a.latMin <= b.latMax && b.latMin <= a.latMax && a.lonMin <= b.lonMax && b.lonMin <= a.lonMax;
}

// Joins the model id and the start in hours: model 3 with a run at hour 480000 gets 3480000. The
// remainder keeps the hours within six digits, so ids of one model repeat only after a million
// hours.
std::int64_t modelRunId(const ModelCatalog::Run& run) {
    return static_cast<std::int64_t>(run.model->id) * 1000000 +
           static_cast<std::int64_t>(run.start / kModelHour) % 1000000;
}

std::string modelRunName(const ModelCatalog::Run& run) {
    // Relies on the "yyyy-MM-dd HH:mm:ss" layout, where the hour stands at positions 11 and 12; a
    // run at six gives "06z".
    return TimeText::utc(run.start).substr(11, 2) + "z";
}

// Snaps to the nearest grid line: 43.13 on a 0.25 grid is 172.52 cells, rounded to 173, so 43.25.
// The outer rounding trims the product to three decimals.
double modelGridded(double degrees, double grid) {
    return std::round(std::round(degrees / grid) * grid * 1000.0) / 1000.0;
}

// Cloud, humidity and rain follow the pressure: lows bring weather.
struct ModelSky {
    double cloudCover = 0.0;
    double humidity = 0.0;
    double precipitationChance = 0.0;
    double precipitationMm = 0.0;
};

// With no noise, 1013 gives 40 % cloud, 71 % humidity and no rain. At 1003 cloud reaches 100 %,
// humidity 95 %, the chance of rain 99 % and the amount 59 / 30, about 1.97 mm. Rain gets a chance
// above 55 % cloud, but an amount only once that chance passes 40 %. A missing pressure counts as
// 1013.
ModelSky modelSkyAt(const Climate& climate, const Observation& conditions, double time) {
    const double noise = SeededRandom::signedNoise(SeededRandom::mix(climate.seed, cloudNoise),
                                                   static_cast<std::uint64_t>(time / kModelHour));
    ModelSky sky;
    sky.cloudCover =
        std::clamp(40.0 + (1013.0 - conditions.pressure.value_or(1013.0)) * 6.0 + 20.0 * noise, 0.0, 100.0);
    sky.humidity = std::clamp(55.0 + sky.cloudCover * 0.4, 0.0, 100.0);
    sky.precipitationChance = std::clamp((sky.cloudCover - 55.0) * 2.2, 0.0, 100.0);
    sky.precipitationMm = sky.precipitationChance > 40.0 ? (sky.precipitationChance - 40.0) / 30.0 : 0.0;
    return sky;
}

} // namespace

// Treats the point as a box without extent, so a point on an area's edge is covered.
bool ModelCatalog::Model::covers(double latitude, double longitude) const {
    return meets(Area{latitude, latitude, longitude, longitude});
}

bool ModelCatalog::Model::meets(const Area& box) const {
    return areas.empty() || std::any_of(areas.begin(), areas.end(),
                                        [&box](const Area& area) { return modelBoxesMeet(area, box); });
}

// A null catalog is replaced by an empty one, so climateAt can use spots_ unchecked. Without a
// usable list the catalog stays empty and both model lookups return null.
ModelCatalog::ModelCatalog(const DataSet& data, std::shared_ptr<const SpotCatalog> spots)
    : spots_(spots ? std::move(spots) : std::make_shared<const SpotCatalog>()) {
    nlohmann::json file = data.load(kModelDataFile);
    const nlohmann::json* list = fnd::member(file, "models");
    if (!list || !list->is_array()) {
        fnd::Log::error("standin: models.json has no \"models\" list; no forecast models are offered");
        return;
    }
    for (const auto& entry : *list) {
        models_.push_back(modelEntryFrom(entry));
    }
}

// The first entry wins if an id occurs twice. The pointer leads into models_, so it must not
// outlive the catalog; the same holds for defaultModelAt.
const ModelCatalog::Model* ModelCatalog::model(int id) const {
    auto found = std::find_if(models_.begin(), models_.end(), [id](const Model& m) { return m.id == id; });
    return found == models_.end() ? nullptr : &*found;
}

// The highest priority among the covering models wins, and on a tie the one listed first. Null
// when none covers the place.
const ModelCatalog::Model* ModelCatalog::defaultModelAt(double latitude, double longitude) const {
    const Model* best = nullptr;
    for (const Model& candidate : models_) {
        if (candidate.covers(latitude, longitude) && (!best || candidate.priority > best->priority)) {
            best = &candidate;
        }
    }
    return best;
}

// Newest run first, then the one before it. A run counts as available only after its delay: with
// runs every 6 hours and a delay of 4, 15:00 UTC goes back to 11:00 and down to the 06:00 run;
// from 16:00 on it is the 12:00 run. Each Run points at the model passed in, which must outlive
// it.
std::vector<ModelCatalog::Run> ModelCatalog::latestRuns(const Model& model, double now) const {
    const double every = model.runEveryHours * kModelHour;
    const double newest = std::floor((now - model.runDelayHours * kModelHour) / every) * every;
    return {Run{&model, newest}, Run{&model, newest - every}};
}

nlohmann::json ModelCatalog::summary(const Model& model, double now, int utcOffsetHours) const {
    nlohmann::json runs = nlohmann::json::array();
    for (const Run& run : latestRuns(model, now)) {
        const double end = run.start + model.horizonHours * kModelHour;
        runs.push_back({{"model_run_id", modelRunId(run)},
                        {"model_run_name", modelRunName(run)},
                        {"model_run_time_utc", modelUtcText(run.start)},
                        {"start_time_utc", modelUtcText(run.start)},
                        {"start_time_local", TimeText::zoned(run.start, utcOffsetHours)},
                        {"end_time_utc", modelUtcText(end)},
                        {"end_time_local", TimeText::zoned(end, utcOffsetHours)},
                        {"time_step", model.timeStepHours}});
    }
    return {{"model_id", model.id}, {"model_name", model.name},   {"group_name", model.group},
            {"color", model.color}, {"priority", model.priority}, {"model_runs", std::move(runs)}};
}

// Takes the first station found within the radius, so the order within returns decides between
// several; with none, the climate is made for the point itself.
Climate ModelCatalog::climateAt(double latitude, double longitude) const {
    const auto near = spots_->within(latitude, longitude, kStationClimateRadiusKm);
    return near.empty() ? SpotTable::pointClimate(latitude, longitude) : near.front().spot->climate;
}

nlohmann::json ModelCatalog::forecast(const Model& model, double latitude, double longitude,
                                      const UnitWords& units, double now) const {
    const Climate climate = climateAt(latitude, longitude);
    const Run run = latestRuns(model, now).front();
    const int offset = GeoMath::utcOffsetHours(longitude);
    const double step = model.timeStepHours * kModelHour;
    const double end = run.start + model.horizonHours * kModelHour;
    // Starts at the step now falls in, 09:00 for 10:30 with 3-hour steps, but never before the
    // run: with 24-hour steps and a 06:00 run, 15:00 would go back to midnight, so 06:00 is used.
    const double first = std::max(run.start, std::floor(now / step) * step);

    nlohmann::json steps = nlohmann::json::array();
    // Below any real wind speed, so that even a calm first step counts as the maximum; still
    // negative after the loop if there were no steps.
    double strongest = -1.0;
    nlohmann::json strongestDirection = nullptr;
    nlohmann::json strongestTime = nullptr;
    // The end of the horizon is included. A run whose horizon is already over yields an empty
    // list.
    for (double time = first; time <= end; time += step) {
        const Observation conditions = WeatherModel::conditions(climate, time);
        // The model's factor scales average and gust alike, which makes models differ at the same
        // place; a missing reading counts as 0.
        const double wind = Units::wind(conditions.average.value_or(0.0) * model.windFactor, units.wind);
        const double gust = Units::wind(conditions.gust.value_or(0.0) * model.windFactor, units.wind);
        const double direction = conditions.direction.value_or(0.0);
        // Stays in Celsius because the choice between snow and rain below must not depend on the
        // asked unit.
        const double celsius = conditions.airTemperature.value_or(15.0);
        const ModelSky sky = modelSkyAt(climate, conditions, time);
        // One draw sets both strength and distance: at 0.5 a gust of 20 becomes 23 nearby, 10 km
        // away; at 0 it is 22 at 8 km.
        const double nearby = SeededRandom::signedNoise(SeededRandom::mix(climate.seed, nearbyNoise),
                                                        static_cast<std::uint64_t>(time / kModelHour));
        const std::string directionText = SpotTable::compassText(direction);
        // Below a 30 % chance the type is "none"; from there on it is snow under 1 degree Celsius
        // and rain otherwise. Visibility drops from 16 to 5 km above 60 %. Directions lose their
        // fraction, 359.9 becoming 359.
        steps.push_back(
            {{"model_id", model.id},
             {"model_run_id", modelRunId(run)},
             {"model_run_name", modelRunName(run)},
             {"model_run_time_utc", modelUtcText(run.start)},
             {"model_time_utc", modelUtcText(time)},
             {"model_time_local", TimeText::zoned(time, offset)},
             {"lat", modelGridded(latitude, model.gridDegrees)},
             {"lon", modelGridded(longitude, model.gridDegrees)},
             {"wind_speed", roundedModelValue(wind)},
             {"wind_gust", roundedModelValue(gust)},
             {"wind_dir", static_cast<int>(direction)},
             {"wind_dir_txt", directionText},
             {"max_wind_speed", roundedModelValue(gust * (1.1 + 0.1 * nearby))},
             {"max_wind_speed_distance",
              roundedModelValue(Units::distance(kNearbyWindKm * (1.0 + 0.5 * nearby), units.distance))},
             {"temp", roundedModelValue(Units::temperature(celsius, units.temperature))},
             {"pres", roundedModelValue(conditions.pressure.value_or(1013.0))},
             {"cloud_cover", std::round(sky.cloudCover)},
             {"relative_humidity", std::round(sky.humidity)},
             {"prob_precip", std::round(sky.precipitationChance)},
             {"total_precip", roundedModelValue(sky.precipitationMm)},
             {"precip_type", sky.precipitationChance < 30.0 ? "none" : (celsius < 1.0 ? "snow" : "rain")},
             {"vis", roundedModelValue(
                         Units::distance(sky.precipitationChance > 60.0 ? 5.0 : 16.0, units.distance))},
             {"wave_height", roundedModelValue(Units::feet(conditions.waveHeight.value_or(0.0)))},
             {"wave_period", conditions.wavePeriod.value_or(0.0)},
             {"wave_direction", static_cast<int>(direction)}});
        // Compares unrounded speeds, and only a stronger wind replaces the maximum, so the
        // earliest of equal peaks is reported.
        if (wind > strongest) {
            strongest = wind;
            strongestDirection = directionText;
            strongestTime = TimeText::zoned(time, offset);
        }
    }
    // Without steps the three maximum fields are null rather than zero, which would read as calm.
    return {
        {"model_id", model.id},
        {"model_name", model.name},
        {"model_color", model.color},
        {"units_wind", units.wind},
        {"units_temp", units.temperature},
        {"units_distance", units.distance},
        {"tz_name", TimeText::zoneName(offset)},
        {"local_timezone_short", TimeText::zoneAbbreviation(offset)},
        {"max_wind", strongest < 0 ? nlohmann::json(nullptr) : nlohmann::json(roundedModelValue(strongest))},
        {"max_wind_dir_txt", strongestDirection},
        {"max_wind_time_local", strongestTime},
        {"model_data", std::move(steps)}};
}

} // namespace standin
