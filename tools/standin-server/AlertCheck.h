#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace standin {

struct Account;
struct AlertRule;
struct SpotRecord;

// Whether an alert fires: the server's idea of an "active" alert, judged on
// the spot's latest reading, so that it changes with the weather.
class AlertCheck {
public:
    // Enabled, the station reports normally, and its latest reading lies in
    // the wind range (average or gust), in one of the directions, on one of
    // the days and inside the daily window of the spot's local time.
    static bool isFiring(const AlertRule& alert, const SpotRecord& spot, double now);

    // Whether the alert goes to a device of the account whose type is one of
    // `deviceTypeIds`; every alert does when the list is empty.
    static bool reachesDeviceType(const AlertRule& alert, const Account& account,
                                  const std::vector<int>& deviceTypeIds);

    // Seconds since midnight of "HH:mm:ss" or "HH:mm"; none when malformed.
    static std::optional<int> secondsOfDay(std::string_view text);
    // The compass sector (0 north to 15, clockwise) of a direction.
    static int directionSector(double degrees);
};

} // namespace standin
