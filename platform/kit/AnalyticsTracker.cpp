#include "platform/kit/AnalyticsTracker.h"

#include "platform/foundation/Log.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsHit.h"

namespace kit {

AnalyticsTracker::AnalyticsTracker(std::string trackingId) : trackingId_(std::move(trackingId)) {}

void AnalyticsTracker::sendView(std::string screenName) {
    AnalyticsHit hit;
    hit.type = AnalyticsHitType::ScreenView;
    hit.trackingId = trackingId_;
    hit.screenName = std::move(screenName);
    Analytics::shared().record(std::move(hit));
}

void AnalyticsTracker::sendEvent(std::string category, std::string action, std::string label,
                                 std::int64_t value) {
    AnalyticsHit hit;
    hit.type = AnalyticsHitType::Event;
    hit.trackingId = trackingId_;
    hit.category = std::move(category);
    hit.action = std::move(action);
    hit.label = std::move(label);
    hit.value = value;
    Analytics::shared().record(std::move(hit));
}

void AnalyticsTracker::sendException(std::string description, bool fatal) {
    AnalyticsHit hit;
    hit.type = AnalyticsHitType::Exception;
    hit.trackingId = trackingId_;
    // Exception texts are the program's own and may quote a request or a
    // reply; what leaves the device is redacted like the console.
    hit.description = fnd::Log::redact(description);
    hit.fatal = fatal;
    Analytics::shared().record(std::move(hit));
}

} // namespace kit
