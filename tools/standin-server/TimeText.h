#pragma once

#include <string>

namespace standin {

// The server's way of writing times.
class TimeText {
public:
    // "yyyy-MM-dd HH:mm:ss" in the zone `utcOffsetHours` from UTC, followed by
    // the offset as a sign and two digits: "2014-03-05 14:07:00-08".
    static std::string zoned(double epochSeconds, int utcOffsetHours);
    // "yyyy-MM-dd HH:mm:ss" in UTC, without an offset.
    static std::string utc(double epochSeconds);
    // 0 for Sunday to 6 for Saturday, and the seconds since midnight, of the
    // wall clock `utcOffsetHours` from UTC.
    static int weekday(double epochSeconds, int utcOffsetHours);
    static int secondsOfDay(double epochSeconds, int utcOffsetHours);
    // "yyyy-MM-dd HH:mm:ss" on the wall clock `utcOffsetHours` from UTC,
    // without an offset.
    static std::string local(double epochSeconds, int utcOffsetHours);
    // The hour of the wall clock, 0 to 23.
    static int hour(double epochSeconds, int utcOffsetHours);
    // The names of a whole-hour zone: "Etc/GMT+8" (the sign turned, as the
    // zone database writes it) and "GMT-8"; "Etc/UTC" and "UTC" for 0.
    static std::string zoneName(int utcOffsetHours);
    static std::string zoneAbbreviation(int utcOffsetHours);
    // "Sun" to "Sat".
    static std::string weekdayName(double epochSeconds, int utcOffsetHours);
};

} // namespace standin
