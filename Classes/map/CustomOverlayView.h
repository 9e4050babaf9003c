#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Point.h"
#include "platform/maps/OverlayView.h"
#include "platform/net/UrlDataQueue.h"

class TileOverlay;

// Draws any TileOverlay: each drawing request of the map becomes the tile
// under the request's centre, drawn stretched over the request from the
// URL-keyed tile cache at the layer's opacity. A tile not in the cache is
// fetched in the background; when it has arrived the area is drawn again.
//
// canDrawMapRect and drawMapRect run on the map's drawing threads; they only
// compute, read the cache and hand a request to the main thread.
class CustomOverlayView : public maps::OverlayView, public net::UrlDataQueueDelegate {
public:
    CustomOverlayView(fnd::Passkey key, std::shared_ptr<maps::Overlay> overlay);
    // Stops every fetch it asked for, so that no arrival reaches it.
    ~CustomOverlayView() override;

    static std::shared_ptr<CustomOverlayView> initWithOverlay(std::shared_ptr<maps::Overlay> overlay);

    std::string className() const override;

    struct Tile {
        unsigned long x = 0;
        unsigned long y = 0;
        unsigned long zoomLevel = 0;
    };

    // With the screen's scale factor s: a = log2(zoomScale / s) + 20, then
    // the whole part of (max(0, whole part of a) + s - 1).
    static unsigned long zoomLevelForZoomScale(double zoomScale);
    static unsigned long worldTileWidthForZoomLevel(unsigned long zoomLevel);
    // The normalised Web-Mercator position (0..1 each) of the rect's centre.
    static gfx::Point mercatorTileOriginForMapRect(const maps::MapRect& mapRect);
    // The tile under the rect's centre at the scale's zoom level, kept within
    // the world's tiles.
    static Tile tileForMapRect(const maps::MapRect& mapRect, double zoomScale);

    bool canDrawMapRect(const maps::MapRect& mapRect, double zoomScale) override;
    void drawMapRect(const maps::MapRect& mapRect, double zoomScale, gfx::DrawingContext& context) override;

    // Main thread: the tile for the request's rect is in the cache.
    void requestDidFinishLoad(const net::UrlDataRequest& request) override;

private:
    std::shared_ptr<TileOverlay> tileOverlay() const;
    std::shared_ptr<net::UrlDataQueue> queue_;
};
