#pragma once

#include <optional>
#include <string_view>

#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/ForecastModel.h"

namespace standin {

class SpotCatalog;

// What a forecast picture shows, by the code the client sends as "type".
enum class ForecastParameter {
    windSpeed = 1,
    windGust = 2,
    precipitation = 3,
    pressure = 4,
    temperature = 5,
    waveHeight = 6,
};

// One picture of the map service's getForecastMap: the map view the client
// shows (its centre, its zoom level and its size in points) and the step to
// draw.
struct ForecastPictureRequest {
    double centerLatitude = 0.0;
    double centerLongitude = 0.0;
    // The client's map zoom level minus one: the world is 256 * 2^zoom
    // points wide.
    double zoom = 0.0;
    int width = 0;
    int height = 0;
    // Null: at each place the finest model that covers it.
    const ForecastModelInfo* model = nullptr;
    ForecastParameter parameter = ForecastParameter::windSpeed;
    // Seconds since 1970 of the step.
    double time = 0.0;
};

// Draws the forecast of a model over a map view, cell by cell from the same
// weather as the model data of a point (ForecastModel), so that the picture
// and a point's forecast agree: each parameter as a colour scale, the wind
// with arrows turned the way it blows. Places no model covers, and the sea
// state where there is no sea, stay transparent.
class ForecastPicture {
public:
    static constexpr int kLargestSide = 2048;
    static constexpr double kCellPoints = 8.0;
    static constexpr double kArrowSpacing = 40.0;

    static std::optional<ForecastParameter> parameterOf(std::int64_t code);
    // "yyyy-MM-dd HH:mm:ss" with an offset ("-0800", "+05:30", "-08") or
    // none (UTC); none when the text is no such time.
    static std::optional<double> parseStepTime(std::string_view text);
    // The colour of a step's value on the parameter's scale; transparent
    // where the value does not exist (no waves).
    static Rgba colourOf(ForecastParameter parameter, const ForecastStep& step);

    static void paint(Canvas& canvas, const ForecastPictureRequest& request, const SpotCatalog& catalog,
                      double now);
};

} // namespace standin
