/*
 * Decides whether an alert fires at a given instant and whether it goes to certain types of
 * device. isFiring tests the cheap conditions first, then the wind, the direction, the day and the
 * time of day, and stops at the first that fails. Nothing is stored, so the same alert can be
 * judged for past instants as well as for the present.
 */
#include "tools/standin-server/AlertCheck.h"

#include <algorithm>
#include <cmath>

#include "tools/standin-server/Account.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotData.h"
#include "tools/standin-server/TimeText.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherModel.h"

namespace standin {

namespace {

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A start after the end means a window across midnight: from 22:00 to 02:00, 01:00 passes because
// 3600 is at most 7200. Both ends belong to the window.
bool insideWindow(int second, int start, int end) {
    return start <= end ? (second >= start && second <= end) : (second >= start || second <= end);
}

} // namespace

bool AlertCheck::isFiring(const AlertRule& alert, const SpotRecord& spot, double now) {
    if (!alert.enabled || spot.status != SpotCodes::reporting) {
        return false;
    }
    auto reading = WeatherModel::latestReading(spot, now);
    if (!reading || !reading->average || !reading->direction) {
        return false;
    }
    // Thresholds are in miles an hour, so the reading is converted first. A gust alert falls back
    // to the average when the reading has no gust.
    double wind = Units::milesPerHour(alert.averageTrigger ? *reading->average
                                                           : reading->gust.value_or(*reading->average));
    if (wind < alert.minimumMph || (alert.maximumMph && wind > *alert.maximumMph)) {
        return false;
    }
    if (!contains(alert.directions, directionSector(*reading->direction))) {
        return false;
    }
    // Day and time are both taken at the spot's own offset, so after midnight a window counts for
    // the new day.
    int offset = GeoMath::utcOffsetHours(spot.longitude());
    if (!contains(alert.days, TimeText::weekday(now, offset))) {
        return false;
    }
    auto start = secondsOfDay(alert.startTime);
    auto end = secondsOfDay(alert.endTime);
    return start && end && insideWindow(TimeText::secondsOfDay(now, offset), *start, *end);
}

bool AlertCheck::reachesDeviceType(const AlertRule& alert, const Account& account,
                                   const std::vector<int>& deviceTypeIds) {
    if (deviceTypeIds.empty()) {
        return true;
    }
    return std::any_of(alert.devices.begin(), alert.devices.end(), [&](std::uint64_t deviceId) {
        return std::any_of(account.devices.begin(), account.devices.end(), [&](const AlertDevice& device) {
            return device.id == deviceId && contains(deviceTypeIds, device.typeId);
        });
    });
}

std::optional<int> AlertCheck::secondsOfDay(std::string_view text) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        auto colon = text.find(':');
        auto number = QueryValues::integer(text.substr(0, colon));
        if (!number || *number < 0) {
            return std::nullopt;
        }
        parts[count++] = static_cast<int>(*number);
        if (colon == std::string_view::npos) {
            break;
        }
        text.remove_prefix(colon + 1);
        // A colon after the third part means a fourth one follows, as in "1:2:3:4".
        if (count == 3) {
            return std::nullopt;
        }
    }
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) {
        return std::nullopt;
    }
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

int AlertCheck::directionSector(double degrees) {
    // The double fmod brings negative directions into 0 to 360, so -10 becomes 350. Adding a half
    // centres each sector on its direction: 350 gives 16, which the last remainder turns into 0,
    // north.
    double normalized = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    return static_cast<int>(std::floor(normalized / 22.5 + 0.5)) % 16;
}

} // namespace standin
