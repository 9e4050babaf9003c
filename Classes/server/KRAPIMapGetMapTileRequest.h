#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRAPIRequest.h"

class KRAPIMapGetMapTileRequest;

class KRAPIMapGetMapTileRequestDelegate {
public:
    virtual ~KRAPIMapGetMapTileRequestDelegate() = default;
    // The tile is in the tile cache now. The user information holds
    // "mr_origin_x", "mr_origin_y", "mr_size_w", "mr_size_h" (double) and
    // "zoomScale" (float), as given to requestWithTileX.
    virtual void requestDidFinishLoad([[maybe_unused]] KRAPIMapGetMapTileRequest& request) {}
};

// Loads one spot-dot tile of the map's overlay into the facade's tile cache,
// where tiles stay current for a week. A tile that does not arrive (no reply,
// an error reply, bytes that are not an image) is simply never delivered.
class KRAPIMapGetMapTileRequest : public KRAPIRequest {
public:
    // The part of the map the tile belongs to, in map points.
    struct MapRect {
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        double height = 0.0;
    };

    static constexpr double kTileLifetimeSeconds = 604800.0;

    // True when the tile cache holds a current copy of the tile (nothing is
    // queued); false when a request was queued at the lowest priority.
    static bool requestWithTileX(std::int64_t tileX, std::int64_t tileY, std::int64_t zoom, MapRect mapRect,
                                 double zoomScale,
                                 const std::shared_ptr<KRAPIMapGetMapTileRequestDelegate>& delegate);
    // The stored bytes of the tile, whatever their age, or none.
    static std::optional<std::string> cachedDataForTileX(std::int64_t tileX, std::int64_t tileY,
                                                         std::int64_t zoom);

    explicit KRAPIMapGetMapTileRequest(fnd::Passkey key);

    // Puts the tile's address on the request.
    void setURL();

    std::int64_t tileX() const { return tileX_; }
    void setTileX(std::int64_t x) { tileX_ = x; }
    std::int64_t tileY() const { return tileY_; }
    void setTileY(std::int64_t y) { tileY_ = y; }
    std::int64_t zoom() const { return zoom_; }
    void setZoom(std::int64_t zoom) { zoom_ = zoom; }

protected:
    void main() override;
    void requestFinished() override;

private:
    static std::shared_ptr<KRAPIMapGetMapTileRequest> tileRequest(std::int64_t tileX, std::int64_t tileY,
                                                                  std::int64_t zoom);

    std::int64_t tileX_ = 0;
    std::int64_t tileY_ = 0;
    std::int64_t zoom_ = 0;
};
