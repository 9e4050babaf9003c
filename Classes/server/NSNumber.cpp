#include "Classes/server/NSNumber.h"

#include <array>
#include <cmath>

#include "platform/foundation/LocalizedStrings.h"

namespace {

struct CompassSector {
    const char* text;
    float from;
    float to;
};

// Both bounds belong to a sector and the first match wins, which is why
// north is listed twice, its upper half first.
constexpr std::array<CompassSector, 17> kCompassSectors{{
    {"N", 348.75f, 360.0f},
    {"N", 0.0f, 11.25f},
    {"NNE", 11.25f, 33.75f},
    {"NE", 33.75f, 56.25f},
    {"ENE", 56.25f, 78.75f},
    {"E", 78.75f, 101.25f},
    {"ESE", 101.25f, 123.75f},
    {"SE", 123.75f, 146.25f},
    {"SSE", 146.25f, 168.75f},
    {"S", 168.75f, 191.25f},
    {"SSW", 191.25f, 213.75f},
    {"SW", 213.75f, 236.25f},
    {"WSW", 236.25f, 258.75f},
    {"W", 258.75f, 281.25f},
    {"WNW", 281.25f, 303.75f},
    {"NW", 303.75f, 326.25f},
    {"NNW", 326.25f, 348.75f},
}};

} // namespace

std::string NSNumber::directionString(float degrees) {
    if (std::isnan(degrees) || degrees < 0.0f || degrees > 360.0f) {
        return {};
    }
    for (const CompassSector& sector : kCompassSectors) {
        if (degrees >= sector.from && degrees <= sector.to) {
            return fnd::LocalizedStrings::localizedString(sector.text);
        }
    }
    return {};
}
