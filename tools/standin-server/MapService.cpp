/*
 * Turns map queries into PNG replies. Both handlers take the same path: parse and check the query,
 * answer a bad value with a JSON envelope and HTTP 400, then ask the shared image cache for the
 * picture, handing it the code that draws one on a Canvas. The current time is read once per
 * request and serves both the drawing and the period in the cache key, so a stored picture stops
 * matching once its period is over.
 */
#include "tools/standin-server/MapService.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/ForecastPicture.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotTile.h"

namespace standin {

namespace {

constexpr const char* kMapServiceName = "map";
constexpr double kTilePeriodSeconds = 300.0;
constexpr double kForecastMapHour = 3600.0;
constexpr double kForecastMapMaximumZoom = 24.0;

Reply tileProblem(std::string_view message) {
    return Envelope::reply(Envelope::invalidParameter, message, nlohmann::json::object(), 400);
}

} // namespace

MapService::MapService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts)
    : SignedInService(kMapServiceName, std::move(spots), std::move(accounts)) {}

MapService::~MapService() = default;

void MapService::registerRoutes(Server& server) {
    route(server, "getMapTile", &MapService::getMapTile);
    route(server, "getForecastMap", &MapService::getForecastMap);
}

Reply MapService::getMapTile(const Request& request) {
    const auto x = QueryValues::integer(request, "x");
    const auto y = QueryValues::integer(request, "y");
    const auto zoom = QueryValues::integer(request, "zoom");
    // The zoom is checked before the shifts, whose count must be neither negative nor too large. A
    // level has 2^zoom tiles a side: at zoom 3, x and y run from 0 to 7.
    if (!x || !y || !zoom || *zoom < 0 || *zoom > SpotTile::kMaximumZoom || *x < 0 || *y < 0 ||
        *x >= (1LL << *zoom) || *y >= (1LL << *zoom)) {
        return tileProblem("x, y or zoom is not a tile");
    }
    SpotTileRequest tile;
    tile.x = static_cast<int>(*x);
    tile.y = static_cast<int>(*y);
    tile.zoom = static_cast<int>(*zoom);
    // Without spot_types the request keeps the default types of SpotTileRequest; a list that
    // cannot be parsed is refused rather than ignored.
    if (request.hasQuery("spot_types")) {
        auto types = QueryValues::integers(request.queryValue("spot_types"));
        if (!types) {
            return tileProblem("spot_types is not a list of type codes");
        }
        tile.types.assign(types->begin(), types->end());
    }
    // Text that is not a number becomes radius 0, and the isValid call below has the say on it.
    if (request.hasQuery("spot_size")) {
        tile.dotRadius = QueryValues::number(request, "spot_size").value_or(0.0);
    }
    tile.background = QueryValues::flag(request.queryValue("bg")).value_or(false);
    if (!SpotTile::isValid(tile)) {
        return tileProblem("spot_size is not usable");
    }

    const double now = fnd::Clock::now();
    // Numbers the 300-second spans of the clock: 1000 s and 1199 s both give period 3, while 1200
    // s gives 4 and so a new cache key.
    const std::string period = std::to_string(static_cast<long long>(std::floor(now / kTilePeriodSeconds)));
    // The drawing code captures locals by reference, so it must not be kept beyond this call.
    auto png = cache_.findOrDraw(ImageCache::keyFor(request, period), [&] {
        Canvas canvas(SpotTile::kTileSize, SpotTile::kTileSize, 1.0);
        SpotTile::paint(canvas, tile, spots(), now);
        return canvas.png();
    });
    // An empty image is how a failed drawing shows up here.
    if (png->empty()) {
        return Envelope::reply(Envelope::internalError, "The tile could not be drawn",
                               nlohmann::json::object(), 500);
    }
    return Reply{.status = 200, .body = *png, .contentType = "image/png"};
}

Reply MapService::getForecastMap(const Request& request) {
    ForecastPictureRequest picture;
    const auto latitude = QueryValues::number(request, "centerLat");
    const auto longitude = QueryValues::number(request, "centerLon");
    const auto zoom = QueryValues::number(request, "zoom");
    const auto width = QueryValues::number(request, "width");
    const auto height = QueryValues::number(request, "height");
    if (!latitude || !longitude || !zoom || std::fabs(*latitude) > 90.0 || std::fabs(*longitude) > 180.0 ||
        *zoom < 0.0 || *zoom > kForecastMapMaximumZoom) {
        return tileProblem("centerLat, centerLon or zoom is not a map view");
    }
    if (!width || !height || *width < 1.0 || *height < 1.0 || *width > ForecastPicture::kLargestSide ||
        *height > ForecastPicture::kLargestSide) {
        return tileProblem("width or height is not a picture size");
    }
    picture.centerLatitude = *latitude;
    picture.centerLongitude = *longitude;
    picture.zoom = *zoom;
    // Fractional sizes pass the check above and are rounded here, 320.5 to 321.
    picture.width = static_cast<int>(std::lround(*width));
    picture.height = static_cast<int>(std::lround(*height));

    // An absent type means 1, but a present one that does not parse stays empty and is refused
    // below.
    const auto type =
        request.hasQuery("type") ? QueryValues::integer(request, "type") : std::optional<std::int64_t>(1);
    const auto parameter = type ? ForecastPicture::parameterOf(*type) : std::nullopt;
    if (!parameter) {
        return tileProblem("type is not a forecast parameter");
    }
    picture.parameter = *parameter;

    if (request.hasQuery("model_id") && !request.queryValue("model_id").empty()) {
        const auto id = QueryValues::number(request, "model_id");
        if (!id) {
            return tileProblem("model_id is not a number");
        }
        // Zero and negative ids leave the model unset; a positive id must name a known one.
        if (*id > 0) {
            picture.model = ForecastModel::find(static_cast<int>(*id));
            if (picture.model == nullptr) {
                return Envelope::reply(Envelope::notFound, "Model not found", nlohmann::json::object(), 400);
            }
        }
    }

    const double now = fnd::Clock::now();
    const std::string date = request.queryValue("date");
    if (date.empty()) {
        // Start of the current hour: 7300 s becomes 7200 s.
        picture.time = std::floor(now / kForecastMapHour) * kForecastMapHour;
    } else if (const auto time = ForecastPicture::parseStepTime(date)) {
        picture.time = *time;
    } else {
        return tileProblem("date is not a time");
    }

    // The runs move on by the hour, and the picture with them.
    const std::string period = std::to_string(static_cast<long long>(std::floor(now / kForecastMapHour)));
    // A request without a date looks the same in every hour, so the key needs the period;
    // otherwise the first hour's picture would go on matching.
    auto png = cache_.findOrDraw(ImageCache::keyFor(request, period), [&] {
        Canvas canvas(picture.width, picture.height, 1.0);
        ForecastPicture::paint(canvas, picture, spots(), now);
        return canvas.png();
    });
    if (png->empty()) {
        return Envelope::reply(Envelope::internalError, "The picture could not be drawn",
                               nlohmann::json::object(), 500);
    }
    return Reply{.status = 200, .body = *png, .contentType = "image/png"};
}

} // namespace standin
