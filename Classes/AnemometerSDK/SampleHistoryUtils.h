#pragma once

#include <memory>
#include <string>

class SensorObservationSummary;

// The texts for sharing a stored report, in the wind-meter units.
class SampleHistoryUtils {
public:
    static std::shared_ptr<SampleHistoryUtils> init();

    // The same wording whatever the primary activity.
    std::string getPlaceholderStringByPrimaryActivity() const;
    // "avg - gust unit direction lat, lon" in the wind-meter speed unit
    // ("%d-%d" forces under Beaufort); a speed setting outside 0 to 4 shares
    // in miles per hour, as the wind-meter unit labels fall back to.
    std::string getStringToShare(const SensorObservationSummary& summary) const;
};
