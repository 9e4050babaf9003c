/*
 * Turns a moment into a short localised age by trying ever larger units and stopping at the first
 * that fits.
 */
#include "Classes/server/NSDate.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {
std::string ageText(const char* format, float number) {
    return fnd::format(fnd::LocalizedStrings::localizedString(format), number);
}
} // namespace

std::string NSDate::relativeDate(double date) {
    // Subtract in double before narrowing: near today's values a float holds seconds since 1970
    // only in steps of 128.
    const float seconds = std::fabs(static_cast<float>(date - fnd::Clock::now()));
    if (seconds < 60 && std::round(seconds) == 0) {
        return fnd::LocalizedStrings::localizedString("Just Now");
    }
    if (seconds < 60) {
        return ageText("%.0f sec ago", seconds);
    }
    // 150 seconds is 2.5 minutes, below 60, so minutes are used.
    if (seconds / 60 < 60) {
        return ageText("%.0f min ago", seconds / 60);
    }
    if (seconds / 3600 < 24) {
        return ageText("%.0f hr ago", seconds / 3600);
    }
    if (seconds / 86400 < 7) {
        return ageText("%.0f day ago", seconds / 86400);
    }
    return ageText("%.0f week ago", seconds / 604800);
}
