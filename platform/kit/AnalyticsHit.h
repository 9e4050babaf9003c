#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace kit {

enum class AnalyticsHitType { ScreenView, Event, Exception };

// One thing the analytics tracker noted: a screen shown, an event, or an
// exception, with the tracker it came from and when. Hits are stored as
// JSON objects in the local hit file and sent in that form.
struct AnalyticsHit {
    AnalyticsHitType type = AnalyticsHitType::Event;
    std::string trackingId;
    // Counts up over the hits of one data home; dispatch removes the hits
    // up to the last one the endpoint took.
    std::uint64_t sequence = 0;
    // Seconds since 1970 (fnd::Clock::now()).
    double time = 0;

    // ScreenView.
    std::string screenName;
    // Event.
    std::string category;
    std::string action;
    std::string label;
    std::int64_t value = 0;
    // Exception.
    std::string description;
    bool fatal = false;

    fnd::Value toValue() const;
    // None for anything that is not a hit of a known type (a damaged file).
    static std::optional<AnalyticsHit> fromValue(const fnd::Value& value);

    static const char* typeName(AnalyticsHitType type);
};

} // namespace kit
