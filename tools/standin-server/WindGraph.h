#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/standin-server/Canvas.h"

namespace standin {

struct WeatherPlace;

// One moment of a wind graph, in the graph's unit.
struct WindSample {
    double time = 0.0;
    std::optional<double> lull;
    std::optional<double> average;
    std::optional<double> gust;
    // Degrees the wind comes from.
    std::optional<double> direction;
};

// What a wind graph shows: the readings of the place up to now and a model's
// forecast after it, over a window of time.
struct WindSeries {
    // Seconds since 1970.
    double start = 0.0;
    double end = 0.0;
    double now = 0.0;
    int utcOffsetHours = 0;
    // "kph", "kts", "mps" or "mph".
    std::string unitWord = "mph";
    std::vector<WindSample> observed;
    std::vector<WindSample> forecast;
    // The model the forecast comes from; empty when there is none.
    std::string forecastName;

    // The place's readings in [start, min(end, now)] (thinned to about one
    // per `samplesWidth` / 2 of the window), virtual ones for forecast
    // points when `virtualObservations` is set, and the forecast of the
    // model `modelId` (0 or unknown: the place's finest) after now.
    static WindSeries forPlace(const WeatherPlace& place, double start, double end, double now,
                               const std::string& unitWord, int modelId, bool virtualObservations,
                               double samplesWidth);
};

// How a wind graph is drawn.
struct WindGraphStyle {
    enum class Kind { line1, line2, bar };

    Kind kind = Kind::line1;
    bool arrows = true;
    bool labels = true;
    bool maxSpeed = true;
    bool watermark = true;
    Rgba graphBackground{0, 0, 0, 0};
    Rgba plotBackground{1, 1, 1, 1};
    Rgba axes{0.25, 0.25, 0.25, 1};

    // "line2", "bar"; any other word is "line1".
    static Kind kindNamed(const std::string& word);
};

// The wind graph of a spot as the server draws it: time across (local hours,
// a line at now, night shaded), speed up, the readings as lull, average and
// gust curves or bars, the forecast after now in a lighter dashed form,
// direction arrows along the bottom, the unit, the strongest gust and a
// watermark. Sizes are in the canvas's points, so that a large canvas drawn
// at a small scale (the map's callout graph) comes out as a small picture
// with the same proportions; text too small to read is left out.
class WindGraph {
public:
    static void paint(Canvas& canvas, const WindGraphStyle& style, const WindSeries& series);
};

} // namespace standin
