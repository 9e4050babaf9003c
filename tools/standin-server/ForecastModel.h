#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/standin-server/SpotData.h"

namespace standin {

// A box of latitudes and longitudes, west to east.
struct GeoBox {
    double latMin = -90.0;
    double latMax = 90.0;
    double lonMin = -180.0;
    double lonMax = 180.0;

    bool contains(double latitude, double longitude) const;
    bool overlaps(const GeoBox& other) const;
};

// One numerical forecast model of the stand-in: where it runs, how fine its
// grid is, when its runs are published and how far they reach.
struct ForecastModelInfo {
    int id = 0;
    std::string name;
    // How the model lists show it: its group, its colour ("0xRRGGBB") and
    // its rank (higher first).
    std::string group;
    std::string color = "0x808080";
    int priority = 0;
    double resolutionKm = 25.0;
    // Runs start at 00 UTC and every runEveryHours after.
    int runEveryHours = 6;
    // A run is published this long after its start.
    int publishedAfterHours = 4;
    int horizonHours = 72;
    int stepHours = 1;
    // The share of a spot's sea breeze the grid is fine enough to resolve.
    double breezeShare = 0.5;
    // Typical wind error in m/s per day of lead time.
    double windErrorPerDay = 0.7;
    // Gives waves (height, period, direction) where the place has waves.
    bool waves = false;
    // Runs over the sea only: places without waves do not get it.
    bool seaOnly = false;
    // Empty: the whole world.
    std::vector<GeoBox> areas;

    bool covers(double latitude, double longitude) const;
};

// One published run of a model.
struct ForecastRun {
    int modelId = 0;
    // Seconds since 1970 of the run's start (its analysis time).
    double runTime = 0.0;
    // Small enough to stay exact in single precision, as clients keep it.
    std::int64_t runId = 0;
    // "06Z".
    std::string name;
    // The last step's time.
    double endTime = 0.0;
};

// One time step of a run, in the units the stand-in keeps (m/s, degrees
// Celsius, millibars, millimetres, metres, seconds).
struct ForecastStep {
    double time = 0.0;
    // The model's grid point nearest to the place.
    double latitude = 0.0;
    double longitude = 0.0;
    double windSpeed = 0.0;
    double windGust = 0.0;
    // The strongest gust within the step's hour.
    double maxWindSpeed = 0.0;
    double windDirection = 0.0;
    double temperature = 0.0;
    double pressure = 1013.0;
    double relativeHumidity = 50.0;
    // Percent.
    double cloudCover = 0.0;
    // Millimetres in the step's hour.
    double precipitation = 0.0;
    // "none", "rain", "snow", "freezing rain" or "ice pellets".
    std::string precipType = "none";
    std::optional<double> waveHeight;
    std::optional<double> wavePeriod;
    std::optional<double> waveDirection;
};

// The stand-in's forecast models, computed from the same weather model that
// gives the observations: at lead time 0 a model shows the spot's weather as
// far as its grid resolves the sea breeze, and its error grows with the lead
// time, differently for each model and run. Everything is a pure function of
// the climate, the model and the clock, so every service that asks (the
// model service, the graph service, the synchronous client's services)
// gets the same numbers. Thread-safe.
class ForecastModel {
public:
    static const std::vector<ForecastModelInfo>& models();
    static const ForecastModelInfo* find(int modelId);

    // The models that cover a position (or touch a box), finest grid first.
    // Sea-only models count only where `hasWaves` says there is sea.
    static std::vector<const ForecastModelInfo*> modelsAt(double latitude, double longitude, bool hasWaves);
    static std::vector<const ForecastModelInfo*> modelsIn(const GeoBox& box);

    // The forecast map's default, id -1: at each place the finest model
    // there, published on a schedule of its own (its runs, steps and
    // horizon), so that the area's list, a point's data and the picture of a
    // step agree wherever the finest model changes.
    static const ForecastModelInfo& blend();

    // The newest run published by `now`.
    static ForecastRun latestRun(const ForecastModelInfo& model, double now);
    // The runs a model list shows, oldest first, one after the other: the run
    // before the newest covers the hours until the newest starts (its end is
    // the newest's start, which is not its step), the newest reaches its
    // horizon. Clients build the map's time steps from the first start to
    // the last end and find a step's run by walking them in this order.
    static std::vector<ForecastRun> listedRuns(const ForecastModelInfo& model, double now);
    // The listed run that forecasts `time`: the newest from its start on,
    // the one before it earlier.
    static ForecastRun listedRunAt(const ForecastModelInfo& model, double now, double time);

    // The run's steps from the step at or before `from` to `to` (both
    // clipped to the run), oldest first.
    static std::vector<ForecastStep> steps(const ForecastModelInfo& model, const ForecastRun& run,
                                           const Climate& climate, bool hasWaves, double from, double to);
    static ForecastStep stepAt(const ForecastModelInfo& model, const ForecastRun& run, const Climate& climate,
                               bool hasWaves, double time);

    // The grid point of the model nearest to a position.
    static double gridLatitude(const ForecastModelInfo& model, double latitude);
    static double gridLongitude(const ForecastModelInfo& model, double latitude, double longitude);
};

} // namespace standin
