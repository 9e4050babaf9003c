#pragma once

#include "platform/maps/CoordinateRegion.h"
#include "platform/maps/MapRect.h"

namespace maps {

// The spherical Web-Mercator projection between the globe (degrees) and the
// flat world of MapRect::world(), and the region arithmetic built on it.
// Pure functions, any thread.

// The latitude at which the square world ends, north and south.
inline constexpr double kMaxMercatorLatitude = 85.05112877980659;
// The sphere the projection and the distances use, in metres.
inline constexpr double kEarthRadius = 6378137.0;

bool isValidCoordinate(const Coordinate& coordinate);
// A valid centre, and spans that are finite, not negative and at most
// 180 degrees of latitude and 360 of longitude.
bool isValidRegion(const CoordinateRegion& region);
// Into [-180, 180]; 180 itself stays.
double normalizedLongitude(double longitude);

// Latitudes beyond the world's edges land on the edge; longitudes outside
// -180..180 land on the neighbouring copies of the world (x < 0 or > width).
MapPoint mapPointForCoordinate(const Coordinate& coordinate);
// The longitude comes back normalised, whichever copy of the world the
// point lies in.
Coordinate coordinateForMapPoint(const MapPoint& point);

// The rectangle from the north-west to the south-east corner of the region.
MapRect mapRectForCoordinateRegion(const CoordinateRegion& region);
// The region whose centre is the rectangle's centre and whose spans reach
// its edges.
CoordinateRegion coordinateRegionForMapRect(const MapRect& rect);
// A region of `latitudinalMeters` north to south and `longitudinalMeters`
// east to west around `center`.
CoordinateRegion coordinateRegionWithDistance(const Coordinate& center, double latitudinalMeters,
                                              double longitudinalMeters);

// Great-circle distance in metres.
double metersBetweenCoordinates(const Coordinate& a, const Coordinate& b);
double metersPerMapPointAtLatitude(double latitude);
double mapPointsPerMeterAtLatitude(double latitude);

} // namespace maps
