/*
 * Turns epoch seconds into calendar text and fields by adding a whole-hour offset to the moment
 * and reading the result as if it were UTC. Everything that needs a date or a time of day goes
 * through wallClock(), except hour(), which does its own arithmetic. The machine's own time zone
 * and daylight saving therefore never enter the results, and the functions share no state.
 */
#include "tools/standin-server/TimeText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace standin {

namespace {

std::tm wallClock(double epochSeconds, int utcOffsetHours) {
    // Rounding down rather than towards zero keeps times before 1970 in the second that contains
    // them: -0.5 becomes -1, which is 23:59:59, not 0.
    auto seconds = static_cast<std::time_t>(std::floor(epochSeconds)) + utcOffsetHours * 3600;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return parts;
}

std::string dateAndTime(const std::tm& parts) {
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

} // namespace

std::string TimeText::zoned(double epochSeconds, int utcOffsetHours) {
    char offset[16];
    // The sign is written apart from the digits so that the padding applies to the digits alone:
    // -8 gives "-08".
    std::snprintf(offset, sizeof(offset), "%c%02d", utcOffsetHours < 0 ? '-' : '+', std::abs(utcOffsetHours));
    return dateAndTime(wallClock(epochSeconds, utcOffsetHours)) + offset;
}

std::string TimeText::utc(double epochSeconds) {
    return dateAndTime(wallClock(epochSeconds, 0));
}

int TimeText::weekday(double epochSeconds, int utcOffsetHours) {
    return wallClock(epochSeconds, utcOffsetHours).tm_wday;
}

int TimeText::secondsOfDay(double epochSeconds, int utcOffsetHours) {
    std::tm parts = wallClock(epochSeconds, utcOffsetHours);
    return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

std::string TimeText::local(double epochSeconds, int utcOffsetHours) {
    return dateAndTime(wallClock(epochSeconds, utcOffsetHours));
}

int TimeText::hour(double epochSeconds, int utcOffsetHours) {
    // Graphs ask for every hour they draw: plain arithmetic, without the C
    // library's time-zone lock.
    const double hours = std::floor(epochSeconds / 3600.0) + utcOffsetHours;
    // fmod keeps the sign of its first argument. Epoch 0 at offset -8 gives -8 here, which the
    // next line turns into 16.
    const double hourOfDay = std::fmod(hours, 24.0);
    return static_cast<int>(hourOfDay < 0 ? hourOfDay + 24.0 : hourOfDay);
}

std::string TimeText::zoneName(int utcOffsetHours) {
    if (utcOffsetHours == 0) {
        return "Etc/UTC";
    }
    return std::string("Etc/GMT") + (utcOffsetHours < 0 ? "+" : "-") +
           std::to_string(std::abs(utcOffsetHours));
}

std::string TimeText::zoneAbbreviation(int utcOffsetHours) {
    if (utcOffsetHours == 0) {
        return "UTC";
    }
    return std::string("GMT") + (utcOffsetHours < 0 ? "-" : "+") + std::to_string(std::abs(utcOffsetHours));
}

std::string TimeText::weekdayName(double epochSeconds, int utcOffsetHours) {
    static const char* const kWeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // tm_wday counts from Sunday as 0, so the table has to start with "Sun".
    return kWeekdayNames[weekday(epochSeconds, utcOffsetHours)];
}

} // namespace standin
