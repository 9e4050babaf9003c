/*
 * Draws an overlay's map tiles from a cache keyed by URL. canDrawMapRect says yes once the tile's
 * data is there; until then it has the main loop start a fetch and says no. When the data arrives,
 * requestDidFinishLoad rebuilds the area from the values sent with the request and marks it for
 * display, which brings the map back to drawMapRect. Both drawing methods must get tile and URL in
 * the same way, or one would announce a tile the other cannot find.
 */
#include "Classes/map/CustomOverlayView.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/map/TileOverlay.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapGeometry.h"

namespace {

constexpr double kTileViewLn2 = 0.6931471805599453;
constexpr double kTileViewPi = 3.141592653589793;
constexpr double kTileViewRadiansPerDegree = 0.017453292519943295;

// Handed to the queue with each fetch as the test of the received body: it decodes the data, so an
// error page in text form does not count as a tile.
bool tileBodyIsImage(std::string_view body) {
    return gfx::Image::fromData(body) != nullptr;
}

} // namespace

CustomOverlayView::CustomOverlayView(fnd::Passkey key, std::shared_ptr<maps::Overlay> overlay)
    : maps::OverlayView(key, std::move(overlay)), queue_(net::UrlDataQueue::shared()) {}

CustomOverlayView::~CustomOverlayView() {
    // The address is the key that canDrawMapRect passed to startRequest. A weak pointer would no
    // longer do here, since it has expired by the time the destructor runs.
    queue_->cancelRequestsForDelegate(this);
}

std::shared_ptr<CustomOverlayView>
CustomOverlayView::initWithOverlay(std::shared_ptr<maps::Overlay> overlay) {
    return fnd::make<CustomOverlayView>(std::move(overlay));
}

std::string CustomOverlayView::className() const {
    return "CustomOverlayView";
}

unsigned long CustomOverlayView::zoomLevelForZoomScale(double zoomScale) {
    const double s = fnd::Device::scale();
    // With s = 2 and zoomScale = 0.6, log2(0.3) is about -1.74, so a is 18.26, z0 is 18 and the
    // level is 18 + 2 - 1 = 19. The test for a > 0 also catches a scale of zero or less, whose
    // logarithm is minus infinity or not a number and must not be cast to an unsigned type.
    const double a = std::log(zoomScale / s) / kTileViewLn2 + 20;
    const unsigned long z0 = a > 0 ? static_cast<unsigned long>(a) : 0;
    return static_cast<unsigned long>(static_cast<double>(z0) + s - 1);
}

unsigned long CustomOverlayView::worldTileWidthForZoomLevel(unsigned long zoomLevel) {
    // Each level doubles the tiles along a side: level 3 has 8. The cap keeps the shift within a
    // 64-bit value.
    return 1UL << std::min(zoomLevel, 62UL);
}

gfx::Point CustomOverlayView::mercatorTileOriginForMapRect(const maps::MapRect& mapRect) {
    const maps::Coordinate center = maps::coordinateRegionForMapRect(mapRect).center;
    const double phi = center.latitude * kTileViewRadiansPerDegree;
    const double lambda = center.longitude * kTileViewRadiansPerDegree;
    // Longitude -180 gives 0, 0 gives 0.5 and 180 gives 1. The latitude runs downwards: the
    // equator gives 0.5 and northern places less.
    const double x = (lambda / kTileViewPi + 1) * 0.5;
    const double y = (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / kTileViewPi) * 0.5;
    return {x, y};
}

// A centre on the east edge (x = 1) or beyond the poles would name a tile
// outside the world; it takes the nearest real one.
CustomOverlayView::Tile CustomOverlayView::tileForMapRect(const maps::MapRect& mapRect, double zoomScale) {
    Tile tile;
    tile.zoomLevel = zoomLevelForZoomScale(zoomScale);
    const gfx::Point origin = mercatorTileOriginForMapRect(mapRect);
    const double width = static_cast<double>(worldTileWidthForZoomLevel(tile.zoomLevel));
    const auto clamped = [width](double value) {
        // At level 3 a position of 0.5 gives cell 4, and 1.0 gives 8, which is clamped to 7. The
        // finite test comes first because clamp lets a NaN through and casting one is undefined.
        const double cell = std::floor(value * width);
        return static_cast<unsigned long>(std::isfinite(cell) ? std::clamp(cell, 0.0, width - 1) : 0.0);
    };
    tile.x = clamped(origin.x);
    tile.y = clamped(origin.y);
    return tile;
}

std::shared_ptr<TileOverlay> CustomOverlayView::tileOverlay() const {
    return std::dynamic_pointer_cast<TileOverlay>(overlay());
}

bool CustomOverlayView::canDrawMapRect(const maps::MapRect& mapRect, double zoomScale) {
    auto layer = tileOverlay();
    if (!layer || !layer->canDrawMapRect(mapRect, zoomScale)) {
        return false;
    }
    const Tile tile = tileForMapRect(mapRect, zoomScale);
    const std::string url = layer->urlForPointWithX(tile.x, tile.y, tile.zoomLevel);
    if (queue_->hasDataForUrl(url)) {
        return true;
    }
    // The rect travels as plain values because the answer arrives long after this call.
    // requestDidFinishLoad reads the same keys, so change them together.
    fnd::Value userInfo = {{"mr_origin_x", mapRect.origin.x},
                           {"mr_origin_y", mapRect.origin.y},
                           {"mr_size_w", mapRect.size.width},
                           {"mr_size_h", mapRect.size.height},
                           {"zoomScale", static_cast<float>(zoomScale)}};
    const std::weak_ptr<CustomOverlayView> weak =
        std::static_pointer_cast<CustomOverlayView>(shared_from_this());
    const void* key = this;
    auto queue = queue_;
    // This may be a drawing thread, so the request is started from the main loop. If the view has
    // died meanwhile, its destructor has already cancelled its requests, and one started now under
    // the old address would have nobody to cancel it.
    fnd::MainLoop::main().post([queue, url, weak, key, userInfo = std::move(userInfo)]() mutable {
        if (weak.expired()) {
            return;
        }
        queue->startRequest(url, weak, key, std::move(userInfo), tileBodyIsImage);
    });
    return false;
}

void CustomOverlayView::drawMapRect(const maps::MapRect& mapRect, double zoomScale,
                                    gfx::DrawingContext& context) {
    auto layer = tileOverlay();
    if (!layer) {
        return;
    }
    const Tile tile = tileForMapRect(mapRect, zoomScale);
    const auto data = queue_->dataForUrl(layer->urlForPointWithX(tile.x, tile.y, tile.zoomLevel));
    // A yes from canDrawMapRect is no promise: the lookup is made again, and without data the area
    // simply stays undrawn.
    if (!data) {
        return;
    }
    auto image = gfx::Image::fromData(*data);
    if (!image) {
        return;
    }
    auto guard = context.savedState();
    // Multiplied with the opacity already in force, so 0.8 and a layer at 0.5 give 0.4. The guard
    // must live until the image is drawn.
    context.setAlpha(context.alpha() * layer->defaultAlpha());
    context.drawImage(*image, rectForMapRect(mapRect));
}

void CustomOverlayView::requestDidFinishLoad(const net::UrlDataRequest& request) {
    const fnd::Value& info = *request.userInfo;
    const maps::MapRect rect =
        maps::MapRect::make(fnd::doubleForKey(info, "mr_origin_x"), fnd::doubleForKey(info, "mr_origin_y"),
                            fnd::doubleForKey(info, "mr_size_w"), fnd::doubleForKey(info, "mr_size_h"));
    const float zoomScale = static_cast<float>(fnd::doubleForKey(info, "zoomScale"));
    setNeedsDisplayInMapRect(rect, static_cast<double>(zoomScale));
}
