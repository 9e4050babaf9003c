#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Passkey.h"
#include "platform/graphics/Rect.h"
#include "platform/maps/MapRect.h"
#include "platform/maps/Overlay.h"

namespace gfx {
class DrawingContext;
}

namespace maps {

// Draws an overlay. The map cuts what it shows into square tiles and asks
// the view, on its drawing threads and possibly for several tiles at once,
// whether it can draw a tile's map rectangle at that tile's zoom scale (view
// points per map point) and then to draw it; the finished tiles are laid
// over the base map at the view's alpha.
//
// The drawing space is the overlay's own: map points measured from the
// origin of its bounding rectangle (rectForMapRect converts), y downwards
// like every context here, so images come out upright as drawn. The context
// already scales map points to the tile's pixels: a line meant to be w
// points wide on screen is w / zoomScale wide in this space.
//
// canDrawMapRect and drawMapRect run on drawing threads: they must not touch
// views. Everything else is main-thread, except setNeedsDisplay*, which any
// thread may call.
class OverlayView : public std::enable_shared_from_this<OverlayView> {
public:
    OverlayView(fnd::Passkey, std::shared_ptr<Overlay> overlay);
    virtual ~OverlayView();
    OverlayView(const OverlayView&) = delete;
    OverlayView& operator=(const OverlayView&) = delete;

    virtual std::string className() const;

    const std::shared_ptr<Overlay>& overlay() const { return overlay_; }

    double alpha() const { return alpha_.load(); }
    void setAlpha(double alpha);

    gfx::Point pointForMapPoint(const MapPoint& point) const;
    MapPoint mapPointForPoint(const gfx::Point& point) const;
    gfx::Rect rectForMapRect(const MapRect& rect) const;
    MapRect mapRectForRect(const gfx::Rect& rect) const;

    // Drawing threads. Answering no leaves the tile empty until a
    // setNeedsDisplay for its area; by default yes.
    virtual bool canDrawMapRect(const MapRect& mapRect, double zoomScale);
    // Drawing threads. Draws nothing by default.
    virtual void drawMapRect(const MapRect& mapRect, double zoomScale, gfx::DrawingContext& context);

    // Any thread: the map asks again (can-draw, then draw) for the tiles in
    // the area, at every zoom scale or only at the one given.
    void setNeedsDisplay();
    void setNeedsDisplayInMapRect(const MapRect& mapRect);
    void setNeedsDisplayInMapRect(const MapRect& mapRect, double zoomScale);

    // For the map view that shows this view: hears of setNeedsDisplay calls
    // (a null rect means everything). Set to nothing when the view leaves it.
    using InvalidationHandler = std::function<void(const MapRect& rect, std::optional<double> zoomScale)>;
    void setInvalidationHandler(InvalidationHandler handler);

private:
    void invalidate(const MapRect& rect, std::optional<double> zoomScale);

    std::shared_ptr<Overlay> overlay_;
    std::atomic<double> alpha_{1.0};
    std::mutex handlerMutex_;
    InvalidationHandler handler_;
};

} // namespace maps
