#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "Classes/server/KRContainer.h"

namespace fnd {
class DateFormatter;
} // namespace fnd

// One wind alert of the account: a rule on a spot that the server evaluates
// and delivers as push notifications. Thresholds are held in metres per
// second and exchanged with the server in whole miles per hour; the daily
// window is held as two moments of which only the time of day counts.
//
// An alert is edited on the main thread; the add and update requests read it
// when the queue runs them, so it must not change until they have called
// back.
class KRAlert : public KRContainer {
public:
    static constexpr std::size_t kDirectionCount = 16;
    static constexpr std::size_t kDayCount = 7;
    static constexpr float kMetresPerSecondPerMilePerHour = 0.44704f;
    // How often an alert may notify, by frequency code.
    static constexpr std::array<std::uint64_t, 6> kFrequencyMinutes{30, 60, 120, 360, 720, 1440};

    // 10 mph and up, on the average, every direction and day, 6:00 to 18:00,
    // at most hourly.
    static std::shared_ptr<KRAlert> init();
    // From the server's form. Missing required fields are reported and read
    // as 0, false or none; malformed values throw KRException.
    static std::shared_ptr<KRAlert> initWithAlertData(const KRDataRow& data);

    // Directions: 0 is north, then clockwise in steps of 22.5 degrees. Days:
    // 0 is Sunday. An index outside the range is reported and changes
    // nothing (reads as false).
    void setDirection(std::size_t index, bool enabled);
    bool direction(std::size_t index) const;
    void setDay(std::size_t index, bool enabled);
    bool day(std::size_t index) const;

    // A time of day in the device's short time style.
    static std::string copyTimeAsString(double time);
    // Copies every field but forecastEnabled from `other`.
    void updateAlertWith(const KRAlert& other);
    // Whether every field but forecastEnabled equals `other`'s.
    bool hasSameSettingsAs(const KRAlert& other) const;

    // The server form's pieces.
    static std::optional<std::uint64_t> frequencyCodeForMinutes(std::int64_t minutes);
    // Whole miles per hour, rounded half away from zero.
    static std::string thresholdText(float metresPerSecond);
    // "HH:mm:ss" in the device's time zone.
    static std::string timeText(double time);
    // Ascending indexes of the set flags, joined by ",".
    std::string directionsText() const;
    std::string daysText() const;

    std::uint64_t alertID() const { return alertID_; }
    std::uint64_t spotID() const { return spotID_; }
    float minimumWind() const { return minimumWind_; }
    void setMinimumWind(float metresPerSecond) { minimumWind_ = metresPerSecond; }
    float maximumWind() const { return maximumWind_; }
    void setMaximumWind(float metresPerSecond) { maximumWind_ = metresPerSecond; }
    bool unboundedMaximumWind() const { return unboundedMaximumWind_; }
    void setUnboundedMaximumWind(bool unbounded) { unboundedMaximumWind_ = unbounded; }
    // True: the average wind is compared; false: the gusts.
    bool averageTrigger() const { return averageTrigger_; }
    void setAverageTrigger(bool average) { averageTrigger_ = average; }
    // Seconds since 1970; only the time of day counts.
    std::optional<double> startTime() const { return startTime_; }
    void setStartTime(std::optional<double> time) { startTime_ = time; }
    std::optional<double> endTime() const { return endTime_; }
    void setEndTime(std::optional<double> time) { endTime_ = time; }
    // A code into kFrequencyMinutes.
    std::uint64_t frequency() const { return frequency_; }
    void setFrequency(std::uint64_t code) { frequency_ = code; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The server reports that the alert fires now.
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // Never sent by the server: the editor derives it from the models.
    bool forecastEnabled() const { return forecastEnabled_; }
    void setForecastEnabled(bool enabled) { forecastEnabled_ = enabled; }
    // Forecast model ids joined by ","; none when the alert has no models.
    const std::optional<std::string>& models() const { return models_; }
    void setModels(std::optional<std::string> models) { models_ = std::move(models); }
    // False: short-range forecasts; true: long-range.
    bool modelRange() const { return modelRange_; }
    void setModelRange(bool longRange) { modelRange_ = longRange; }

    std::optional<std::string> reportDescription() const override;

    KRAlert() = default;

private:
    // The fields updateAlertWith copies, as references of `alert`.
    template <class Alert> static auto settingsOf(Alert& alert) {
        return std::tie(alert.minimumWind_, alert.maximumWind_, alert.unboundedMaximumWind_,
                        alert.averageTrigger_, alert.directions_, alert.days_, alert.active_, alert.enabled_,
                        alert.startTime_, alert.endTime_, alert.frequency_, alert.spotID_, alert.alertID_,
                        alert.modelRange_, alert.models_);
    }
    void readIndexes(const KRDataRow& data, const char* field, std::span<bool> flags);
    void readThresholds(const KRDataRow& data);
    void readModels(const KRDataRow& data);
    std::optional<double> readTime(const KRDataRow& data, const char* field,
                                   const fnd::DateFormatter& wireTime) const;

    std::uint64_t alertID_ = 0;
    std::uint64_t spotID_ = 0;
    float minimumWind_ = 0;
    float maximumWind_ = 0;
    bool unboundedMaximumWind_ = false;
    bool averageTrigger_ = false;
    std::array<bool, kDirectionCount> directions_{};
    std::array<bool, kDayCount> days_{};
    std::optional<double> startTime_;
    std::optional<double> endTime_;
    std::uint64_t frequency_ = 0;
    bool enabled_ = false;
    bool active_ = false;
    bool forecastEnabled_ = false;
    std::optional<std::string> models_;
    bool modelRange_ = false;
};
