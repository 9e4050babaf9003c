/*
 * Answers requests for wind graphs and wind gauges with PNG pictures. Both handlers check the
 * query first and return a JSON problem when it is unusable, then gather a style and the values to
 * draw, and last ask the shared picture cache for the image, passing a function that draws it.
 * Pictures that depend on live readings carry the current five-minute period in their cache key,
 * so they are drawn afresh when the period changes. A gauge drawn purely from values in the query
 * carries no period.
 */
#include "tools/standin-server/GraphService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotTable.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherPlace.h"
#include "tools/standin-server/WindGauge.h"
#include "tools/standin-server/WindGraph.h"

namespace standin {

namespace {

constexpr const char* kGraphServiceName = "graph";
// Readings change at most every few minutes: a picture stays good that long.
constexpr double kPicturePeriodSeconds = 300.0;
// Ten days; graphWindow refuses a longer span.
constexpr double kLongestGraphHours = 240.0;
constexpr double kLargestScale = 8.0;
// Counted in bytes, as gaugeText cuts by string size.
constexpr std::size_t kLongestGaugeText = 24;

// Of the envelope statuses, notFound alone becomes HTTP 404; the others passed here become 400.
// The data part stays an empty object.
Reply pictureProblem(int status, std::string_view message) {
    return Envelope::reply(status, message, nlohmann::json::object(),
                           status == Envelope::notFound ? 404 : 400);
}

// An empty string stands for a failed drawing and becomes HTTP 500. The pointer itself must not be
// null, as it is dereferenced at once.
Reply pictureReply(const std::shared_ptr<const std::string>& png) {
    if (png->empty()) {
        return Envelope::reply(Envelope::internalError, "The picture could not be drawn",
                               nlohmann::json::object(), 500);
    }
    return Reply{.status = 200, .body = *png, .contentType = "image/png"};
}

// Numbers the five-minute period that `now` falls in: 1000 and 1199 seconds both give "3", 1200
// gives "4". Used as part of a cache key, the change of number is what retires an old picture.
std::string picturePeriod(double now) {
    return std::to_string(static_cast<long long>(std::floor(now / kPicturePeriodSeconds)));
}

// A value that Rgba::fromHex cannot read yields the fallback instead of an error, so a bad colour
// never refuses the picture.
Rgba colourParameter(const Request& request, std::string_view key, const Rgba& fallback) {
    return Rgba::fromHex(request.queryValue(key)).value_or(fallback);
}

// As with colours, an unreadable flag counts as the fallback.
bool flagParameter(const Request& request, std::string_view key, bool fallback) {
    return QueryValues::flag(request.queryValue(key)).value_or(fallback);
}

// "yyyy-MM-dd HH:mm:ss" on a wall clock `utcOffsetHours` from UTC.
std::optional<double> wallClockTime(const std::string& text, int utcOffsetHours) {
    std::tm parts{};
    // The seventh conversion, %c, catches anything after the seconds: "2024-01-02 03:04:05Z"
    // converts seven fields and is refused, while a text that breaks off early converts fewer than
    // six.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &tail) != 6) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // timegm reads the fields as if they were UTC, so the offset is taken off afterwards: noon at
    // offset -8 becomes 20:00 UTC.
    return static_cast<double>(timegm(&parts)) - utcOffsetHours * 3600.0;
}

// The first positive id of "3,4," or "3".
int firstModelId(const Request& request) {
    // Items that are not numbers, not positive or a million and above are skipped, so "0,x,7"
    // gives 7. The upper bound also keeps the cast to int in range. A result of 0 means no usable
    // id was found.
    for (const std::string& item : QueryValues::items(request.queryValue("model_ids"))) {
        if (auto id = QueryValues::integer(item); id && *id > 0 && *id < 1000000) {
            return static_cast<int>(*id);
        }
    }
    return 0;
}

// Both ends are in seconds on the same scale as fnd::Clock::now().
struct GraphWindow {
    double start = 0.0;
    double end = 0.0;
};

std::optional<GraphWindow> graphWindow(const Request& request, const WeatherPlace& place, double now) {
    GraphWindow window;
    // One absolute time is enough to choose this branch; the hour offsets are then ignored, and
    // both times must parse.
    if (request.hasQuery("time_start") || request.hasQuery("time_end")) {
        auto start = wallClockTime(request.queryValue("time_start"), place.utcOffsetHours);
        auto end = wallClockTime(request.queryValue("time_end"), place.utcOffsetHours);
        if (!start || !end) {
            return std::nullopt;
        }
        window = {*start, *end};
    } else {
        // The default applies when the offset is absent. One that is present but unreadable
        // refuses the window instead.
        const auto startHours = request.hasQuery("time_start_offset_hours")
                                    ? QueryValues::number(request, "time_start_offset_hours")
                                    : std::optional<double>(-6.0);
        const auto endHours = request.hasQuery("time_end_offset_hours")
                                  ? QueryValues::number(request, "time_end_offset_hours")
                                  : std::optional<double>(6.0);
        if (!startHours || !endHours) {
            return std::nullopt;
        }
        window = {now + *startHours * 3600.0, now + *endHours * 3600.0};
    }
    // An empty or reversed window is refused too, so the drawing code gets an end that lies after
    // the start.
    if (window.end <= window.start || window.end - window.start > kLongestGraphHours * 3600.0) {
        return std::nullopt;
    }
    return window;
}

// Turns a length in points into whole pixels: 300.4 points at scale 2 give 601. The range is
// checked while the value is still a double, because casting NaN or a number too large for int is
// undefined.
std::optional<int> pixelSide(double points, double scale, int largest) {
    const double pixels = std::round(points * scale);
    if (!std::isfinite(pixels) || pixels < 1.0 || pixels > largest) {
        return std::nullopt;
    }
    return static_cast<int>(pixels);
}

std::string gaugeText(const std::string& text) {
    return text.size() <= kLongestGaugeText ? text : text.substr(0, kLongestGaugeText);
}

// The arrow colour the client gives a spot's gauge.
Rgba gaugeColourOf(const WeatherPlace& place) {
    // Tested first, so a station that is down or late is grey whatever its provider or type.
    if (place.status == SpotCodes::down || place.status == SpotCodes::late) {
        return Rgba::fromBytes(0xC0, 0xC0, 0xC0);
    }
    // A place can come without a spot, hence the null test before the provider is read.
    if (place.spot != nullptr && place.spot->provider == 1) {
        return Rgba::fromBytes(0xFB, 0xDF, 0x0F);
    }
    if (place.type == SpotCodes::nowcastPoint || place.type == SpotCodes::userSpot) {
        return Rgba::fromBytes(0x92, 0xA9, 0xD4);
    }
    return Rgba{1, 1, 1, 1};
}

} // namespace

GraphService::GraphService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts)
    : SignedInService(kGraphServiceName, std::move(spots), std::move(accounts)) {}

GraphService::~GraphService() = default;

void GraphService::registerRoutes(Server& server) {
    route(server, "getGraph", &GraphService::getGraph);
    route(server, "getGauge", &GraphService::getGauge);
}

Reply GraphService::getGraph(const Request& request) {
    PlaceLookup lookup = PlaceLookup::fromRequest(request, spots(), accounts());
    if (!lookup.place) {
        return pictureProblem(lookup.status, lookup.message);
    }
    const WeatherPlace& place = *lookup.place;
    const auto width = QueryValues::number(request, "graph_width");
    const auto height = QueryValues::number(request, "graph_height");
    const auto scale = request.hasQuery("scale") ? QueryValues::number(request, "scale") : std::optional(1.0);
    // An absent scale has already become 1, so an empty one here was sent but could not be read.
    if (!width || !height || !scale || *scale <= 0 || *scale > kLargestScale) {
        return pictureProblem(Envelope::invalidParameter, "graph_width, graph_height or scale is not usable");
    }
    const auto pixelWidth = pixelSide(*width, *scale, kMaximumGraphSide);
    const auto pixelHeight = pixelSide(*height, *scale, kMaximumGraphSide);
    // The sides can pass one by one and still ask for too much together: two at the limit make
    // 16384 * 16384 = 268435456 pixels. The area therefore has its own bound.
    if (!pixelWidth || !pixelHeight ||
        static_cast<long long>(*pixelWidth) * *pixelHeight > Canvas::kMaximumPixels) {
        return pictureProblem(Envelope::invalidParameter, "The graph is too small or too large");
    }
    const std::string format = request.queryValue("image_format");
    if (!format.empty() && format != "png") {
        return pictureProblem(Envelope::invalidParameter, "Only png pictures are drawn");
    }
    // Read once, so that the window, the cache period and the series all refer to the same moment.
    const double now = fnd::Clock::now();
    const auto window = graphWindow(request, place, now);
    if (!window) {
        return pictureProblem(Envelope::invalidParameter, "The time window is not usable");
    }

    std::string unitWord = request.queryValue("units_wind");
    // An unknown unit is drawn in mph rather than refused.
    if (!Units::isWindWord(unitWord)) {
        unitWord = "mph";
    }
    WindGraphStyle style;
    style.kind = WindGraphStyle::kindNamed(request.queryValue("type"));
    // The query says what to hide and the style what to show, hence the negation; without the
    // flags everything is shown.
    style.arrows = !flagParameter(request, "hide_arrows", false);
    style.labels = !flagParameter(request, "hide_labels", false);
    style.maxSpeed = !flagParameter(request, "hide_max_speed", false);
    style.watermark = !flagParameter(request, "hide_watermark", false);
    // The style's own default serves as the fallback, so an absent colour leaves it as it was.
    style.plotBackground = colourParameter(request, "color_plot_bg", style.plotBackground);
    style.graphBackground = colourParameter(request, "color_graph_bg", style.graphBackground);
    style.axes = colourParameter(request, "color_axes", style.axes);
    const bool virtualObservations = flagParameter(request, "show_virtual_obs", false);
    const int modelId = firstModelId(request);

    // Requests with the same key within one period share a picture, even though a window relative
    // to `now` has moved on by up to five minutes. The function captures locals by reference, so
    // it has to run before findOrDraw returns.
    auto png = cache_.findOrDraw(ImageCache::keyFor(request, picturePeriod(now)), [&] {
        Canvas canvas(*pixelWidth, *pixelHeight, *scale);
        const WindSeries series = WindSeries::forPlace(place, window->start, window->end, now, unitWord,
                                                       modelId, virtualObservations, *pixelWidth);
        WindGraph::paint(canvas, style, series);
        return canvas.png();
    });
    return pictureReply(png);
}

Reply GraphService::getGauge(const Request& request) {
    const auto width = QueryValues::integer(request, "width");
    const auto height = QueryValues::integer(request, "height");
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaximumGaugeSide ||
        *height > kMaximumGaugeSide) {
        return pictureProblem(Envelope::invalidParameter, "width or height is not usable");
    }
    // Sizes are measured against the shorter side so that the gauge fits a picture that is not
    // square.
    const double smaller = static_cast<double>(std::min(*width, *height));
    // A size that is missing, negative or larger than the shorter side is replaced by the
    // fallback, not refused.
    auto size = [&](std::string_view key, double fallback) {
        const auto value = QueryValues::number(request, key);
        return value && *value >= 0 && *value <= smaller ? *value : fallback;
    };
    WindGaugeStyle style;
    style.radius = size("radius", smaller * 0.325);
    // A 200 by 100 picture gets radius 32.5 and font size 12.5; at 40 by 40 the font would be 5
    // and is held at 8.
    style.fontSize = size("font_size_px", std::max(8.0, smaller * 0.125));
    style.majorTickWidth = size("maj_tic_width", style.majorTickWidth);
    style.majorTickLength = size("maj_tic_len", style.majorTickLength);
    style.minorTickWidth = size("min_tic_width", style.minorTickWidth);
    style.minorTickLength = size("min_tic_len", style.minorTickLength);
    style.imageBackground = colourParameter(request, "color_image_bg", style.imageBackground);
    style.line = colourParameter(request, "color_gauge_line", style.line);
    style.transparent = colourParameter(request, "color_trans", style.transparent);
    style.arrow = colourParameter(request, "color_arrow", style.arrow);

    WindGaugeReading reading;
    std::string period;
    // The dot is tested first, so a wind_speed sent along with it is ignored.
    if (request.queryValue("type") == "dot") {
        style.dot = true;
        style.dotColour = colourParameter(request, "color_gauge_bg", style.dotColour);
        style.messageCode = static_cast<int>(QueryValues::integer(request, "message_code").value_or(0));
        reading.directionText = gaugeText(request.queryValue("wind_dir_txt"));
    } else if (request.hasQuery("wind_speed")) {
        // The speed is drawn as the text received and is not parsed or converted, so units_wind
        // has no effect in this branch.
        reading.speedText = gaugeText(request.queryValue("wind_speed"));
        // -1 stands for an unknown direction, here and in the branch for a place.
        reading.direction = static_cast<int>(QueryValues::integer(request, "wind_dir").value_or(-1));
        // Full turns are dropped: 360 becomes 0 and 725 becomes 5. Negative values stay as they
        // are.
        if (reading.direction >= 360) {
            reading.direction %= 360;
        }
        reading.directionText = gaugeText(request.queryValue("wind_dir_txt"));
    } else {
        // Only a place: the gauge shows its latest reading, as the client
        // would have asked for it.
        PlaceLookup lookup = PlaceLookup::fromRequest(request, spots(), accounts());
        if (!lookup.place) {
            return pictureProblem(lookup.status, lookup.message);
        }
        const double now = fnd::Clock::now();
        // Set in this branch alone, because here the picture changes with the station's readings
        // and not just with the query.
        period = picturePeriod(now);
        const auto latest = lookup.place->latestReading(now);
        // Replaces the arrow colour chosen above, now with the place's colour as the fallback;
        // color_arrow still wins when it is given.
        style.arrow = colourParameter(request, "color_arrow", gaugeColourOf(*lookup.place));
        // Without an average speed there is nothing to point at, so the gauge becomes a dot in
        // color_gauge_bg, or else the arrow colour, with the place's status as its message code.
        if (!latest || !latest->average) {
            style.dot = true;
            style.dotColour = colourParameter(request, "color_gauge_bg", style.arrow);
            style.messageCode = lookup.place->status;
        } else {
            std::string unitWord = request.queryValue("units_wind");
            char text[32];
            std::snprintf(text, sizeof(text), "%.1f",
                          Units::wind(*latest->average, Units::isWindWord(unitWord) ? unitWord : "mph"));
            reading.speedText = text;
            reading.direction = latest->direction ? static_cast<int>(*latest->direction) : -1;
            reading.directionText = latest->direction ? SpotTable::compassText(*latest->direction) : "";
        }
    }

    // `period` is still empty for a dot or a given speed: such a picture follows from the query
    // alone and need not expire.
    auto png = cache_.findOrDraw(ImageCache::keyFor(request, period), [&] {
        Canvas canvas(static_cast<int>(*width), static_cast<int>(*height), 1.0);
        WindGauge::paint(canvas, style, reading);
        return canvas.png();
    });
    return pictureReply(png);
}

} // namespace standin
