#pragma once

namespace maps {

// An extent in map points.
struct MapSize {
    double width = 0;
    double height = 0;

    friend constexpr bool operator==(const MapSize&, const MapSize&) = default;
};

} // namespace maps
