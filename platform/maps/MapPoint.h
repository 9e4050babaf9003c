#pragma once

namespace maps {

// A position on the flat Web-Mercator world: x grows eastwards from the
// 180th meridian, y southwards from about 85.05 degrees north, both from 0 to
// MapRect::world() width (2^28). Values outside that range are the same
// places on the neighbouring copies of the world (the map wraps east-west).
struct MapPoint {
    double x = 0;
    double y = 0;

    friend constexpr bool operator==(const MapPoint&, const MapPoint&) = default;
};

} // namespace maps
