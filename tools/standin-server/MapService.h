#pragma once

#include <memory>

#include "tools/standin-server/ImageCache.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;
class SpotCatalog;

// The "map" service: spot-dot tiles for the map's overlay (see SpotTile)
// and forecast pictures of a map view (see ForecastPicture), kept in an
// ImageCache by address. A tile the service cannot draw gets the
// status envelope as JSON with HTTP 400.
class MapService : public SignedInService {
public:
    MapService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts);
    ~MapService() override;

    void registerRoutes(Server& server) override;

    // x, y, zoom (the tile), spot_types (comma-separated type codes, "1"
    // when absent), spot_size (dot radius in pixels, 3 when absent), bg
    // ("1": a light background; else transparent).
    Reply getMapTile(const Request& request);
    // The forecast of a model over the client's map view (see
    // ForecastPicture): centerLat, centerLon, zoom (the client's level minus
    // one), width and height (points, 1 to ForecastPicture::kLargestSide),
    // model_id (-1, 0 or absent: at each place its finest model), date (a
    // step "yyyy-MM-dd HH:mm:ss" with its offset; empty: the current hour)
    // and type (1 wind speed with arrows, 2 gusts, 3 precipitation, 4
    // pressure, 5 temperature, 6 wave height). A PNG; anything unusable gets
    // the status envelope with HTTP 400.
    Reply getForecastMap(const Request& request);

    const ImageCache& cache() const { return cache_; }
    ImageCache& cache() { return cache_; }

private:
    ImageCache cache_;
};

} // namespace standin
