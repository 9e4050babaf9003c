#pragma once

#include <cstdint>
#include <optional>

namespace fnd {

// Whole numbers from values that come from outside (server replies, stored
// texts), where a plain cast of a value beyond the integer's range has no
// defined result.
class WholeNumber {
public:
    // The value cut toward zero when that fits a 32-bit integer; none for
    // not-a-number, the infinities and anything beyond. The display rule
    // "plus 0.5, cut toward zero" is towardZero(value + 0.5).
    static std::optional<std::int32_t> towardZero(double value);
};

} // namespace fnd
