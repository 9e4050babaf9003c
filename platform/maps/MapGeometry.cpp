/*
 * Projects coordinates onto the flat square world and back, and derives regions, distances and
 * scales. The region and rectangle conversions go through the two point functions, so the clamping
 * of latitudes and the treatment of longitudes there carry over to them. Distances are worked out
 * on the sphere without the projection. The conversions do not check their input; the two validity
 * tests are separate calls.
 */
#include "platform/maps/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace maps {

namespace {

constexpr double kGeometryDegrees = 180.0 / std::numbers::pi;
constexpr double kGeometryRadians = std::numbers::pi / 180.0;

} // namespace

bool isValidCoordinate(const Coordinate& coordinate) {
    return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
           std::abs(coordinate.latitude) <= 90 && std::abs(coordinate.longitude) <= 180;
}

bool isValidRegion(const CoordinateRegion& region) {
    const CoordinateSpan& span = region.span;
    return isValidCoordinate(region.center) && std::isfinite(span.latitudeDelta) &&
           std::isfinite(span.longitudeDelta) && span.latitudeDelta >= 0 && span.longitudeDelta >= 0 &&
           span.latitudeDelta <= 180 && span.longitudeDelta <= 360;
}

double normalizedLongitude(double longitude) {
    if (!std::isfinite(longitude) || (longitude >= -180 && longitude <= 180)) {
        return longitude;
    }
    // Shifting by 180 makes the range start at zero: 190 becomes 370, then 10, then -170. For -190
    // the remainder is -10, which is raised to 350 and gives 170.
    double wrapped = std::fmod(longitude + 180, 360);
    if (wrapped < 0) {
        wrapped += 360;
    }
    return wrapped - 180;
}

MapPoint mapPointForCoordinate(const Coordinate& coordinate) {
    const double w = MapRect::kWorldWidth;
    // Towards the poles the tangent and 1 / cos grow without bound, so the latitude is held at the
    // world's edge first.
    const double latitude = std::clamp(coordinate.latitude, -kMaxMercatorLatitude, kMaxMercatorLatitude);
    const double phi = latitude * kGeometryRadians;
    const double x = (coordinate.longitude + 180.0) / 360.0 * w;
    // The equator gives log(0 + 1) = 0 and so y = w / 2; northern latitudes have a positive
    // logarithm and a smaller y.
    const double y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * w;
    return {x, std::clamp(y, 0.0, w)};
}

Coordinate coordinateForMapPoint(const MapPoint& point) {
    const double w = MapRect::kWorldWidth;
    const double longitude = normalizedLongitude(point.x / w * 360.0 - 180.0);
    // Undoes the y formula: y = 0 gives n = pi, about 85.05 degrees north, and y = w / 2 gives n =
    // 0, the equator.
    const double n = std::numbers::pi * (1.0 - 2.0 * point.y / w);
    return {std::atan(std::sinh(n)) * kGeometryDegrees, longitude};
}

MapRect mapRectForCoordinateRegion(const CoordinateRegion& region) {
    const Coordinate& c = region.center;
    const CoordinateSpan& s = region.span;
    // Corners may pass the 180th meridian: centre 179 with a span of 4 puts the east edge at 181,
    // beyond the world's width. Leaving it unwrapped keeps the rectangle in one piece.
    const MapPoint topLeft =
        mapPointForCoordinate({c.latitude + s.latitudeDelta / 2, c.longitude - s.longitudeDelta / 2});
    const MapPoint bottomRight =
        mapPointForCoordinate({c.latitude - s.latitudeDelta / 2, c.longitude + s.longitudeDelta / 2});
    return MapRect::make(std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                         std::abs(bottomRight.x - topLeft.x), std::abs(bottomRight.y - topLeft.y));
}

CoordinateRegion coordinateRegionForMapRect(const MapRect& rect) {
    const Coordinate center = coordinateForMapPoint(rect.center());
    // y grows southwards, so minY is the northern edge. The centre is taken from the middle of the
    // rectangle, which away from the equator is not the mean of the two edge latitudes.
    const double north = coordinateForMapPoint({rect.midX(), rect.minY()}).latitude;
    const double south = coordinateForMapPoint({rect.midX(), rect.maxY()}).latitude;
    return {center, {north - south, rect.size.width / MapRect::kWorldWidth * 360.0}};
}

CoordinateRegion coordinateRegionWithDistance(const Coordinate& center, double latitudinalMeters,
                                              double longitudinalMeters) {
    const double metersPerDegree = kEarthRadius * kGeometryRadians;
    // A degree of longitude shrinks with the cosine: at 60 degrees it is half as long, so the same
    // metres span twice the degrees. The lower bound keeps the division finite at the poles.
    const double cosine = std::max(std::cos(center.latitude * kGeometryRadians), 1e-9);
    return {center, {latitudinalMeters / metersPerDegree, longitudinalMeters / (metersPerDegree * cosine)}};
}

double metersBetweenCoordinates(const Coordinate& a, const Coordinate& b) {
    const double phi1 = a.latitude * kGeometryRadians;
    const double phi2 = b.latitude * kGeometryRadians;
    const double dPhi = phi2 - phi1;
    const double dLambda = (b.longitude - a.longitude) * kGeometryRadians;
    // The haversine formula stays accurate for close points. The squared sine treats a longitude
    // difference of 358 degrees like one of 2, so the 180th meridian needs no special case.
    const double h = std::pow(std::sin(dPhi / 2), 2) +
                     std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(dLambda / 2), 2);
    // Rounding may lift the root slightly above 1 for opposite points, where asin would give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

double metersPerMapPointAtLatitude(double latitude) {
    // The clamp keeps the cosine above zero, which mapPointsPerMeterAtLatitude relies on when it
    // divides by this result.
    const double latitudeOnMap = std::clamp(latitude, -kMaxMercatorLatitude, kMaxMercatorLatitude);
    return 2 * std::numbers::pi * kEarthRadius / MapRect::kWorldWidth *
           std::cos(latitudeOnMap * kGeometryRadians);
}

double mapPointsPerMeterAtLatitude(double latitude) {
    return 1.0 / metersPerMapPointAtLatitude(latitude);
}

} // namespace maps
