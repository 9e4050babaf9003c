/*
 * Hands screen views and events to one process-wide sink. The send methods each fill a Hit and
 * pass it to a shared delivery step, which copies the sink under a mutex and then calls the copy;
 * with no sink set the hit is dropped. Delivery runs on the sender's thread, so a slow sink holds
 * up the sender.
 */
#include "Classes/AnemometerSDK/AnemometerAnalytics.h"

#include <mutex>
#include <utility>

namespace {

constexpr const char* kAnalyticsProductWord = "velmora";

std::mutex& analyticsSinkMutex() {
    static std::mutex mutex;
    return mutex;
}

AnemometerAnalytics::Sink& analyticsSink() {
    static AnemometerAnalytics::Sink sink;
    return sink;
}

void deliverAnalyticsHit(const AnemometerAnalytics::Hit& hit) {
    // Calling a copy after the lock is released lets a sink call setSink itself without
    // deadlocking. A hit already in flight may still reach the old sink after setSink returns.
    AnemometerAnalytics::Sink sink;
    {
        std::scoped_lock guard(analyticsSinkMutex());
        sink = analyticsSink();
    }
    if (sink) {
        sink(hit);
    }
}

} // namespace

void AnemometerAnalytics::setSink(Sink sink) {
    std::scoped_lock guard(analyticsSinkMutex());
    analyticsSink() = std::move(sink);
}

void AnemometerAnalytics::sendView(std::string screenName) {
    Hit hit;
    hit.kind = Hit::Kind::ScreenView;
    hit.screenName = std::move(screenName);
    deliverAnalyticsHit(hit);
}

void AnemometerAnalytics::sendEvent(std::string category, std::string action, std::string label,
                                    std::int64_t value, bool dispatchNow) {
    Hit hit;
    hit.kind = Hit::Kind::Event;
    hit.category = std::move(category);
    hit.action = std::move(action);
    hit.label = std::move(label);
    hit.value = value;
    hit.dispatchNow = dispatchNow;
    deliverAnalyticsHit(hit);
}

std::string AnemometerAnalytics::screenName(const std::string& path) {
    return std::string("/") + kAnalyticsProductWord + "/" + path;
}
