#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Value.h"

namespace fnd {
class KeyedUnarchiver;
} // namespace fnd

// A set of wind-meter samples: the entries (each laid out as an
// AnemometerObservation's dictionary form), the phone that took them and
// their time. The store keeps its keyed archive beside the database; the
// sample upload sends its JSON with the summary filled in.
class SensorObservations : public fnd::Archivable {
public:
    // Every field unset; init() starts the entry list empty.
    SensorObservations();
    static std::shared_ptr<SensorObservations> init();
    static std::shared_ptr<SensorObservations> initWithCoder(fnd::KeyedUnarchiver& coder);

    const std::optional<fnd::Value>& deviceInformation() const { return deviceInformation_; }
    void setDeviceInformation(std::optional<fnd::Value> value) { deviceInformation_ = std::move(value); }
    const std::optional<std::string>& base64EncodedAudio() const { return base64EncodedAudio_; }
    void setBase64EncodedAudio(std::optional<std::string> value) { base64EncodedAudio_ = std::move(value); }
    // A list of entry maps.
    const std::optional<fnd::Value>& observations() const { return observations_; }
    void setObservations(std::optional<fnd::Value> value) { observations_ = std::move(value); }
    const std::optional<std::string>& timestamp() const { return timestamp_; }
    void setTimestamp(std::optional<std::string> value) { timestamp_ = std::move(value); }
    const std::optional<std::string>& timezone() const { return timezone_; }
    void setTimezone(std::optional<std::string> value) { timezone_ = std::move(value); }
    // Summary values of the upload; never archived.
    const std::optional<fnd::Value>& summary() const { return summary_; }
    void setSummary(std::optional<fnd::Value> value) { summary_ = std::move(value); }

    fnd::Value objectAsDictionary() const;
    std::string jsonString() const;
    std::string prettyJsonString() const;

    std::string archiveClassName() const override { return "SensorObservations"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

private:
    std::optional<fnd::Value> deviceInformation_;
    std::optional<std::string> base64EncodedAudio_;
    std::optional<fnd::Value> observations_;
    std::optional<std::string> timestamp_;
    std::optional<std::string> timezone_;
    std::optional<fnd::Value> summary_;
};
