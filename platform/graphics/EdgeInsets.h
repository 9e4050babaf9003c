#pragma once

namespace gfx {

// Distances inwards from each edge of a rectangle; negative values grow it.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double top, double left, double bottom, double right)
        : top(top), left(left), bottom(bottom), right(right) {}

    static constexpr EdgeInsets uniform(double inset) { return {inset, inset, inset, inset}; }

    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace gfx
