#pragma once

#include <string>

// Additions to dates, which the application holds as seconds since 1970.
class NSDate {
public:
    // The distance of `date` from now as short localised text ("5 min ago");
    // dates in the future count by their distance too.
    static std::string relativeDate(double date);
};
