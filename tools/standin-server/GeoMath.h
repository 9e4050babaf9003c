#pragma once

namespace standin {

// The few formulas of the sphere and of the map that the spot queries need.
class GeoMath {
public:
    static constexpr double kEarthRadiusKm = 6371.0;
    static constexpr double kKmPerDegree = 111.195;
    static constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

    // Great-circle distance (haversine).
    static double distanceKm(double lat1, double lon1, double lat2, double lon2);
    // Into [-180, 180).
    static double normalizedLongitude(double longitude);
    // A station keeps the clock of its longitude's nominal zone: the stand-in
    // has no time-zone borders, and a whole-hour offset is what the reading
    // times carry.
    static int utcOffsetHours(double longitude);

    // Position in points on a Web-Mercator world map at the client's zoom
    // level. The client's levels run one above the usual tile levels (its
    // level 21 shows one map point per screen point on a 2^28-point world),
    // so the world is 128 * 2^zoom points wide.
    static double worldPointX(double longitude, double zoom);
    static double worldPointY(double latitude, double zoom);
};

} // namespace standin
