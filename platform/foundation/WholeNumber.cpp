#include "platform/foundation/WholeNumber.h"

#include <cmath>

namespace fnd {

std::optional<std::int32_t> WholeNumber::towardZero(double value) {
    // Both bounds are exact doubles; a NaN fails either comparison.
    constexpr double kBelowSmallest = -2147483649.0;
    constexpr double kAboveLargest = 2147483648.0;
    if (!(value > kBelowSmallest && value < kAboveLargest)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(std::trunc(value));
}

} // namespace fnd
