/*
 * Builds the address of each chart tile from a configured host and the tile's numbers.
 */
#include "Classes/map/NOAATileOverlay.h"

#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Format.h"

namespace {

std::string chartTileBucketAddress() {
    // The general tile host stands in when this is empty; a missing final slash is added.
    std::string host = fnd::AppConfig::text("chart_tile_host");
    if (host.empty()) {
        host = fnd::AppConfig::tileHost();
    }
    if (!host.empty() && host.back() != '/') {
        host += '/';
    }
    return host;
}

} // namespace

std::shared_ptr<NOAATileOverlay> NOAATileOverlay::init() {
    return std::make_shared<NOAATileOverlay>();
}

std::string NOAATileOverlay::urlForPointWithX(unsigned long x, unsigned long y, unsigned long zoomLevel) {
    // Zoom comes first: x 3, y 7 at zoom 5 gives NOAA-RNC/5/3/7.png.
    return chartTileBucketAddress() + fnd::format("NOAA-RNC/%lu/%lu/%lu.png", zoomLevel, x, y);
}
