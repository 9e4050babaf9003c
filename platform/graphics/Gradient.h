#pragma once

#include <vector>

#include "platform/graphics/Color.h"

namespace gfx {

// Colours at locations 0..1 along a gradient's axis.
class Gradient {
public:
    struct Stop {
        double location;
        Color color;
    };

    // With no locations (or a count that does not match the colours) the
    // colours are spread evenly from 0 to 1. Pattern colours count as clear.
    explicit Gradient(const std::vector<Color>& colors, const std::vector<double>& locations = {});

    const std::vector<Stop>& stops() const { return stops_; }

private:
    std::vector<Stop> stops_;
};

// Whether a gradient keeps painting its end colours beyond its start and end.
enum class GradientExtend { None, BeforeStart, AfterEnd, Both };

} // namespace gfx
