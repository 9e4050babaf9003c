#include "tools/standin-server/MapService.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotTile.h"

namespace standin {

namespace {

constexpr const char* kMapServiceName = "map";
constexpr double kTilePeriodSeconds = 300.0;

Reply tileProblem(std::string_view message) {
    return Envelope::reply(Envelope::invalidParameter, message, nlohmann::json::object(), 400);
}

} // namespace

MapService::MapService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts)
    : SignedInService(kMapServiceName, std::move(spots), std::move(accounts)) {}

MapService::~MapService() = default;

void MapService::registerRoutes(Server& server) {
    route(server, "getMapTile", &MapService::getMapTile);
}

Reply MapService::getMapTile(const Request& request) {
    const auto x = QueryValues::integer(request, "x");
    const auto y = QueryValues::integer(request, "y");
    const auto zoom = QueryValues::integer(request, "zoom");
    if (!x || !y || !zoom || *zoom < 0 || *zoom > SpotTile::kMaximumZoom || *x < 0 || *y < 0 ||
        *x >= (1LL << *zoom) || *y >= (1LL << *zoom)) {
        return tileProblem("x, y or zoom is not a tile");
    }
    SpotTileRequest tile;
    tile.x = static_cast<int>(*x);
    tile.y = static_cast<int>(*y);
    tile.zoom = static_cast<int>(*zoom);
    if (request.hasQuery("spot_types")) {
        auto types = QueryValues::integers(request.queryValue("spot_types"));
        if (!types) {
            return tileProblem("spot_types is not a list of type codes");
        }
        tile.types.assign(types->begin(), types->end());
    }
    if (request.hasQuery("spot_size")) {
        tile.dotRadius = QueryValues::number(request, "spot_size").value_or(0.0);
    }
    tile.background = QueryValues::flag(request.queryValue("bg")).value_or(false);
    if (!SpotTile::isValid(tile)) {
        return tileProblem("spot_size is not usable");
    }

    const double now = fnd::Clock::now();
    const std::string period = std::to_string(static_cast<long long>(std::floor(now / kTilePeriodSeconds)));
    auto png = cache_.findOrDraw(ImageCache::keyFor(request, period), [&] {
        Canvas canvas(SpotTile::kTileSize, SpotTile::kTileSize, 1.0);
        SpotTile::paint(canvas, tile, spots(), now);
        return canvas.png();
    });
    if (png->empty()) {
        return Envelope::reply(Envelope::internalError, "The tile could not be drawn",
                               nlohmann::json::object(), 500);
    }
    return Reply{.status = 200, .body = *png, .contentType = "image/png"};
}

} // namespace standin
