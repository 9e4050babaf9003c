/*
 * Converts between map points and view points for a view of a given size, and picks the centre and
 * scale that show a wanted rectangle. The conversions share one relation: the offset from the
 * centre times zoomScale, plus half the view's size. fitting and fittingAround work out a raw
 * scale and pass it through clamped, which brings scale and centre into range. These three return
 * changed copies, so the viewport they are called on stays as it was.
 */
#include "platform/maps/MapViewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace maps {

namespace {

constexpr double kViewportWorld = MapRect::kWorldWidth;

// The scale at which `length` map points take `available` view points; any
// scale will do for an empty length.
double scaleToShow(double available, double length) {
    // Written as a negation so that NaN counts as empty too. Infinity drops out of the std::min in
    // the callers, leaving the other side to decide; if both are empty, clamped turns it into the
    // maximum scale.
    if (!(length > 0)) {
        return std::numeric_limits<double>::infinity();
    }
    // Padding larger than the view gives a scale of 0 here, which clamped raises to the minimum.
    return std::max(available, 0.0) / length;
}

} // namespace

double MapViewport::minimumZoomScale(gfx::Size size) {
    // The floor of 1 keeps the scale above zero for a view without a size, since the conversions
    // divide by it.
    return std::max(size.width, 1.0) / kViewportWorld;
}

MapRect MapViewport::visibleMapRect() const {
    const double width = size.width / zoomScale;
    const double height = size.height / zoomScale;
    return MapRect::make(center.x - width / 2, center.y - height / 2, width, height);
}

gfx::Point MapViewport::pointForMapPoint(const MapPoint& point) const {
    double dx = point.x - center.x;
    // Takes off whole worlds to reach the nearest copy: an offset of 0.9 worlds rounds to 1 and
    // becomes -0.1.
    dx -= kViewportWorld * std::round(dx / kViewportWorld);
    return {size.width / 2 + dx * zoomScale, size.height / 2 + (point.y - center.y) * zoomScale};
}

MapPoint MapViewport::mapPointForPoint(const gfx::Point& point) const {
    return {center.x + (point.x - size.width / 2) / zoomScale,
            center.y + (point.y - size.height / 2) / zoomScale};
}

gfx::Rect MapViewport::rectForMapRect(const MapRect& rect) const {
    if (rect.isNull()) {
        return gfx::Rect::null();
    }
    // Only the middle is wrapped, so a rectangle across the world's edge stays in one piece.
    const gfx::Point mid = pointForMapPoint(rect.center());
    const double width = rect.size.width * zoomScale;
    const double height = rect.size.height * zoomScale;
    return {mid.x - width / 2, mid.y - height / 2, width, height};
}

gfx::Rect MapViewport::rectForMapRectInPlace(const MapRect& rect) const {
    if (rect.isNull()) {
        return gfx::Rect::null();
    }
    return {size.width / 2 + (rect.minX() - center.x) * zoomScale,
            size.height / 2 + (rect.minY() - center.y) * zoomScale, rect.size.width * zoomScale,
            rect.size.height * zoomScale};
}

MapRect MapViewport::mapRectForRect(const gfx::Rect& rect) const {
    const MapPoint origin = mapPointForPoint({rect.minX(), rect.minY()});
    return MapRect::make(origin.x, origin.y, rect.width() / zoomScale, rect.height() / zoomScale);
}

MapViewport MapViewport::clamped() const {
    MapViewport result = *this;
    const double lowest = minimumZoomScale(size);
    if (!std::isfinite(result.zoomScale) || result.zoomScale > kMaximumZoomScale) {
        result.zoomScale = kMaximumZoomScale;
    }
    result.zoomScale = std::max(result.zoomScale, lowest);
    // fmod keeps the sign, so -1.25 worlds becomes -0.25 and the step below makes it 0.75.
    result.center.x = std::fmod(result.center.x, kViewportWorld);
    if (result.center.x < 0) {
        result.center.x += kViewportWorld;
    }
    const double halfHeight = size.height / 2 / result.zoomScale;
    if (2 * halfHeight >= kViewportWorld) {
        result.center.y = kViewportWorld / 2;
    } else {
        result.center.y = std::clamp(result.center.y, halfHeight, kViewportWorld - halfHeight);
    }
    return result;
}

MapViewport MapViewport::fitting(const MapRect& rect, const gfx::EdgeInsets& padding) const {
    MapViewport result = *this;
    const double availableWidth = size.width - padding.left - padding.right;
    const double availableHeight = size.height - padding.top - padding.bottom;
    result.zoomScale = std::min(scaleToShow(availableWidth, rect.size.width),
                                scaleToShow(availableHeight, rect.size.height));
    // Clamped before centring because the padding's shift must be divided by the final scale. With
    // 100 of left padding in a view 300 wide, the padded middle is 200 against 150, so the centre
    // moves 50 view points west.
    result = result.clamped();
    const double paddedMidX = padding.left + availableWidth / 2;
    const double paddedMidY = padding.top + availableHeight / 2;
    result.center = {rect.midX() + (size.width / 2 - paddedMidX) / result.zoomScale,
                     rect.midY() + (size.height / 2 - paddedMidY) / result.zoomScale};
    return result.clamped();
}

MapViewport MapViewport::fittingAround(const MapPoint& around, const MapRect& rect) const {
    MapViewport result = *this;
    result.center = around;
    // The farther side decides: edges 10 and 30 away from the centre need a width of 60.
    const double halfWidth = std::max(around.x - rect.minX(), rect.maxX() - around.x);
    const double halfHeight = std::max(around.y - rect.minY(), rect.maxY() - around.y);
    result.zoomScale =
        std::min(scaleToShow(size.width, 2 * halfWidth), scaleToShow(size.height, 2 * halfHeight));
    return result.clamped();
}

} // namespace maps
