/*
 * Keeps an overlay with its alpha, converts between world map points and the overlay's own drawing
 * space, and passes redraw requests on. The conversions only shift by the bounding rectangle's
 * origin, without scaling. The setNeedsDisplay calls all go through invalidate to the handler, and
 * do nothing while none is set.
 */
#include "platform/maps/OverlayView.h"

#include <algorithm>

namespace maps {

OverlayView::OverlayView(fnd::Passkey, std::shared_ptr<Overlay> overlay) : overlay_(std::move(overlay)) {}

OverlayView::~OverlayView() = default;

std::string OverlayView::className() const {
    return "OverlayView";
}

void OverlayView::setAlpha(double alpha) {
    // Applied when the tiles are laid over the map; nothing is drawn again.
    alpha_.store(std::clamp(alpha, 0.0, 1.0));
}

gfx::Point OverlayView::pointForMapPoint(const MapPoint& point) const {
    // Without an overlay the origin is zero and points pass unchanged. With an origin of (1000,
    // 2000), the point (1010, 2030) becomes (10, 30).
    const MapPoint origin = overlay_ ? overlay_->boundingMapRect().origin : MapPoint{};
    return {point.x - origin.x, point.y - origin.y};
}

MapPoint OverlayView::mapPointForPoint(const gfx::Point& point) const {
    const MapPoint origin = overlay_ ? overlay_->boundingMapRect().origin : MapPoint{};
    return {point.x + origin.x, point.y + origin.y};
}

gfx::Rect OverlayView::rectForMapRect(const MapRect& rect) const {
    // A null rectangle stays null instead of being shifted into an ordinary one.
    if (rect.isNull()) {
        return gfx::Rect::null();
    }
    const gfx::Point origin = pointForMapPoint(rect.origin);
    return {origin.x, origin.y, rect.size.width, rect.size.height};
}

MapRect OverlayView::mapRectForRect(const gfx::Rect& rect) const {
    const MapPoint origin = mapPointForPoint({rect.minX(), rect.minY()});
    return MapRect::make(origin.x, origin.y, rect.width(), rect.height());
}

bool OverlayView::canDrawMapRect(const MapRect&, double) {
    return true;
}

void OverlayView::drawMapRect(const MapRect&, double, gfx::DrawingContext&) {}

void OverlayView::setNeedsDisplay() {
    invalidate(MapRect::null(), std::nullopt);
}

void OverlayView::setNeedsDisplayInMapRect(const MapRect& mapRect) {
    invalidate(mapRect, std::nullopt);
}

void OverlayView::setNeedsDisplayInMapRect(const MapRect& mapRect, double zoomScale) {
    invalidate(mapRect, zoomScale);
}

void OverlayView::setInvalidationHandler(InvalidationHandler handler) {
    std::scoped_lock lock(handlerMutex_);
    handler_ = std::move(handler);
}

void OverlayView::invalidate(const MapRect& rect, std::optional<double> zoomScale) {
    InvalidationHandler handler;
    {
        // The handler is copied under the lock and called after its release, so a handler that
        // calls setInvalidationHandler does not block on the mutex already held.
        std::scoped_lock lock(handlerMutex_);
        handler = handler_;
    }
    if (handler) {
        handler(rect, zoomScale);
    }
}

} // namespace maps
