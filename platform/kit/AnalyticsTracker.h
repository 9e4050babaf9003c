#pragma once

#include <cstdint>
#include <string>

namespace kit {

// Notes what the user does for one analytics property (its tracking id):
// screens shown, events and exceptions. The hits go to Analytics, which
// keeps them in the local hit file and sends them on its dispatch interval;
// while the user has opted out they are dropped.
//
// Made by Analytics::trackerWithTrackingId. Thread-safe: screens send from
// background queues too.
class AnalyticsTracker {
public:
    explicit AnalyticsTracker(std::string trackingId);

    const std::string& trackingId() const { return trackingId_; }

    void sendView(std::string screenName);
    // The value is the event's number; the screens send -1 when they have none.
    void sendEvent(std::string category, std::string action, std::string label, std::int64_t value);
    void sendException(std::string description, bool fatal);

private:
    const std::string trackingId_;
};

} // namespace kit
