/*
 * Converts between degrees and a square Mercator pixel space, and between zoom levels and zoom
 * scales. spanForZoomLevel() turns the centre into pixels, lays the view's size around it and
 * turns the edges back into degrees. The two scale functions are each other's inverse.
 */
#include "platform/maps/ZoomLevel.h"

#include <cmath>
#include <numbers>

namespace maps {

namespace {

constexpr double kZoomPixelOffset = 134217728.0;
constexpr double kZoomPixelRadius = kZoomPixelOffset / std::numbers::pi;

double pixelXForLongitude(double longitude) {
    return std::round(kZoomPixelOffset + kZoomPixelRadius * longitude * std::numbers::pi / 180.0);
}

double pixelYForLatitude(double latitude) {
    const double s = std::sin(latitude * std::numbers::pi / 180.0);
    // The equator gives log(1) = 0 and so the offset itself; y falls towards the north.
    return std::round(kZoomPixelOffset - kZoomPixelRadius * std::log((1 + s) / (1 - s)) / 2);
}

double longitudeForPixelX(double x) {
    return (std::round(x) - kZoomPixelOffset) / kZoomPixelRadius * 180.0 / std::numbers::pi;
}

double latitudeForPixelY(double y) {
    return (std::numbers::pi / 2 -
            2 * std::atan(std::exp((std::round(y) - kZoomPixelOffset) / kZoomPixelRadius))) *
           180.0 / std::numbers::pi;
}

} // namespace

CoordinateSpan spanForZoomLevel(const Coordinate& center, double zoomLevel, gfx::Size viewSize) {
    const double centerX = pixelXForLongitude(center.longitude);
    const double centerY = pixelYForLatitude(center.latitude);
    // At level 18 the scale is 4, so a view 320 wide covers 1280 pixels, about 0.0017 degrees of
    // longitude.
    const double scale = std::exp2(20 - zoomLevel);
    const double width = viewSize.width * scale;
    const double height = viewSize.height * scale;
    const double left = centerX - width / 2;
    const double top = centerY - height / 2;
    const double longitudeDelta = longitudeForPixelX(left + width) - longitudeForPixelX(left);
    // Pixel y grows southwards while latitude falls, so the difference is negated to give a
    // positive span.
    const double latitudeDelta = -(latitudeForPixelY(top + height) - latitudeForPixelY(top));
    return {latitudeDelta, longitudeDelta};
}

double zoomScaleForZoomLevel(double zoomLevel) {
    return std::exp2(zoomLevel - 20);
}

// The scale must be above zero for a finite level: 0.25 gives -2 + 20 = 18.
double zoomLevelForZoomScale(double zoomScale) {
    return std::log2(zoomScale) + 20;
}

} // namespace maps
