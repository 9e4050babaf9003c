#include "Classes/map/SSTTileOverlay.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UrlEscape.h"

std::shared_ptr<SSTTileOverlay> SSTTileOverlay::init() {
    return std::make_shared<SSTTileOverlay>();
}

// The date is a stored value: it is escaped as a query value of its own, so
// that no text in it can add or change a parameter.
std::string SSTTileOverlay::urlForPointWithX(unsigned long x, unsigned long y, unsigned long zoomLevel) {
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("sst_date");
    const std::string date = fnd::description(stored ? *stored : fnd::Value());
    std::string host = fnd::AppConfig::tileHost();
    if (!host.empty() && host.back() != '/') {
        host += '/';
    }
    return host + fnd::format("krengine/rest/sst/getMap?x=%lu&y=%lu&zoom=%lu&date=%@&width=256&height=256", x,
                              y, zoomLevel, fnd::UrlEscape::escapeComponent(date));
}
