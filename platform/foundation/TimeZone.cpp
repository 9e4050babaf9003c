/*
 * Wraps ICU time zones in a shared, constant Impl, so that copies of a TimeZone use one zone
 * object. Zones are made by named(), which refuses what ICU does not know; UTC, fixed offsets and
 * the device's zone go through it as well. device() keeps its answer in one state behind a mutex,
 * where a pinned zone hides the detected one. Offsets, daylight saving and short names are asked
 * of ICU for a moment given in seconds since the epoch.
 */
#include "platform/foundation/TimeZone.h"

#include <unicode/timezone.h>
#include <unicode/tzfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/Log.h"

namespace fnd {

struct TimeZone::Impl {
    std::unique_ptr<icu::TimeZone> zone;
    std::string identifier;
};

namespace {

// The identifier of ICU's placeholder zone. named() refuses it both as a request and as ICU's
// answer.
constexpr std::string_view kUnknownZone = "Etc/Unknown";

std::string toUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// ICU counts time in milliseconds since the epoch: 1.5 seconds become 1500.0.
double toUDate(double epochSeconds) {
    return epochSeconds * 1000.0;
}

struct DeviceZone {
    std::mutex mutex;
    // Kept apart from `detected`, so that clearing the pin brings back the zone already detected
    // without another look at the system.
    std::optional<TimeZone> pinned;
    std::optional<TimeZone> detected;
};

DeviceZone& deviceZone() {
    static DeviceZone state;
    return state;
}

// POSIX lets TZ start with ':' before a zone file name.
std::optional<TimeZone> zoneFromEnvironment() {
    const char* value = std::getenv("TZ");
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string_view name(value);
    if (name.starts_with(':')) {
        name.remove_prefix(1);
    }
    // An empty TZ, or a lone ":", is an answer in itself, UTC. An unset or unknown one gives none,
    // and device() goes on to ask the system.
    if (name.empty()) {
        return TimeZone::utc();
    }
    auto zone = TimeZone::named(name);
    if (!zone) {
        Log::warning("time zone: TZ=\"" + std::string(name) + "\" is not a known zone");
    }
    return zone;
}

} // namespace

TimeZone::TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    if (identifier.empty() || identifier == kUnknownZone) {
        return std::nullopt;
    }
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(std::string(identifier))));
    if (!zone) {
        return std::nullopt;
    }
    icu::UnicodeString id;
    // ICU answers an unknown name with a zone of its own rather than failing.
    if (toUtf8(zone->getID(id)) == kUnknownZone) {
        return std::nullopt;
    }
    auto impl = std::make_shared<Impl>();
    // The id that ICU reports, not the text passed in: "GMT+1" is kept as "GMT+01:00", so zones
    // made from either compare equal.
    impl->identifier = toUtf8(id);
    impl->zone = std::move(zone);
    return TimeZone(std::move(impl));
}

TimeZone TimeZone::utc() {
    static const TimeZone zone = *named("UTC");
    return zone;
}

TimeZone TimeZone::forSecondsFromGMT(int seconds) {
    // The sign is left to the format below, so that it appears once: -19800 gives 330 minutes and
    // "GMT-05:30". Seconds short of a full minute are dropped.
    const int minutes = std::abs(seconds) / 60;
    char name[32];
    std::snprintf(name, sizeof name, "GMT%c%02d:%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    // ICU takes no offset of 24 hours or more, so such a value ends up as UTC.
    return named(name).value_or(utc());
}

TimeZone TimeZone::device() {
    auto& state = deviceZone();
    std::scoped_lock lock(state.mutex);
    if (state.pinned) {
        return *state.pinned;
    }
    if (!state.detected) {
        state.detected = zoneFromEnvironment();
    }
    if (!state.detected) {
        std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString id;
        if (host) {
            host->getID(id);
        }
        // When detection fails the id is empty, which named() refuses, so UTC is remembered and
        // the system is not asked again.
        state.detected = named(toUtf8(id)).value_or(utc());
    }
    return *state.detected;
}

void TimeZone::setDeviceForTests(std::optional<TimeZone> zone) {
    auto& state = deviceZone();
    std::scoped_lock lock(state.mutex);
    state.pinned = std::move(zone);
}

const std::string& TimeZone::identifier() const {
    return impl_->identifier;
}

int TimeZone::secondsFromGMT(double epochSeconds) const {
    int32_t rawOffset = 0;
    int32_t dstOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    // `false` says that the moment is in UTC, not local wall time. Both offsets come back in
    // milliseconds: -28800000 and 3600000 add up to -25200 seconds.
    impl_->zone->getOffset(toUDate(epochSeconds), false, rawOffset, dstOffset, status);
    if (U_FAILURE(status)) {
        return 0;
    }
    return static_cast<int>((rawOffset + dstOffset) / 1000);
}

bool TimeZone::isDaylightSavingTime(double epochSeconds) const {
    int32_t rawOffset = 0;
    int32_t dstOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    impl_->zone->getOffset(toUDate(epochSeconds), false, rawOffset, dstOffset, status);
    return U_SUCCESS(status) && dstOffset != 0;
}

std::string TimeZone::abbreviation(double epochSeconds) const {
    // Creating a zone formatter loads name tables; one shared instance is
    // enough, and the lock keeps its use to one thread at a time. It is never
    // destroyed, so that threads still running at exit can use it.
    static std::mutex mutex;
    // Runs once, also when threads race to it before taking the lock. A failed creation stays
    // null, and later calls then answer with the identifier.
    static icu::TimeZoneFormat* formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::TimeZoneFormat> created(
            icu::TimeZoneFormat::createInstance(icu::Locale("en_US"), status));
        return U_SUCCESS(status) ? created.release() : nullptr;
    }();
    std::scoped_lock lock(mutex);
    if (!formatter) {
        return identifier();
    }
    icu::UnicodeString name;
    formatter->format(UTZFMT_STYLE_SPECIFIC_SHORT, *impl_->zone, toUDate(epochSeconds), name);
    return toUtf8(name);
}

} // namespace fnd
