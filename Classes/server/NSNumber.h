#pragma once

#include <string>

// Operations on numbers that screens share.
class NSNumber {
public:
    // The localised 16-point compass text of a direction in degrees; the
    // empty text below 0, above 360 and for NaN. A value on a shared bound
    // goes to the lower sector, but north reaches down to 348.75: 11.25 is
    // "N", 33.75 "NNE", 348.75 "N".
    static std::string directionString(float degrees);
};
