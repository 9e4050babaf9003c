#pragma once

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Rect.h"
#include "platform/maps/MapRect.h"

namespace maps {

// Which part of the world a map view of a given size shows: a centre in map
// points and a zoom scale (view points per map point). The world wraps east
// to west, so points are placed on the copy of the world nearest the centre.
// A value type: the map view's geometry without the view.
struct MapViewport {
    MapPoint center{MapRect::kWorldWidth / 2, MapRect::kWorldWidth / 2};
    double zoomScale = 1.0 / 1024;
    gfx::Size size;

    // Zoomed out until the world's width fills the view's width.
    static double minimumZoomScale(gfx::Size size);
    // Zoom level 28 of the zoom-level operations.
    static constexpr double kMaximumZoomScale = 512;

    MapRect visibleMapRect() const;
    gfx::Point pointForMapPoint(const MapPoint& point) const;
    // The map point under a view point; its x may lie outside the world
    // when the view shows a neighbouring copy.
    MapPoint mapPointForPoint(const gfx::Point& point) const;
    // On the copy of the world nearest the centre, as points are.
    gfx::Rect rectForMapRect(const MapRect& rect) const;
    // Where `rect` lies as it is given, on the copy of the world its x names
    // (a tile's key names its copy): a view as wide as the world shows the
    // tiles at its edges a world's width from the copy nearest the centre.
    gfx::Rect rectForMapRectInPlace(const MapRect& rect) const;
    MapRect mapRectForRect(const gfx::Rect& rect) const;

    // The zoom scale within range, the centre's x within the world and its
    // y where the view stays inside the world's height when it can.
    MapViewport clamped() const;
    // Shows `rect` as large as it fits into the view less `padding`, centred
    // in the padded area (then clamped).
    MapViewport fitting(const MapRect& rect, const gfx::EdgeInsets& padding = {}) const;
    // Centred on `center`, zoomed so that the rectangle reaches no further
    // than the view's edges on either side of the centre (then clamped).
    MapViewport fittingAround(const MapPoint& center, const MapRect& rect) const;
};

} // namespace maps
