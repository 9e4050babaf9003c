/*
 * Paints one forecast step over a map view as a grid of coloured cells, with wind arrows on top
 * for the two wind parameters. The parsing functions turn a raw type code and step time into the
 * values a picture request holds. While painting, the viewport turns the centre of a cell into a
 * position, the place lookup picks a model and a run there and computes the step, and the step's
 * value is looked up on a colour scale. Nothing is kept between pictures: the chosen run is
 * remembered for one paint call, so all cells and arrows of a picture share it.
 */
#include "tools/standin-server/ForecastPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/WeatherModel.h"
#include "tools/standin-server/WeatherPlace.h"

namespace standin {

namespace {

// One fixed point of a colour scale; values between two stops get a mixed colour. A scale needs at
// least one stop, and its stops must rise strictly by value.
struct PictureStop {
    double value;
    Rgba colour;
};

// Speeds in metres per second, from calm blue to storm purple.
const std::vector<PictureStop> kPictureWindScale = {
    {0.0, {0.35, 0.55, 0.85, 1.0}},  {4.0, {0.30, 0.75, 0.85, 1.0}},  {7.0, {0.35, 0.80, 0.40, 1.0}},
    {10.0, {0.95, 0.85, 0.25, 1.0}}, {13.0, {0.95, 0.55, 0.20, 1.0}}, {17.0, {0.85, 0.20, 0.20, 1.0}},
    {24.0, {0.60, 0.20, 0.60, 1.0}},
};
// Millimetres in the hour; dry places stay clear.
const std::vector<PictureStop> kPictureRainScale = {
    {0.0, {0.55, 0.75, 0.95, 0.0}},
    {0.1, {0.55, 0.75, 0.95, 0.6}},
    {1.0, {0.20, 0.40, 0.90, 0.85}},
    {3.0, {0.55, 0.20, 0.75, 0.9}},
};
// Millibars.
const std::vector<PictureStop> kPicturePressureScale = {
    {980.0, {0.55, 0.25, 0.65, 1.0}},  {995.0, {0.30, 0.45, 0.85, 1.0}},  {1010.0, {0.35, 0.75, 0.45, 1.0}},
    {1020.0, {0.95, 0.85, 0.30, 1.0}}, {1035.0, {0.85, 0.30, 0.25, 1.0}},
};
// Degrees Celsius.
const std::vector<PictureStop> kPictureTemperatureScale = {
    {-10.0, {0.55, 0.35, 0.75, 1.0}}, {0.0, {0.30, 0.50, 0.90, 1.0}},  {10.0, {0.35, 0.75, 0.50, 1.0}},
    {20.0, {0.95, 0.85, 0.30, 1.0}},  {30.0, {0.90, 0.40, 0.20, 1.0}}, {40.0, {0.60, 0.10, 0.15, 1.0}},
};
// Metres.
const std::vector<PictureStop> kPictureWaveScale = {
    {0.0, {0.70, 0.85, 0.95, 1.0}}, {1.0, {0.30, 0.55, 0.90, 1.0}}, {2.0, {0.35, 0.75, 0.45, 1.0}},
    {3.0, {0.95, 0.80, 0.30, 1.0}}, {5.0, {0.85, 0.25, 0.25, 1.0}},
};

// Values outside the scale take the colour of its nearer end. Alpha is mixed like the other
// channels, so on the rain scale 0.05 mm gives half of 0.6, an alpha of 0.3, and light rain fades
// in instead of starting at a hard edge.
Rgba pictureColourOn(const std::vector<PictureStop>& scale, double value) {
    if (value <= scale.front().value) {
        return scale.front().colour;
    }
    for (std::size_t i = 1; i < scale.size(); ++i) {
        if (value <= scale[i].value) {
            const PictureStop& low = scale[i - 1];
            const PictureStop& high = scale[i];
            // The share of the way from the lower to the higher stop: a wind of 5.5 m/s between
            // the stops 4 and 7 gives 0.5. Two stops with the same value would divide by zero
            // here.
            const double t = (value - low.value) / (high.value - low.value);
            const auto mix = [t](double a, double b) { return a + (b - a) * t; };
            return {mix(low.colour.red, high.colour.red), mix(low.colour.green, high.colour.green),
                    mix(low.colour.blue, high.colour.blue), mix(low.colour.alpha, high.colour.alpha)};
        }
    }
    return scale.back().colour;
}

// The map view's geometry: screen points to positions.
struct PictureViewport {
    // The width of the whole world in points, and also its height, as the projection is square:
    // 1024 at zoom 2.
    double worldWidth = 0.0;
    // The view's top left corner in world points. It can lie outside the world, for example left
    // of 0 when the view crosses the 180th meridian.
    double left = 0.0;
    double top = 0.0;

    explicit PictureViewport(const ForecastPictureRequest& request)
        : worldWidth(256.0 * std::exp2(request.zoom)) {
        // GeoMath counts the client's own levels, one above these.
        left = GeoMath::worldPointX(request.centerLongitude, request.zoom + 1.0) - request.width / 2.0;
        top = GeoMath::worldPointY(request.centerLatitude, request.zoom + 1.0) - request.height / 2.0;
    }

    // None above or below the world.
    std::optional<std::pair<double, double>> position(double x, double y) const {
        // World points count downwards from the northern edge, so a view taller than the world has
        // rows on both sides that belong to no place.
        const double worldY = top + y;
        if (worldY < 0.0 || worldY > worldWidth) {
            return std::nullopt;
        }
        // The world repeats sideways, so x is not rejected like y. In a world of 1024 points,
        // point 1100 gives 206.7 degrees, which has to be normalised before models and places are
        // looked up.
        const double longitude = GeoMath::normalizedLongitude((left + x) / worldWidth * 360.0 - 180.0);
        // The inverse of the Mercator projection: the top edge gives about 85.05 degrees north,
        // the middle row the equator, the bottom edge 85.05 degrees south.
        const double latitude = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * worldY / worldWidth))) *
                                180.0 / std::numbers::pi;
        return std::make_pair(latitude, longitude);
    }
};

// Draws one place of the picture: the model, run and weather there.
class PicturePlaces {
public:
    // Keeps references to the request and the catalog, so both must outlive this object.
    PicturePlaces(const ForecastPictureRequest& request, const SpotCatalog& catalog, double now)
        : request_(request), catalog_(catalog), now_(now) {}

    // None where no model applies, which leaves that place of the picture unpainted.
    std::optional<ForecastStep> stepAt(double latitude, double longitude) {
        const bool waves = request_.parameter == ForecastParameter::waveHeight;
        // The place is looked up in the catalog for wave pictures alone. For the other parameters
        // hasWaves stays false, which also rules out sea-only models in modelAt.
        const bool hasWaves = waves && WeatherPlace::atPosition(latitude, longitude, catalog_).hasWaves;
        const ForecastModelInfo* model = modelAt(latitude, longitude, hasWaves);
        if (model == nullptr) {
            return std::nullopt;
        }
        return ForecastModel::stepAt(*model, runOf(*model),
                                     WeatherModel::climateOfPosition(latitude, longitude), hasWaves,
                                     request_.time);
    }

private:
    // A chosen model is used where it covers the place and is never replaced by another one;
    // outside its area the answer is null. Without a chosen model the search goes through those
    // that cover the place.
    const ForecastModelInfo* modelAt(double latitude, double longitude, bool hasWaves) const {
        if (request_.model != nullptr) {
            return request_.model->covers(latitude, longitude) && (hasWaves || !request_.model->seaOnly)
                       ? request_.model
                       : nullptr;
        }
        // The list comes finest grid first, so the first match wins. For wave height a finer model
        // that gives no waves is passed over in favour of a coarser one that does.
        for (const ForecastModelInfo* model : ForecastModel::modelsAt(latitude, longitude, hasWaves)) {
            if (request_.parameter != ForecastParameter::waveHeight || model->waves) {
                return model;
            }
        }
        return nullptr;
    }

    // The run of the model list that holds the step: the chosen model's, or
    // the blend's when the picture shows each place's finest model.
    const ForecastRun& runOf(const ForecastModelInfo& model) {
        // Without a chosen model the step is computed by the place's own model but on the blend's
        // run, so neighbouring cells drawn from different models still show the same run.
        const ForecastModelInfo& schedule = request_.model != nullptr ? model : ForecastModel::blend();
        auto found = runs_.find(schedule.id);
        if (found == runs_.end()) {
            // Looked up once per picture instead of once per cell. The returned reference stays
            // valid because a map does not move its entries when others are added.
            found = runs_.emplace(schedule.id, ForecastModel::listedRunAt(schedule, now_, request_.time)).first;
        }
        return found->second;
    }

    const ForecastPictureRequest& request_;
    const SpotCatalog& catalog_;
    double now_;
    std::map<int, ForecastRun> runs_;
};

} // namespace

// The range check relies on the enumerators being numbered without gaps, from 1 to 6; a new
// parameter must continue the row and replace the upper bound here. Codes 0 and 7 give none.
std::optional<ForecastParameter> ForecastPicture::parameterOf(std::int64_t code) {
    if (code >= static_cast<int>(ForecastParameter::windSpeed) &&
        code <= static_cast<int>(ForecastParameter::waveHeight)) {
        return static_cast<ForecastParameter>(code);
    }
    return std::nullopt;
}

std::optional<double> ForecastPicture::parseStepTime(std::string_view text) {
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // %n stores how many characters were read but does not count as a conversion, so a full match
    // returns 6. A second of 60 is let through for leap seconds.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &consumed) != 6 ||
        month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    int offsetMinutes = 0;
    std::string_view rest = text.substr(static_cast<std::size_t>(consumed));
    if (!rest.empty()) {
        // Whatever follows the time must be an offset: a rest that starts with neither sign, such
        // as "Z", leaves sign at 0 and is refused below.
        const int sign = rest.front() == '+' ? 1 : rest.front() == '-' ? -1 : 0;
        std::string digits;
        // Dropping the colons makes "+05:30" and "+0530" the same four digits.
        for (char c : rest.substr(1)) {
            if (c != ':') {
                digits.push_back(c);
            }
        }
        const bool allDigits =
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (sign == 0 || !allDigits || (digits.size() != 2 && digits.size() != 4)) {
            return std::nullopt;
        }
        // The digits were checked above, so stoi cannot throw here. "-08" gives 8 hours and 0
        // minutes, an offset of -480 minutes.
        const int hours = std::stoi(digits.substr(0, 2));
        const int minutes = digits.size() == 4 ? std::stoi(digits.substr(2, 2)) : 0;
        offsetMinutes = sign * (hours * 60 + minutes);
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the fields as UTC whatever the host's time zone, where mktime would apply that
    // zone. Local time is UTC plus the offset, so the offset is taken away: 12:00 at -0800 becomes
    // 20:00 UTC.
    return static_cast<double>(timegm(&parts)) - offsetMinutes * 60.0;
}

// Wind and gusts share one scale, so the same colour means the same speed in both pictures.
Rgba ForecastPicture::colourOf(ForecastParameter parameter, const ForecastStep& step) {
    switch (parameter) {
    case ForecastParameter::windSpeed:
        return pictureColourOn(kPictureWindScale, step.windSpeed);
    case ForecastParameter::windGust:
        return pictureColourOn(kPictureWindScale, step.windGust);
    case ForecastParameter::precipitation:
        return pictureColourOn(kPictureRainScale, step.precipitation);
    case ForecastParameter::pressure:
        return pictureColourOn(kPicturePressureScale, step.pressure);
    case ForecastParameter::temperature:
        return pictureColourOn(kPictureTemperatureScale, step.temperature);
    case ForecastParameter::waveHeight:
        return step.waveHeight ? pictureColourOn(kPictureWaveScale, *step.waveHeight) : Rgba{0, 0, 0, 0};
    }
    // Reached for a value that is none of the enumerators.
    return {0, 0, 0, 0};
}

void ForecastPicture::paint(Canvas& canvas, const ForecastPictureRequest& request, const SpotCatalog& catalog,
                            double now) {
    const PictureViewport viewport(request);
    PicturePlaces places(request, catalog, now);
    for (double y = 0.0; y < request.height; y += kCellPoints) {
        for (double x = 0.0; x < request.width; x += kCellPoints) {
            // A cell takes the weather at its centre, 4 points in from its corner. The last column
            // may reach past the view: at a width of 300 the 38th cell ends at 304.
            const auto position = viewport.position(x + kCellPoints / 2, y + kCellPoints / 2);
            if (!position) {
                continue;
            }
            if (const auto step = places.stepAt(position->first, position->second)) {
                canvas.fillRect(x, y, kCellPoints, kCellPoints, colourOf(request.parameter, *step), true);
            }
        }
    }
    // The other parameters are complete with their cells.
    if (request.parameter != ForecastParameter::windSpeed &&
        request.parameter != ForecastParameter::windGust) {
        return;
    }
    std::vector<CanvasArrow> arrows;
    // Starting half a spacing in keeps the arrows off the edge: a width of 300 gives 7 in a row,
    // from x 20 to 260.
    for (double y = kArrowSpacing / 2; y < request.height; y += kArrowSpacing) {
        for (double x = kArrowSpacing / 2; x < request.width; x += kArrowSpacing) {
            const auto position = viewport.position(x, y);
            // An arrow samples the weather at its own point, not at the centre of the cell beneath
            // it.
            const auto step = position ? places.stepAt(position->first, position->second) : std::nullopt;
            // The size grows from 12 in a calm to 20 at 20 m/s and stays there, so a storm's
            // arrows do not run into each other. A west wind, 270, is turned to 90.
            if (step) {
                // The wind comes from its direction: the arrow shows where it goes.
                arrows.push_back({{x, y},
                                  12.0 + std::min(step->windSpeed, 20.0) * 0.4,
                                  std::fmod(step->windDirection + 180.0, 360.0)});
            }
        }
    }
    // Drawn after all cells, which would otherwise cover the arrows.
    canvas.fillArrows(arrows, {0.1, 0.1, 0.1, 0.85});
}

} // namespace standin
