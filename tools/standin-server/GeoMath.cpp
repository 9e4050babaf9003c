/*
 * Works out distances on the sphere, nominal clock offsets and Web-Mercator map positions from
 * degrees, without keeping state. The clock offset and the horizontal map position first wrap
 * their longitude, so 190 behaves like -170 in both.
 */
#include "tools/standin-server/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace standin {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
// Web Mercator stops here; the poles would be infinitely far.
constexpr double kMercatorLatitudeLimit = 85.05112878;

double worldPoints(double zoom) {
    return 128.0 * std::exp2(zoom);
}

} // namespace

double GeoMath::distanceKm(double lat1, double lon1, double lat2, double lon2) {
    double dLat = (lat2 - lat1) * kDegrees;
    double dLon = (lon2 - lon1) * kDegrees;
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(lat1 * kDegrees) *
                                                             std::cos(lat2 * kDegrees) * std::sin(dLon / 2) *
                                                             std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for points on opposite sides of the globe, where
    // asin would return NaN.
    return 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

double GeoMath::normalizedLongitude(double longitude) {
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    // fmod keeps the sign of its first argument: -190 gives -10 here, then 350, and so 170 as the
    // result.
    if (wrapped < 0) {
        wrapped += 360.0;
    }
    return wrapped - 180.0;
}

int GeoMath::utcOffsetHours(double longitude) {
    // Rounds to the nearest zone: -100 / 15 is -6.67, which gives -7.
    return std::clamp(static_cast<int>(std::lround(normalizedLongitude(longitude) / 15.0)), -12, 12);
}

double GeoMath::worldPointX(double longitude, double zoom) {
    return (normalizedLongitude(longitude) + 180.0) / 360.0 * worldPoints(zoom);
}

double GeoMath::worldPointY(double latitude, double zoom) {
    double clamped = std::clamp(latitude, -kMercatorLatitudeLimit, kMercatorLatitudeLimit) * kDegrees;
    double mercator = std::log(std::tan(std::numbers::pi / 4 + clamped / 2));
    // The equator gives half the world's width; y grows southward.
    return (1.0 - mercator / std::numbers::pi) / 2.0 * worldPoints(zoom);
}

} // namespace standin
