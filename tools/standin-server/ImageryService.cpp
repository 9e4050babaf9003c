/*
 * Answers requests for weather and chart pictures by computing them from formulas and land
 * outlines. Each handler checks its parameters, refuses bad ones, and then gives the shared cache
 * a key and a lambda that draws and encodes a PNG only on a miss. Precipitation, clouds and sea
 * temperature are pure functions of place and time, built on hashed noise without any stored
 * state, so one address stands for one picture and can be cached. An empty string from the lambda
 * means that nothing could be drawn, and it becomes a 500 reply.
 */
#include "tools/standin-server/ImageryService.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/StandinLand.h"

namespace standin {

namespace {

constexpr int kImageryTileSize = 256;
// At this zoom the world is 256 * 2^20 = 268435456 pixels wide, so tile numbers and the shift in
// isTile stay well within an int.
constexpr int kImageryMaxZoom = 20;
// Bounds the memory one request can ask for: 4096 by 4096 pixels of 4 bytes are 64 MiB. It also
// makes the later casts of width and height to int lossless.
constexpr int kImageryMaxFrameSide = 4096;
// Precipitation cells sit on a grid of this many degrees and live this long.
constexpr double kRadarCellDegrees = 1.5;
constexpr double kRadarCellLifeSeconds = 6 * 3600.0;

Reply imageryProblem(std::string_view message) {
    return Envelope::reply(Envelope::invalidParameter, message, nlohmann::json::object(), 400);
}

Reply imageryPng(const std::shared_ptr<const std::string>& png) {
    if (png->empty()) {
        return Envelope::reply(Envelope::internalError, "The picture could not be drawn",
                               nlohmann::json::object(), 500);
    }
    return Reply{.status = 200, .body = *png, .contentType = "image/png"};
}

// Mixes two grid coordinates and a salt into 64 bits that look random but are the same on each
// call. The arithmetic is unsigned, so negative coordinates and overflow wrap in a defined way.
// Callers use different salts to get unrelated numbers for the same cell. Changing a constant here
// changes every shower, cloud field and ripple.
std::uint64_t imageryHash(std::int64_t a, std::int64_t b, std::uint64_t salt) {
    std::uint64_t h = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ULL ^
                      (static_cast<std::uint64_t>(b) + 0x632BE59BD9B4E019ULL + salt) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 29;
    return h;
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result is at
// least 0 and below 1, so a shower's start computed from it stays inside its own cell.
double imageryUnit(std::uint64_t hash) {
    return static_cast<double>(hash >> 11) / 9007199254740992.0;
}

// Smooth noise from 0 to 1: the four corners of the unit square around the point get hashed
// values, which are blended across x and then y.
double imageryValueNoise(double x, double y, std::uint64_t salt) {
    // floor, not a cast, picks the square, since a cast rounds towards zero: -0.5 must belong to
    // square -1, with a fraction of 0.5.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    const double tx = x - fx;
    const double ty = y - fy;
    // This easing has zero slope at 0 and 1, so neighbouring squares meet without a visible
    // crease. A fraction of 0.25 becomes 0.0625 * 2.5 = 0.15625.
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    const double a = imageryUnit(imageryHash(ix, iy, salt));
    const double b = imageryUnit(imageryHash(ix + 1, iy, salt));
    const double c = imageryUnit(imageryHash(ix, iy + 1, salt));
    const double d = imageryUnit(imageryHash(ix + 1, iy + 1, salt));
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// The precipitation showers at one moment. Each cell of a grid starts a
// shower now and then, at its own phase; it drifts, swells and fades. A
// shower is worked out once per cell, not once per pixel it may reach.
class RadarShowers {
public:
    // The showers that can reach the places from `south` to `north` and
    // from `west` to `east` (degrees).
    RadarShowers(double south, double north, double west, double east, double epochSeconds)
        : firstRow_(cellOf(south) - 2),
          rows_(cellOf(north) + 2 - firstRow_ + 1),
          firstColumn_(cellOf(west) - 3),
          columns_(cellOf(east) + 1 - firstColumn_ + 1),
          hours_(epochSeconds / 3600.0) {
        // The showers are stored row by row, columns running fastest, which is the order showerAt
        // computes its index for.
        showers_.reserve(static_cast<std::size_t>(rows_ * columns_));
        for (std::int64_t i = firstRow_; i < firstRow_ + rows_; ++i) {
            for (std::int64_t j = firstColumn_; j < firstColumn_ + columns_; ++j) {
                showers_.push_back(showerOf(i, j, epochSeconds));
            }
        }
    }

    // dBZ at a place within the box given.
    double reflectivityAt(double latitude, double longitude) const {
        // The ripple varies the strength between 0.85 and 1.15. Taking the hours from the latitude
        // term makes the pattern move over the showers with time.
        const double ripple = 0.85 + 0.3 * imageryValueNoise(latitude * 6 - hours_, longitude * 6, 5);
        // A degree of longitude shrinks with the cosine of the latitude, so east-west distances
        // are scaled to keep showers round on the ground: at 60 degrees a degree counts half.
        const double widthScale = std::cos(latitude * std::numbers::pi / 180.0);
        const std::int64_t baseI = cellOf(latitude);
        const std::int64_t baseJ = cellOf(longitude);
        double strongest = 0;
        for (std::int64_t i = baseI - 2; i <= baseI + 2; ++i) {
            // The search reaches further west than east because showers drift east. Over a life of
            // 6 hours at 0.4 degrees an hour one moves up to 2.4 degrees, or 1.6 cells, from its
            // starting cell. These ranges must match the margins in the constructor, or showerAt
            // would read outside the vector.
            for (std::int64_t j = baseJ - 3; j <= baseJ + 1; ++j) {
                const Shower& shower = showerAt(i, j);
                if (!shower.raining) {
                    continue;
                }
                const double dLat = (latitude - shower.latitude) / shower.radius;
                const double dLon = (longitude - shower.longitude) * widthScale / shower.radius;
                // Overlapping showers do not add up; the strongest one wins. Each falls off as a
                // bell curve, to about 37 per cent of its peak at one radius from its centre.
                strongest = std::max(strongest, shower.peak * ripple * std::exp(-(dLat * dLat + dLon * dLon)));
            }
        }
        return strongest;
    }

private:
    struct Shower {
        bool raining = false;
        double latitude = 0;
        double longitude = 0;
        double radius = 1;
        double peak = 0;
    };

    // Rounds down, so that cells west of Greenwich and south of the equator are as wide as the
    // others: -0.1 degrees is in cell -1, not 0.
    static std::int64_t cellOf(double degrees) {
        return static_cast<std::int64_t>(std::floor(degrees / kRadarCellDegrees));
    }

    // Works out a cell's shower from the cell numbers and the time alone, so frames of different
    // boxes agree on it.
    static Shower showerOf(std::int64_t i, std::int64_t j, double epochSeconds) {
        const double phase = imageryUnit(imageryHash(i, j, 11));
        // The phase keeps the cells from all restarting together. With phase 0.25 at 27000 seconds
        // the sum is 1.25 + 0.25 = 1.5: the cell is in life 1 at age 0.5, so 3 hours have elapsed
        // and the shower has drifted 1.2 degrees east.
        const double age = std::fmod(epochSeconds / kRadarCellLifeSeconds + phase, 1.0);
        const auto life = static_cast<std::int64_t>(std::floor(epochSeconds / kRadarCellLifeSeconds + phase));
        // The life number goes into the seed and the salts below, so each new life of a cell gets
        // another place, size and strength. About 45 per cent of lives bring rain.
        const std::uint64_t seed = imageryHash(i * 7919 + life, j, 23);
        if (imageryUnit(seed) > 0.45) {
            return {};
        }
        const double startLat =
            (static_cast<double>(i) + imageryUnit(imageryHash(i, j, life + 31))) * kRadarCellDegrees;
        const double startLon =
            (static_cast<double>(j) + imageryUnit(imageryHash(i, j, life + 47))) * kRadarCellDegrees;
        // Westerlies carry the cells east at about 0.4 degrees an hour.
        const double elapsed = age * kRadarCellLifeSeconds / 3600.0;
        Shower shower;
        shower.raining = true;
        shower.latitude = startLat + 0.08 * elapsed * (imageryUnit(seed >> 7) - 0.5);
        shower.longitude = startLon + 0.4 * elapsed;
        shower.radius = 0.25 + 0.55 * imageryUnit(imageryHash(i, j, life + 59));
        // The peak is 25 dBZ at the start and end of a life and highest halfway through, where it
        // can come close to 63.
        shower.peak = 25.0 + 38.0 * imageryUnit(imageryHash(i, j, life + 71)) * std::sin(age * std::numbers::pi);
        return shower;
    }

    // There is no range check: i and j must lie within the rows and columns the constructor
    // filled, which holds for places inside its box.
    const Shower& showerAt(std::int64_t i, std::int64_t j) const {
        return showers_[static_cast<std::size_t>((i - firstRow_) * columns_ + (j - firstColumn_))];
    }

    // Members are initialised in this order, and rows_ and columns_ are computed from firstRow_
    // and firstColumn_, so each first value must stay declared before its count.
    std::int64_t firstRow_;
    std::int64_t rows_;
    std::int64_t firstColumn_;
    std::int64_t columns_;
    double hours_;
    std::vector<Shower> showers_;
};

// "yyyy-MM-ddTHH:mm:ssZ" or "yyyy-MM-dd" (midnight UTC).
std::optional<double> imageryEpochSeconds(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The last %c has to read the Z, so a full time without it yields six fields and is refused. A
    // plain date stops after three fields, and the length check keeps out text such as
    // "2024-01-01T". For example, "1970-01-02T03:00:00Z" gives 86400 + 10800 = 97200.
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour,
                                 &minute, &second, &tail);
    const bool dateOnly = read == 3 && text.size() == 10;
    const bool full = read == 7 && tail == 'Z';
    if (!dateOnly && !full) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // sscanf only reads digits; ok() is what refuses days that do not exist, such as 30 February.
    // Second 60 is let through for leap seconds.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    const auto days = std::chrono::sys_days(date).time_since_epoch().count();
    return static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

// Counts from 1, so 1 January is day 1 and 2678400 seconds, which is 1 February 1970, gives 31 + 1
// = 32. Rounding down keeps times before 1970 on their own day.
int imageryDayOfYear(double epochSeconds) {
    const auto days =
        std::chrono::sys_days(std::chrono::days(static_cast<long>(std::floor(epochSeconds / 86400.0))));
    const std::chrono::year_month_day date{days};
    const auto first = std::chrono::sys_days(
        std::chrono::year_month_day{date.year(), std::chrono::January, std::chrono::day(1)});
    return static_cast<int>((days - first).count()) + 1;
}

struct ImageryColourStop {
    double value;
    Rgba colour;
};

// Blends linearly between the two stops around the value and holds the end colours outside them.
// It needs at least one stop, with values strictly ascending so that the division is never by
// zero. In the sea scale 13 degrees lies halfway from 10 to 16, which gives the bytes 30, 185,
// 175.
Rgba imageryScale(const ImageryColourStop* stops, std::size_t count, double value) {
    if (value <= stops[0].value) {
        return stops[0].colour;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if (value <= stops[i].value) {
            const double t = (value - stops[i - 1].value) / (stops[i].value - stops[i - 1].value);
            const Rgba& a = stops[i - 1].colour;
            const Rgba& b = stops[i].colour;
            return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                    a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t};
        }
    }
    return stops[count - 1].colour;
}

// The usual weather-radar steps, 5 dBZ each.
Rgba reflectivityColour(double dbz) {
    static const std::array<Rgba, 12> steps = {
        Rgba::fromBytes(4, 233, 231), Rgba::fromBytes(1, 159, 244), Rgba::fromBytes(3, 0, 244),
        Rgba::fromBytes(2, 253, 2),   Rgba::fromBytes(1, 197, 1),   Rgba::fromBytes(0, 142, 0),
        Rgba::fromBytes(253, 248, 2), Rgba::fromBytes(229, 188, 0), Rgba::fromBytes(253, 149, 0),
        Rgba::fromBytes(253, 0, 0),   Rgba::fromBytes(212, 0, 0),   Rgba::fromBytes(248, 0, 253)};
    // 32 dBZ gives (32 - 10) / 5 = 4.4, so index 4, the middle green. Values from 65 up share the
    // last colour.
    const int index = std::clamp(static_cast<int>((dbz - 10.0) / 5.0), 0, static_cast<int>(steps.size()) - 1);
    return steps[static_cast<std::size_t>(index)];
}

Rgba seaTemperatureColour(double celsius) {
    static const ImageryColourStop stops[] = {
        {-2, Rgba::fromBytes(60, 20, 110)},  {4, Rgba::fromBytes(30, 60, 200)},
        {10, Rgba::fromBytes(20, 170, 230)}, {16, Rgba::fromBytes(40, 200, 120)},
        {21, Rgba::fromBytes(200, 230, 40)}, {26, Rgba::fromBytes(250, 150, 20)},
        {31, Rgba::fromBytes(210, 20, 20)}};
    return imageryScale(stops, std::size(stops), celsius);
}

// Overwrites one pixel rather than blending over it. Colour channels are multiplied by alpha
// before packing as 0xAARRGGBB in the machine's byte order: pure red at alpha 0.5 becomes
// 0x80800000. Nothing checks x and y, so callers must keep them inside the canvas.
void putImageryPixel(unsigned char* data, int stride, int x, int y, const Rgba& colour) {
    const double a = std::clamp(colour.alpha, 0.0, 1.0);
    const auto channel = [a](double value) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * a * 255.0));
    };
    const std::uint32_t argb = static_cast<std::uint32_t>(std::lround(a * 255.0)) << 24 |
                               channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
    std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4, &argb,
                sizeof argb);
}

// Bounds the number only far enough for the cast to int to be lossless; isTile makes the exact
// check once the zoom is known.
std::optional<int> tileCoordinate(std::string_view text) {
    const auto value = QueryValues::integer(text);
    if (!value || *value < 0 || *value > (1LL << kImageryMaxZoom)) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

bool isTile(int x, int y, int zoom) {
    // The zoom is tested first because the shifts are defined only for a sensible count. Zoom 3
    // allows x and y from 0 to 7.
    return zoom >= 0 && zoom <= kImageryMaxZoom && x >= 0 && y >= 0 && x < (1 << zoom) && y < (1 << zoom);
}

} // namespace

void ImageryService::registerRoutes(Server& server) {
    // The handlers hold a bare this pointer, so the service must stay alive and in place for as
    // long as the server may call them.
    server.setRoute(restPath("radar", "getMap"),
                    [this](const Request& request) { return radarMap(request); });
    server.setRoute(restPath("satellite", "getMap"),
                    [this](const Request& request) { return satelliteMap(request); });
    server.setRoute(restPath("sst", "getMap"), [this](const Request& request) { return sstMap(request); });
    server.setRoute(std::string(kChartTilePrefix) + "*",
                    [this](const Request& request) { return chartTile(request); });
}

double ImageryService::reflectivityAt(double latitude, double longitude, double epochSeconds) {
    // A box of a single point still builds the 5 by 5 cells around it, so this costs 25 showers
    // per call. Frames build one RadarShowers and reuse it for all their pixels.
    return RadarShowers(latitude, latitude, longitude, longitude, epochSeconds).reflectivityAt(latitude, longitude);
}

double ImageryService::cloudCoverAt(double latitude, double longitude, double epochSeconds) {
    const double hours = epochSeconds / 3600.0;
    // Subtracting the time shifts the pattern east by 0.6 degrees an hour.
    const double x = (longitude - 0.6 * hours) / 6.0;
    const double y = latitude / 6.0;
    double sum = 0;
    double amplitude = 0.55;
    double frequency = 1;
    // Each round adds finer detail at half the strength. The amplitudes 0.55, 0.275, 0.1375 and
    // 0.06875 add up to about 1.03, and each round has its own salt so that the layers are
    // unrelated.
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude *
               imageryValueNoise(x * frequency, y * frequency, 101 + static_cast<std::uint64_t>(octave));
        amplitude *= 0.5;
        frequency *= 2.1;
    }
    // The subtropical highs are clearer than the storm tracks and the tropics.
    const double band = 0.08 * std::cos(latitude * std::numbers::pi / 30.0);
    // Sums up to 0.45 are clear sky, and the gain sharpens the cloud edges: a sum of 0.6 with no
    // band gives 0.15 * 2.2 = 0.33.
    return std::clamp((sum + band - 0.45) * 2.2, 0.0, 1.0);
}

double ImageryService::seaTemperatureAt(double latitude, double longitude, int dayOfYear) {
    const double phi = latitude * std::numbers::pi / 180.0;
    // Gives 28.7 degrees at the equator and about 7.6 at 60 degrees, before season and currents.
    double celsius = 30.5 * std::pow(std::cos(phi), 1.7) - 1.8;
    // Summer is later than the sun: warmest water about day 230 in the north.
    const double season = std::cos(2 * std::numbers::pi * (dayOfYear - 230) / 365.0);
    // The clamped latitude changes sign at the equator, which reverses the seasons in the south.
    // The bell curve makes the swing largest in middle latitudes: at 40 north on day 230 it adds 3
    // * 0.889, about 2.7 degrees.
    celsius += 3.0 * season * std::clamp(latitude / 45.0, -1.0, 1.0) *
               std::exp(-std::pow((std::fabs(latitude) - 40) / 25, 2));
    // A current is a band along a sloping axis, at full strength on the axis and about 37 per cent
    // of it 3.5 degrees to either side. For the first one, at longitude -40, the axis is at 30 +
    // 42 * 0.28 = 41.8 north. A negative strength cools the water.
    const auto tongue = [&](double lonFrom, double lonTo, double latAtFrom, double slope, double strength) {
        if (longitude < lonFrom || longitude > lonTo) {
            return 0.0;
        }
        const double axis = latAtFrom + (longitude - lonFrom) * slope;
        return strength * std::exp(-std::pow((latitude - axis) / 3.5, 2));
    };
    celsius += tongue(-82, -10, 30, 0.28, 4.0);   // the Gulf Stream and its drift
    celsius += tongue(125, 175, 28, 0.2, 3.0);    // the Kuroshio
    celsius += tongue(-128, -112, 38, 0.0, -3.0); // Californian upwelling
    celsius += tongue(-82, -72, -15, 0.0, -4.0);  // the Humboldt current
    celsius += tongue(8, 16, -25, 0.0, -3.5);     // the Benguela current
    celsius += 0.8 * (imageryValueNoise(latitude / 4, longitude / 4, 211) - 0.5);
    return std::clamp(celsius, -1.8, 32.0);
}

Reply ImageryService::radarMap(const Request& request) {
    return frame(request, false);
}

Reply ImageryService::satelliteMap(const Request& request) {
    return frame(request, true);
}

Reply ImageryService::frame(const Request& request, bool satellite) {
    const auto latitude = QueryValues::number(request, "center_lat");
    const auto longitude = QueryValues::number(request, "center_lon");
    const auto zoom = QueryValues::number(request, "zoom");
    const auto width = QueryValues::integer(request, "width");
    const auto height = QueryValues::integer(request, "height");
    const auto when = imageryEpochSeconds(request.queryValue("date"));
    // These checks must come before the drawing, which uses the optionals unchecked. Longitude may
    // be any finite number, because the columns wrap around the world, and zoom need not be whole.
    if (!latitude || !longitude || !zoom || !std::isfinite(*latitude) || !std::isfinite(*longitude) ||
        std::fabs(*latitude) > 90 || *zoom < 0 || *zoom > kImageryMaxZoom) {
        return imageryProblem("center_lat, center_lon or zoom is not a map box");
    }
    if (!width || !height || *width < 1 || *height < 1 || *width > kImageryMaxFrameSide ||
        *height > kImageryMaxFrameSide) {
        return imageryProblem("width or height is not a picture size");
    }
    if (!when) {
        return imageryProblem("date is not a UTC time");
    }
    // The key contains the path, which keeps radar and satellite frames with equal queries apart,
    // and the date, so no period is needed. Capturing by reference is fine because findOrDraw runs
    // the lambda before it returns.
    auto png = cache_.findOrDraw(ImageCache::keyFor(request), [&] {
        const int w = static_cast<int>(*width);
        const int h = static_cast<int>(*height);
        Canvas canvas(w, h, 1.0);
        const double worldSize = 256.0 * std::pow(2.0, *zoom);
        // The origin is the frame's top left corner in world pixels. At zoom 2 the world is 1024
        // wide, so a centre at 0.5 with a width of 400 gives 512 - 200 = 312.
        const double originX = StandinLand::unitX(*longitude) * worldSize - w / 2.0;
        const double originY = StandinLand::unitY(*latitude) * worldSize - h / 2.0;
        unsigned char* data = canvas.pixelData();
        if (!data) {
            return std::string();
        }
        const int stride = canvas.stride();
        // The frame's rows from north to south, and every longitude, since
        // a frame wider than the world repeats it.
        const double north = StandinLand::latitudeOf(std::clamp((originY + 0.5) / worldSize, 0.0, 1.0));
        const double south = StandinLand::latitudeOf(std::clamp((originY + h - 0.5) / worldSize, 0.0, 1.0));
        // Built once for the whole frame, and only for radar; the satellite branch below must not
        // touch it.
        const std::optional<RadarShowers> showers =
            satellite ? std::nullopt : std::optional<RadarShowers>(std::in_place, south, north, -180, 180, *when);
        for (int y = 0; y < h; ++y) {
            // Half a pixel is added to sample at pixel centres. Rows beyond the poles are skipped
            // and keep what the canvas started with.
            const double unitY = (originY + y + 0.5) / worldSize;
            if (unitY < 0 || unitY > 1) {
                continue;
            }
            const double lat = StandinLand::latitudeOf(unitY);
            for (int x = 0; x < w; ++x) {
                double unitX = (originX + x + 0.5) / worldSize;
                // Wraps the column into one world width, so -0.1 becomes 0.9 and a frame across
                // the date line has no gap.
                unitX -= std::floor(unitX);
                const double lon = StandinLand::longitudeOf(unitX);
                if (satellite) {
                    const double cover = cloudCoverAt(lat, lon, *when);
                    if (cover > 0.02) {
                        // Thicker cloud is both whiter and more opaque: a cover of 0.5 gives grey
                        // 0.89 at alpha 0.6, full cover gives white at 0.95.
                        const double grey = 0.78 + 0.22 * cover;
                        putImageryPixel(data, stride, x, y, {grey, grey, grey, 0.25 + 0.7 * cover});
                    }
                } else {
                    const double dbz = showers->reflectivityAt(lat, lon);
                    if (dbz >= 15.0) {
                        putImageryPixel(data, stride, x, y, reflectivityColour(dbz).withAlpha(0.85));
                    }
                }
            }
        }
        return canvas.png();
    });
    return imageryPng(png);
}

Reply ImageryService::sstMap(const Request& request) {
    const auto x = tileCoordinate(request.queryValue("x"));
    const auto y = tileCoordinate(request.queryValue("y"));
    const auto zoom = QueryValues::integer(request, "zoom");
    if (!x || !y || !zoom || !isTile(*x, *y, static_cast<int>(*zoom))) {
        return imageryProblem("x, y or zoom is not a tile");
    }
    const auto day = imageryEpochSeconds(request.queryValue("date"));
    if (!day) {
        return imageryProblem("date is not a day");
    }
    // The key holds the date as it was written, so two times on one day are kept as two entries
    // although the drawing uses only the day.
    auto png = cache_.findOrDraw(ImageCache::keyFor(request), [&] {
        Canvas canvas(kImageryTileSize, kImageryTileSize, 1.0);
        const double worldSize = kImageryTileSize * std::pow(2.0, static_cast<double>(*zoom));
        // The view starts at the tile's corner in world pixels: at zoom 3, x = 5 starts at 1280 of
        // 2048.
        const StandinLand::View view{static_cast<double>(*x) * kImageryTileSize,
                                     static_cast<double>(*y) * kImageryTileSize, worldSize, kImageryTileSize,
                                     kImageryTileSize};
        // The land is drawn first as a mask, then every sea pixel replaces it.
        StandinLand::fill(canvas, view, {0, 0, 0, 1});
        unsigned char* data = canvas.pixelData();
        if (!data) {
            return std::string();
        }
        const int stride = canvas.stride();
        const int dayOfYear = imageryDayOfYear(*day);
        for (int py = 0; py < kImageryTileSize; ++py) {
            const double lat = StandinLand::latitudeOf((view.originY + py + 0.5) / worldSize);
            for (int px = 0; px < kImageryTileSize; ++px) {
                std::uint32_t argb = 0;
                std::memcpy(&argb, data + static_cast<std::ptrdiff_t>(py) * stride + px * 4, sizeof argb);
                // The mask's alpha tells land from sea. Coast pixels may be partly covered, so
                // those at least about half land are cleared and the rest get a solid sea colour.
                // The mask has to be read before the pixel is overwritten.
                if ((argb >> 24) >= 0x80) {
                    putImageryPixel(data, stride, px, py, {0, 0, 0, 0});
                    continue;
                }
                const double lon = StandinLand::longitudeOf((view.originX + px + 0.5) / worldSize);
                putImageryPixel(data, stride, px, py,
                                seaTemperatureColour(seaTemperatureAt(lat, lon, dayOfYear)));
            }
        }
        return canvas.png();
    });
    return imageryPng(png);
}

Reply ImageryService::chartTile(const Request& request) {
    int zoom = -1, x = -1, y = -1;
    char tail[8] = {};
    // Relies on the path beginning with the prefix, as the route it is registered under does.
    const std::string rest = request.path.substr(std::strlen(kChartTilePrefix));
    // %4s reads one character more than "png" needs, so "pngx" is seen and refused rather than cut
    // to a match.
    if (std::sscanf(rest.c_str(), "%d/%d/%d.%4s", &zoom, &x, &y, tail) != 4 || std::string(tail) != "png" ||
        !isTile(x, y, zoom)) {
        return imageryProblem("the address is not a chart tile");
    }
    auto png = cache_.findOrDraw(ImageCache::keyFor(request), [&] {
        Canvas canvas(kImageryTileSize, kImageryTileSize, 1.0);
        const double worldSize = kImageryTileSize * std::pow(2.0, zoom);
        const StandinLand::View view{static_cast<double>(x) * kImageryTileSize,
                                     static_cast<double>(y) * kImageryTileSize, worldSize, kImageryTileSize,
                                     kImageryTileSize};
        canvas.fill(Rgba::fromBytes(214, 236, 248));
        // Shallower water near the coasts, in two steps of deeper blue.
        StandinLand::strokeCoasts(canvas, view, 18, Rgba::fromBytes(186, 222, 243));
        StandinLand::strokeCoasts(canvas, view, 8, Rgba::fromBytes(158, 205, 236));
        StandinLand::fill(canvas, view, Rgba::fromBytes(246, 230, 184));
        StandinLand::strokeCoasts(canvas, view, 1, Rgba::fromBytes(90, 74, 42));
        const double step = zoom <= 2 ? 30 : zoom <= 4 ? 10 : zoom <= 6 ? 5 : zoom <= 9 ? 1 : 0.25;
        std::vector<CanvasPoint> lines;
        const double west = StandinLand::longitudeOf(view.originX / worldSize);
        const double east = StandinLand::longitudeOf((view.originX + kImageryTileSize) / worldSize);
        // Starts at the first multiple of the step inside the tile, so lines of neighbouring tiles
        // join up. With a west edge at 45 degrees and a step of 10, ceil(4.5) * 10 = 50. Each line
        // adds two points, and the list must stay in such pairs for strokeSegments.
        for (double lon = std::ceil(west / step) * step; lon <= east; lon += step) {
            const double px = StandinLand::unitX(lon) * worldSize - view.originX;
            lines.push_back({px, 0});
            lines.push_back({px, static_cast<double>(kImageryTileSize)});
        }
        // World pixels grow southwards, so the tile's top edge is its northern latitude.
        const double north = StandinLand::latitudeOf(view.originY / worldSize);
        const double south = StandinLand::latitudeOf((view.originY + kImageryTileSize) / worldSize);
        for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
            const double py = StandinLand::unitY(lat) * worldSize - view.originY;
            lines.push_back({0, py});
            lines.push_back({static_cast<double>(kImageryTileSize), py});
        }
        canvas.strokeSegments(lines, 0.75, Rgba::fromBytes(120, 120, 140, 0.8));
        return canvas.png();
    });
    return imageryPng(png);
}

} // namespace standin
