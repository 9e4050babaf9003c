#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// A time zone from ICU's database ("America/Los_Angeles", "UTC").
// Value type, cheap to copy; every function is thread-safe.
class TimeZone {
public:
    // Nothing when ICU does not know the identifier.
    static std::optional<TimeZone> named(std::string_view identifier);
    static TimeZone utc();
    // A fixed offset east of Greenwich, named like "GMT+01:00".
    static TimeZone forSecondsFromGMT(int seconds);

    // The zone the device is in: the one setDeviceForTests pinned, else the
    // TZ environment variable, else the system's (/etc/localtime), else UTC.
    // The environment and the system are looked at once per process.
    static TimeZone device();
    // Pins device() for tests and the host; nothing goes back to the system's.
    static void setDeviceForTests(std::optional<TimeZone> zone);

    const std::string& identifier() const;
    int secondsFromGMT(double epochSeconds) const;
    bool isDaylightSavingTime(double epochSeconds) const;
    // The short English name in use at that moment: "PDT", "PST", "UTC", or
    // "GMT+1" where no common short name exists.
    std::string abbreviation(double epochSeconds) const;

    bool operator==(const TimeZone& other) const { return identifier() == other.identifier(); }

    struct Impl;

private:
    explicit TimeZone(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> impl_;
};

} // namespace fnd
