/*
 * Draws a colour bar with ticks, numbers and a unit label for a named weather quantity. The scales
 * are fixed tables in one base unit; a request picks one by name, a copy is converted to the units
 * asked for, and the bar is painted from that copy. Parameters are checked before a canvas is
 * made, and a bad one ends the request with a 400 envelope. Pictures are drawn afresh for each
 * request, so the only shared state is the constant tables.
 */
#include "tools/standin-server/LegendService.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/Format.h"
#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/Units.h"

namespace standin {

namespace {

struct LegendStop {
    double value;
    Rgba colour;
};

// The stop values, the unit text and tickStep all refer to the same unit, so a conversion has to
// change the three together. Stops must be in ascending order and there must be at least two,
// since the bar runs from the first value to the last.
struct LegendScale {
    const char* name;
    const char* unit;
    std::vector<LegendStop> stops;
    double tickStep;
};

// Metres per second: the ramp is drawn in the unit asked for.
const LegendScale& legendWindScale() {
    static const LegendScale scale{"wind",
                                   "m/s",
                                   {{0, Rgba::fromBytes(40, 60, 160)},
                                    {4, Rgba::fromBytes(40, 150, 220)},
                                    {7, Rgba::fromBytes(60, 200, 120)},
                                    {10, Rgba::fromBytes(240, 220, 60)},
                                    {14, Rgba::fromBytes(240, 130, 40)},
                                    {18, Rgba::fromBytes(210, 40, 40)},
                                    {25, Rgba::fromBytes(150, 40, 150)}},
                                   5};
    return scale;
}

// The tables are built on first use and shared by all requests, so they are returned as const; the
// conversions work on copies.
const std::vector<LegendScale>& legendOtherScales() {
    static const std::vector<LegendScale> scales{
        {"air-temp",
         "°C",
         {{-20, Rgba::fromBytes(120, 60, 200)},
          {0, Rgba::fromBytes(60, 140, 230)},
          {10, Rgba::fromBytes(80, 200, 140)},
          {20, Rgba::fromBytes(240, 220, 60)},
          {30, Rgba::fromBytes(240, 120, 40)},
          {40, Rgba::fromBytes(190, 30, 30)}},
         10},
        {"pressure",
         "mb",
         {{960, Rgba::fromBytes(120, 40, 160)},
          {990, Rgba::fromBytes(60, 120, 220)},
          {1013, Rgba::fromBytes(230, 230, 230)},
          {1030, Rgba::fromBytes(240, 170, 60)},
          {1050, Rgba::fromBytes(200, 50, 40)}},
         20},
        {"radar-reflect",
         "dBZ",
         {{5, Rgba::fromBytes(4, 233, 231)},
          {20, Rgba::fromBytes(1, 197, 1)},
          {35, Rgba::fromBytes(253, 248, 2)},
          {50, Rgba::fromBytes(253, 0, 0)},
          {65, Rgba::fromBytes(248, 0, 253)},
          {75, Rgba::fromBytes(253, 253, 253)}},
         10},
        {"sst",
         "°C",
         {{0, Rgba::fromBytes(70, 40, 160)},
          {8, Rgba::fromBytes(40, 120, 220)},
          {16, Rgba::fromBytes(60, 200, 170)},
          {24, Rgba::fromBytes(240, 200, 60)},
          {32, Rgba::fromBytes(210, 50, 40)}},
         4},
    };
    return scales;
}

// Blends linearly between neighbouring stops and holds the end colours outside them. On the wind
// scale 8.5 m/s lies halfway from 7 to 10, which gives the bytes 150, 210, 90. An empty list is
// not allowed, because front() is read at once.
Rgba legendColourAt(const std::vector<LegendStop>& stops, double value) {
    if (value <= stops.front().value) {
        return stops.front().colour;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (value <= stops[i].value) {
            const LegendStop& low = stops[i - 1];
            const LegendStop& high = stops[i];
            const double t = (value - low.value) / (high.value - low.value);
            return {low.colour.red + (high.colour.red - low.colour.red) * t,
                    low.colour.green + (high.colour.green - low.colour.green) * t,
                    low.colour.blue + (high.colour.blue - low.colour.blue) * t, 1.0};
        }
    }
    return stops.back().colour;
}

// The wind ramp with its values in `word`, ticks at round numbers of it.
LegendScale legendWindIn(const std::string& word) {
    LegendScale scale = legendWindScale();
    for (auto& stop : scale.stops) {
        // Only the values change and the colours stay, so a given wind speed has the same colour
        // in each unit.
        stop.value = Units::wind(stop.value, word);
    }
    scale.unit = word == "kts" ? "kts" : word == "kph" ? "km/h" : word == "mps" ? "m/s" : "mph";
    // The steps suit the converted range: 25 m/s is 90 km/h, so a step of 20 gives ticks from 0 to
    // 80.
    scale.tickStep = word == "kph" ? 20 : word == "mps" ? 5 : 10;
    return scale;
}

// A scale kept in degrees Celsius, with its values in `word`.
LegendScale legendTemperatureIn(LegendScale scale, const std::string& word) {
    if (word != "f") {
        return scale;
    }
    for (auto& stop : scale.stops) {
        stop.value = Units::temperature(stop.value, word);
    }
    scale.unit = "°F";
    // A Fahrenheit degree is smaller, so the step is doubled to keep the labels from crowding. The
    // sea scale from 0 to 32 °C becomes 32 to 89.6 °F, with ticks each 8 degrees from 32 to 88.
    scale.tickStep = scale.tickStep * 2;
    return scale;
}

std::optional<LegendScale> legendScaleNamed(const std::string& name, const std::string& windWord,
                                            const std::string& temperatureWord) {
    if (name == "wind") {
        return legendWindIn(windWord);
    }
    for (const auto& scale : legendOtherScales()) {
        if (name == scale.name) {
            // string_view makes this compare the text; comparing the two char pointers would
            // compare addresses.
            return std::string_view(scale.unit) == "°C" ? legendTemperatureIn(scale, temperatureWord) : scale;
        }
    }
    return std::nullopt;
}

Reply legendRefusal(const std::string& message) {
    return Envelope::reply(Envelope::invalidParameter, message, nlohmann::json::object(), 400);
}

} // namespace

void LegendService::registerRoutes(Server& server) {
    server.setRoute(restPath("map", "getLegend"),
                    [this](const Request& request) { return getLegend(request); });
}

// Lists the names that legendScaleNamed accepts. Wind is added by hand because its table is kept
// apart from the others.
std::vector<std::string> LegendService::legendNames() {
    std::vector<std::string> names{"wind"};
    for (const auto& scale : legendOtherScales()) {
        names.emplace_back(scale.name);
    }
    return names;
}

Reply LegendService::getLegend(const Request& request) {
    std::string windWord = request.queryValue("units_wind");
    if (windWord.empty()) {
        windWord = "mph";
    }
    if (!Units::isWindWord(windWord)) {
        return legendRefusal("Unknown units_wind");
    }
    // Without a word the temperature scales stay in degrees Celsius, as the
    // sea-surface tiles are drawn.
    std::string temperatureWord = request.queryValue("units_temp");
    if (temperatureWord.empty()) {
        temperatureWord = "c";
    }
    if (!Units::isTemperatureWord(temperatureWord)) {
        return legendRefusal("Unknown units_temp");
    }
    const auto scale = legendScaleNamed(request.queryValue("legend"), windWord, temperatureWord);
    if (!scale) {
        return legendRefusal("Unknown legend");
    }
    const auto width = QueryValues::integer(request, "width");
    const auto height = QueryValues::integer(request, "height");
    if (!width || !height || *width < 1 || *height < 1 || *width > kLargestSide || *height > kLargestSide) {
        return legendRefusal("width and height must be 1 to 4096 pixels");
    }
    // A missing font size means 16, and one out of range is pulled to 6 or 64 rather than refused
    // as a bad width is.
    const double fontSize = std::clamp<double>(
        static_cast<double>(QueryValues::integer(request, "font_size").value_or(16)), 6, 64);
    const std::string fontText = request.queryValue("color_font");
    // No font colour means opaque white, and no background means fully transparent. Text that
    // fromHex cannot read leaves the optional empty, which is refused below.
    const std::optional<Rgba> fontColour = fontText.empty() ? Rgba{1, 1, 1, 1} : Rgba::fromHex(fontText);
    const std::string backgroundText = request.queryValue("color_bg");
    const std::optional<Rgba> background = backgroundText.empty() || backgroundText == "transparent"
                                               ? Rgba{0, 0, 0, 0}
                                               : Rgba::fromHex(backgroundText);
    if (!fontColour || !background) {
        return legendRefusal("Unknown colour");
    }

    Canvas canvas(static_cast<int>(*width), static_cast<int>(*height), 1.0);
    canvas.fill(*background);
    const double w = canvas.width();
    const double h = canvas.height();
    // Measured with the same size and final flag as the drawing of the unit at the end, so that
    // the space kept on the right fits the text.
    const double unitWidth = canvas.textWidth(scale->unit, fontSize, true) + fontSize * 0.5;
    const double left = fontSize * 0.5;
    // Keeps the bar at least one pixel wide when the unit text fills the picture; the divisions by
    // right - left below depend on it.
    const double right = std::max(left + 1, w - unitWidth);
    const double barTop = h * 0.08;
    const double barHeight = h * 0.42;
    const double low = scale->stops.front().value;
    const double high = scale->stops.back().value;
    // Paints the bar in columns one pixel wide. With left at 8 and right at 308, the column at 158
    // shows the value halfway between low and high.
    for (double x = left; x < right; x += 1) {
        const double value = low + (high - low) * (x - left) / (right - left);
        canvas.fillRect(x, barTop, 1, barHeight, legendColourAt(scale->stops, value));
    }
    // Centres the numbers in the space under the bar: for a height of 100 the bar spans 8 to 50,
    // so the middle is 50 + 25 = 75.
    const double labelMiddle = barTop + barHeight + (h - barTop - barHeight) / 2;
    // Rounds up to the first multiple of the step within the scale. The radar scale starts at 5
    // with a step of 10, so ceil(0.5) * 10 = 10 is its first tick and 70 its last.
    const double firstTick = std::ceil(low / scale->tickStep) * scale->tickStep;
    // The small margin keeps a tick that falls exactly on the top value, such as 32 on the sea
    // scale, if rounding puts it a little above.
    for (double tick = firstTick; tick <= high + 1e-9; tick += scale->tickStep) {
        const double x = left + (tick - low) / (high - low) * (right - left);
        canvas.fillRect(x - 0.5, barTop + barHeight, 1, h * 0.06, *fontColour);
        canvas.drawText(fnd::format("%.0f", tick), {x, labelMiddle}, fontSize * 0.8, *fontColour,
                        TextAlign::centre);
    }
    canvas.drawText(scale->unit, {w - unitWidth / 2, barTop + barHeight / 2}, fontSize, *fontColour,
                    TextAlign::centre, true);

    Reply reply;
    reply.contentType = "image/png";
    reply.body = canvas.png();
    // An empty body means that no PNG was made, so an error envelope goes out in place of an empty
    // image.
    if (reply.body.empty()) {
        return Envelope::reply(Envelope::internalError, "The legend could not be drawn",
                               nlohmann::json::object(), 500);
    }
    return reply;
}

} // namespace standin
