/*
 * Produces made-up forecasts from a fixed table of models, with runs worked out from the clock
 * rather than stored. A caller picks a model by id or place, gets a run from latestRun() or
 * listedRuns(), and hands both to steps(), which calls stepAt() for each time. A step starts from
 * WeatherModel's conditions for the place and adds smooth noise whose wind, direction and
 * temperature parts grow with the time since the run began. The noise is keyed by place seed,
 * model, run and quantity, so successive runs differ from each other.
 */
#include "tools/standin-server/ForecastModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/Observation.h"
#include "tools/standin-server/SeededRandom.h"
#include "tools/standin-server/WeatherModel.h"

namespace standin {

namespace {

constexpr double kForecastHour = 3600.0;
constexpr int kBlendModelId = -1;
// Model errors wander from one value to the next over this many hours.
constexpr double kErrorKnotHours = 6.0;

// Values run from 11 to 16 and must stay below 64, the space runKey() leaves between two runs.
// Giving two quantities the same value would make their noise move together.
enum ForecastChannel : std::uint64_t {
    windErrorChannel = 11,
    directionErrorChannel,
    temperatureErrorChannel,
    cloudChannel,
    rainChannel,
    swellChannel
};

// Bounds are south, north, west and east in degrees. No box crosses the 180 degree meridian, since
// contains() needs lonMin to be no greater than lonMax.
const GeoBox kNorthAmerica{15.0, 56.0, -135.0, -60.0};
const GeoBox kEurope{28.0, 66.0, -20.0, 45.0};
const GeoBox kAustralasia{-48.0, -10.0, 110.0, 180.0};
const GeoBox kCaliforniaCoast{31.0, 44.0, -127.0, -115.0};
const GeoBox kNorthSeaCoast{49.0, 62.0, -5.0, 13.0};
const GeoBox kMediterraneanCoast{30.0, 47.0, -7.0, 37.0};

// Listed from highest to lowest priority, an order that modelsAt() and modelsIn() preserve. A
// model given no areas covers the whole world. Finer grids get a larger breezeShare, from 0.95 at
// 3 km down to 0.3 at 50 km.
std::vector<ForecastModelInfo> makeModels() {
    std::vector<ForecastModelInfo> list;
    ForecastModelInfo coastal;
    coastal.id = 7;
    coastal.name = "Coastal HD";
    coastal.group = "High resolution";
    coastal.color = "0xbf5f3f";
    coastal.priority = 30;
    coastal.resolutionKm = 3.0;
    coastal.runEveryHours = 12;
    coastal.publishedAfterHours = 4;
    coastal.horizonHours = 48;
    coastal.breezeShare = 0.95;
    coastal.windErrorPerDay = 0.9;
    coastal.areas = {kCaliforniaCoast, kNorthSeaCoast, kMediterraneanCoast};
    list.push_back(coastal);

    ForecastModelInfo regional;
    regional.id = 3;
    regional.name = "Regional";
    regional.group = "Regional";
    regional.color = "0x3fbf7f";
    regional.priority = 20;
    regional.resolutionKm = 9.0;
    regional.runEveryHours = 6;
    regional.publishedAfterHours = 3;
    regional.horizonHours = 84;
    regional.breezeShare = 0.75;
    regional.windErrorPerDay = 0.7;
    regional.areas = {kNorthAmerica, kEurope, kAustralasia};
    list.push_back(regional);

    ForecastModelInfo global;
    global.id = 1;
    global.name = "Global";
    global.group = "Global";
    global.color = "0x3f7fbf";
    global.priority = 10;
    global.resolutionKm = 27.0;
    global.runEveryHours = 6;
    global.publishedAfterHours = 5;
    global.horizonHours = 180;
    global.breezeShare = 0.4;
    global.windErrorPerDay = 0.6;
    global.waves = true;
    list.push_back(global);

    ForecastModelInfo seaState;
    seaState.id = 12;
    seaState.name = "Sea State";
    seaState.group = "Waves";
    seaState.color = "0x3fbfbf";
    seaState.priority = 5;
    seaState.resolutionKm = 50.0;
    seaState.runEveryHours = 12;
    seaState.publishedAfterHours = 6;
    seaState.horizonHours = 144;
    seaState.breezeShare = 0.3;
    seaState.windErrorPerDay = 0.6;
    seaState.waves = true;
    seaState.seaOnly = true;
    list.push_back(seaState);
    return list;
}

// Smooth noise in [-1, 1) that moves between one value every few hours.
double wanderingNoise(std::uint64_t key, double epochSeconds) {
    // Knots are 21600 seconds apart. At 27000 seconds `knots` is 1.25, the eased fraction is
    // 0.0625 * 2.5 = 0.156, and the result lies that far from knot 1's value to knot 2's.
    const double knots = epochSeconds / (kErrorKnotHours * kForecastHour);
    const double knot = std::floor(knots);
    const double fraction = knots - knot;
    // Goes through a signed integer because converting a negative double straight to an unsigned
    // type is undefined; times before the epoch then wrap consistently.
    const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(knot));
    const double from = SeededRandom::signedNoise(key, index);
    const double to = SeededRandom::signedNoise(key, index + 1);
    // Eased, so that the error has no corners.
    const double eased = fraction * fraction * (3.0 - 2.0 * fraction);
    return from + (to - from) * eased;
}

// Multiplying the run id by 64 gives every run its own block of channel numbers, so one run's
// channels never coincide with those of the next.
std::uint64_t runKey(const ForecastModelInfo& model, const ForecastRun& run, const Climate& climate,
                     ForecastChannel channel) {
    return SeededRandom::mix(SeededRandom::mix(climate.seed, static_cast<std::uint64_t>(model.id)),
                             static_cast<std::uint64_t>(run.runId) * 64 + channel);
}

// The hour of day in UTC at which the run starts: 64800 seconds is hour 18, giving "18Z".
std::string runName(double runTime) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02dZ", static_cast<int>(std::fmod(runTime / kForecastHour, 24.0)));
    return text;
}

double snapped(double value, double step) {
    return std::round(value / step) * step;
}

// Tested from cold to warm, so each band begins where the one before ends: 0.5 degrees is still
// freezing rain, 1.0 is ice pellets and 2.0 is rain. Below 0.1 mm the temperature does not matter.
std::string precipitationKind(double millimetres, double celsius) {
    if (millimetres < 0.1) {
        return "none";
    }
    if (celsius <= -1.0) {
        return "snow";
    }
    if (celsius <= 0.5) {
        return "freezing rain";
    }
    if (celsius <= 1.5) {
        return "ice pellets";
    }
    return "rain";
}

} // namespace

bool GeoBox::contains(double latitude, double longitude) const {
    return latitude >= latMin && latitude <= latMax && longitude >= lonMin && longitude <= lonMax;
}

// Two ranges meet when each starts no later than the other ends; boxes that merely share an edge
// count as overlapping.
bool GeoBox::overlaps(const GeoBox& other) const {
    return latMin <= other.latMax && other.latMin <= latMax && lonMin <= other.lonMax &&
           other.lonMin <= lonMax;
}

bool ForecastModelInfo::covers(double latitude, double longitude) const {
    if (areas.empty()) {
        return true;
    }
    const double lon = GeoMath::normalizedLongitude(longitude);
    return std::any_of(areas.begin(), areas.end(),
                       [&](const GeoBox& box) { return box.contains(latitude, lon); });
}

// Built on the first call and kept until the program ends, so the pointers that find(), modelsAt()
// and modelsIn() hand out stay valid.
const std::vector<ForecastModelInfo>& ForecastModel::models() {
    static const std::vector<ForecastModelInfo> list = makeModels();
    return list;
}

const ForecastModelInfo* ForecastModel::find(int modelId) {
    for (const ForecastModelInfo& model : models()) {
        if (model.id == modelId) {
            return &model;
        }
    }
    return nullptr;
}

// Where there are no waves, sea-only models are left out even if their area covers the point.
std::vector<const ForecastModelInfo*> ForecastModel::modelsAt(double latitude, double longitude,
                                                              bool hasWaves) {
    std::vector<const ForecastModelInfo*> found;
    for (const ForecastModelInfo& model : models()) {
        if (model.covers(latitude, longitude) && (hasWaves || !model.seaOnly)) {
            found.push_back(&model);
        }
    }
    return found;
}

// Unlike modelsAt(), this does not look at seaOnly, so sea-only models are included for any box.
std::vector<const ForecastModelInfo*> ForecastModel::modelsIn(const GeoBox& box) {
    std::vector<const ForecastModelInfo*> found;
    for (const ForecastModelInfo& model : models()) {
        if (model.areas.empty() || std::any_of(model.areas.begin(), model.areas.end(),
                                               [&](const GeoBox& area) { return area.overlaps(box); })) {
            found.push_back(&model);
        }
    }
    return found;
}

// A run becomes visible only publishedAfterHours after its start. With runs every 6 hours and a
// delay of 3, 08:00 UTC looks back to 05:00 and gets the 00Z run; from 09:00 on it gets 06Z.
ForecastRun ForecastModel::latestRun(const ForecastModelInfo& model, double now) {
    const double every = model.runEveryHours * kForecastHour;
    const double published = now - model.publishedAfterHours * kForecastHour;
    ForecastRun run;
    run.modelId = model.id;
    run.runTime = std::floor(published / every) * every;
    // Joins the model id to the start hour, counted from the epoch, modulo 100000: model 3 at hour
    // 482130 gives 382130. Ids of one model repeat only after 100000 hours, over 11 years.
    run.runId = static_cast<std::int64_t>(model.id) * 100000 +
                static_cast<std::int64_t>(std::fmod(run.runTime / kForecastHour, 100000.0));
    run.name = runName(run.runTime);
    run.endTime = run.runTime + model.horizonHours * kForecastHour;
    return run;
}

// Stands outside models(), so find() returns null for its id and the listings never contain it.
const ForecastModelInfo& ForecastModel::blend() {
    static const ForecastModelInfo info = [] {
        ForecastModelInfo blended;
        blended.id = kBlendModelId;
        blended.name = "Best Forecast";
        blended.group = "Best Forecast";
        blended.runEveryHours = 6;
        blended.publishedAfterHours = 5;
        blended.horizonHours = 120;
        return blended;
    }();
    return info;
}

std::vector<ForecastRun> ForecastModel::listedRuns(const ForecastModelInfo& model, double now) {
    const ForecastRun newest = latestRun(model, now);
    // Asks for the latest run one second before the newest was published, which yields the run
    // before it. For a 06Z run published at 09:00 the question is put at 08:59:59 and the answer
    // is 00Z.
    ForecastRun previous = latestRun(model, newest.runTime + model.publishedAfterHours * kForecastHour - 1.0);
    // Cut short where the newest run takes over, so the two follow each other instead of
    // overlapping for hours.
    previous.endTime = newest.runTime;
    return {previous, newest};
}

ForecastRun ForecastModel::listedRunAt(const ForecastModelInfo& model, double now, double time) {
    const std::vector<ForecastRun> runs = listedRuns(model, now);
    // A time exactly at the newest run's start belongs to the newest; anything earlier, however
    // old, gets the previous run.
    return time < runs.back().runTime ? runs.front() : runs.back();
}

double ForecastModel::gridLatitude(const ForecastModelInfo& model, double latitude) {
    const double step = model.resolutionKm / GeoMath::kKmPerDegree;
    // Rounding to the nearest grid row can land beyond a pole, hence the clamp.
    return std::clamp(snapped(latitude, step), -90.0, 90.0);
}

double ForecastModel::gridLongitude(const ForecastModelInfo& model, double latitude, double longitude) {
    // Degrees of longitude narrow towards the poles, so the step widens to keep its length in
    // kilometres: at 60 degrees it is twice the step at the equator. The floor of 0.05 keeps the
    // division finite at the poles.
    const double shrink = std::max(0.05, std::cos(latitude * GeoMath::kDegreesToRadians));
    const double step = model.resolutionKm / (GeoMath::kKmPerDegree * shrink);
    return GeoMath::normalizedLongitude(snapped(longitude, step));
}

// The order of the calculations matters: the wind error also feeds gusts and pressure, pressure
// sets cloud, cloud sets humidity and rain, and rain with temperature picks the precipitation
// kind.
ForecastStep ForecastModel::stepAt(const ForecastModelInfo& model, const ForecastRun& run,
                                   const Climate& climate, bool hasWaves, double time) {
    // The model sees the place's weather with the sea breeze its grid
    // resolves; the noise of the place stays the same, so that at short lead
    // times the forecast follows what the station reports.
    Climate seen = climate;
    seen.breezeAmplitude *= model.breezeShare;
    const Observation truth = WeatherModel::conditions(seen, time);
    // Times before the run's start count as zero lead, so they carry no wind, direction or
    // temperature error.
    const double leadDays = std::max(0.0, time - run.runTime) / 86400.0;

    // The noise stays within 1 either way, so a model with 0.9 per day is off by at most 0.9 * 1 *
    // 1.6 = 1.44 after one day and 2.88 after two.
    const double windError = model.windErrorPerDay * leadDays * 1.6 *
                             wanderingNoise(runKey(model, run, climate, windErrorChannel), time);
    const double average = truth.average.value_or(0.0);
    const double wind = std::max(0.0, average + windError);
    // Gusts keep their proportion to the wind: a true 8 gusting 10 gives 1.25, so a forecast of 6
    // gusts 7.5. In a near calm the division would blow up, so the climate's own factor is used.
    const double gustRatio = average > 0.1 ? truth.gust.value_or(average) / average : climate.gustFactor;

    ForecastStep step;
    step.time = time;
    step.latitude = gridLatitude(model, climate.latitude);
    step.longitude = gridLongitude(model, climate.latitude, climate.longitude);
    step.windSpeed = wind;
    step.windGust = wind * gustRatio;
    step.maxWindSpeed = step.windGust;
    for (double offset : {-1800.0, -900.0, 900.0}) {
        const Observation nearby = WeatherModel::conditions(seen, time + offset);
        // Only a positive error is added to the neighbouring gusts; a negative one leaves them as
        // they are. The maximum starts at windGust and so never falls below it.
        step.maxWindSpeed = std::max(step.maxWindSpeed, nearby.gust.value_or(0.0) + std::max(0.0, windError));
    }
    const double directionError =
        12.0 * leadDays * wanderingNoise(runKey(model, run, climate, directionErrorChannel), time);
    // Adding 720 keeps the sum positive before fmod, which does not wrap negative numbers; a
    // result of 360 becomes 0. Over the longest horizon, 180 hours, the error reaches 12 * 7.5 =
    // 90 degrees at most.
    step.windDirection = std::fmod(std::round(truth.direction.value_or(0.0) + directionError) + 720.0, 360.0);
    step.temperature =
        truth.airTemperature.value_or(15.0) +
        0.8 * leadDays * wanderingNoise(runKey(model, run, climate, temperatureErrorChannel), time);
    step.pressure = truth.pressure.value_or(1013.0) + 0.6 * windError;

    // Lows bring cloud and rain.
    const double cloudNoise = wanderingNoise(runKey(model, run, climate, cloudChannel), time);
    // A pressure of 1013 with no noise gives 35 percent. At 1003 with noise 0.5 it is 35 + 35 +
    // 17.5 = 87.5, rounded to 88.
    step.cloudCover =
        std::round(std::clamp(35.0 + 3.5 * (1013.0 - step.pressure) + 35.0 * cloudNoise, 0.0, 100.0));
    step.relativeHumidity =
        std::round(std::clamp(45.0 + 0.4 * step.cloudCover + 10.0 * cloudNoise, 15.0, 100.0));
    if (step.cloudCover >= 75.0) {
        const double showers = std::max(0.0, wanderingNoise(runKey(model, run, climate, rainChannel), time));
        // Cloud of 88 with showers at 0.5 gives 18 / 30 * 3 * 0.5 = 0.9, rounded to a tenth.
        // Negative noise was cut to zero above, so an overcast hour can stay dry.
        step.precipitation = std::round((step.cloudCover - 70.0) / 30.0 * 3.0 * showers * 10.0) / 10.0;
    }
    step.precipType = precipitationKind(step.precipitation, step.temperature);

    // Both the model and the place must have waves; otherwise the wave fields keep their initial
    // values.
    if (model.waves && hasWaves) {
        const double swell = 0.5 + 0.4 * wanderingNoise(runKey(model, run, climate, swellChannel), time);
        // Wind 4 with swell 0.5 gives a height of 0.3 + 0.07 * 8 + 0.5 = 1.36 and, below, a period
        // of 9.5 rounded to 10.
        step.waveHeight = 0.3 + 0.07 * std::pow(wind, 1.5) + std::max(0.0, swell);
        step.wavePeriod = std::round(6.0 + 0.5 * wind + 3.0 * swell);
        step.waveDirection = std::fmod(std::round(climate.prevailingDirection + 20.0 * swell) + 360.0, 360.0);
    }
    return step;
}

std::vector<ForecastStep> ForecastModel::steps(const ForecastModelInfo& model, const ForecastRun& run,
                                               const Climate& climate, bool hasWaves, double from,
                                               double to) {
    // At least one hour, since a zero step would divide by zero below and never advance the loop.
    const double stepSeconds = std::max(1, model.stepHours) * kForecastHour;
    // Rounds down to a whole step so that the step already under way at `from` is included, but
    // never starts before the run. With hourly steps, 10:20 to 12:30 gives 10:00, 11:00 and 12:00.
    const double first = std::max(run.runTime, std::floor(from / stepSeconds) * stepSeconds);
    const double last = std::min(run.endTime, to);
    std::vector<ForecastStep> list;
    // The end is inclusive, and a range wholly outside the run gives an empty list.
    for (double time = first; time <= last; time += stepSeconds) {
        list.push_back(stepAt(model, run, climate, hasWaves, time));
    }
    return list;
}

} // namespace standin
