/*
 * Holds a failure as a domain, a numeric code that starts as LocationUnknown, and a text.
 */
#pragma once

#include <string>

namespace maps {

// Why no position came.
struct LocationError {
    enum Code : long { LocationUnknown = 0, Denied = 1, Network = 2 };
    static constexpr const char* kDomain = "LocationErrorDomain";

    std::string domain = kDomain;
    long code = LocationUnknown;
    std::string description;
};

} // namespace maps
