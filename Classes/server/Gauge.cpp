/*
 * Builds the query for a gauge picture, deriving the dial's radius and font size from the
 * requested sides.
 */
#include "Classes/server/Gauge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/foundation/Value.h"

namespace {

// Casting a NaN or out-of-range double to an integer is undefined, so non-finite sides become 0
// and the rest are clamped first.
std::int32_t gaugeSide(const std::optional<double>& side) {
    const double value = side.value_or(0);
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp<double>(value, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

} // namespace

fnd::UrlEscape::Pairs Gauge::queryParameters() const {
    // For 320 by 205 the smaller side is 205: radius 205 / 2 - 30 = 72, font size 25.625 cut to
    // 25.
    const std::int32_t smaller = std::min(gaugeSide(width_), gaugeSide(height_));
    const std::int32_t radius = smaller / 2 - 30;
    const auto fontSize = static_cast<std::int32_t>(static_cast<double>(smaller) * 0.125);
    return {{"spot_id", fnd::shortestText(spot_id_.value_or(0))},
            {"height", fnd::shortestText(height_.value_or(0))},
            {"width", fnd::shortestText(width_.value_or(0))},
            {"radius", std::to_string(radius)},
            {"font_size_px", std::to_string(fontSize)},
            {"image_format", "png"}};
}
