#pragma once

#include <optional>
#include <string>

namespace standin {

class TideModel;

// The tide curve of a station as the web host draws it: the water level over
// a span of days, the water filled below the curve, a mark and the weekday
// and date at each local midnight, thin lines every six hours, dots at highs
// and lows and a line at now.
class TideGraph {
public:
    struct Span {
        // Seconds since 1970.
        double start = 0.0;
        double end = 0.0;
        double now = 0.0;
        int utcOffsetHours = 0;
    };
    static constexpr int kLargestSide = 4096;

    // A PNG of `width` by `height` pixels (each within 1 to kLargestSide);
    // none when the picture cannot be made.
    static std::optional<std::string> png(const TideModel& model, const Span& span, int width, int height);
};

} // namespace standin
