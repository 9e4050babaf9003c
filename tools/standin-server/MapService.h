#pragma once

#include <memory>

#include "tools/standin-server/ImageCache.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;
class SpotCatalog;

// The "map" service: spot-dot tiles for the map's overlay (see SpotTile),
// kept in an ImageCache by address. A tile the service cannot draw gets the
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

    const ImageCache& cache() const { return cache_; }

private:
    ImageCache cache_;
};

} // namespace standin
