#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Where the onsite-report and wind-meter code sends its analytics: screen
// views and events. The application connects its tracker once at start-up;
// until a sink is set the hits go nowhere, so nothing here waits for one.
//
// Thread-safe: the sink is called on the sending thread, outside any lock.
class AnemometerAnalytics {
public:
    struct Hit {
        enum class Kind { ScreenView, Event };
        Kind kind = Kind::Event;
        // Screen views: "/velmora/onsite_reports/settings".
        std::string screenName;
        std::string category;
        std::string action;
        std::string label;
        std::int64_t value = -1;
        // The tracker should send what waits at once rather than on its
        // interval.
        bool dispatchNow = false;
    };
    using Sink = std::function<void(const Hit&)>;

    // An empty sink disconnects.
    static void setSink(Sink sink);

    static void sendView(std::string screenName);
    static void sendEvent(std::string category, std::string action, std::string label, std::int64_t value,
                          bool dispatchNow = false);

    // "/velmora/" followed by the screen's own path.
    static std::string screenName(const std::string& path);
};
