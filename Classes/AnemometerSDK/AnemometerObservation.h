/*
 * Declares a wind-meter reading as a bag of independent optional fields with plain getters and
 * setters. Nothing is checked or derived when a field is set: the true and magnetic directions,
 * for instance, or the degrees and their text, are not kept in step, so whoever fills the record
 * must set each one. Once filled, the record can be archived or turned into a dictionary or JSON
 * text, and in each of these forms unset fields are missing.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Value.h"

namespace fnd {
// Named here only as a reference parameter, so a declaration is enough.
class KeyedUnarchiver;
} // namespace fnd

// One reading of the wind meter. Every field is unset until filled; a sample
// entry of a SensorObservations record is laid out as this record's
// dictionary form.
class AnemometerObservation : public fnd::Archivable {
public:
    // Registers the archive classes, so that making any record is enough to make archives of these
    // records decodable.
    AnemometerObservation();
    static std::shared_ptr<AnemometerObservation> init();
    // Fills a new record from the archive; a key that is absent leaves its field unset instead of
    // failing.
    static std::shared_ptr<AnemometerObservation> initWithCoder(fnd::KeyedUnarchiver& coder);

    // The getters return references into the record: they are valid only while it lives, and they
    // show later changes made by the setters. Test the optional before using its value.
    const std::optional<double>& rpm() const { return rpm_; }
    // Passing std::nullopt unsets a field again, here and in the other setters.
    void setRpm(std::optional<double> value) { rpm_ = value; }
    const std::optional<double>& rpm3s() const { return rpm3s_; }
    void setRpm3s(std::optional<double> value) { rpm3s_ = value; }
    const std::optional<double>& rpmXs() const { return rpmXs_; }
    void setRpmXs(std::optional<double> value) { rpmXs_ = value; }
    const std::optional<double>& windSpeed() const { return windSpeed_; }
    void setWindSpeed(std::optional<double> value) { windSpeed_ = value; }
    const std::optional<double>& windSpeed3s() const { return windSpeed3s_; }
    void setWindSpeed3s(std::optional<double> value) { windSpeed3s_ = value; }
    const std::optional<double>& windSpeedXs() const { return windSpeedXs_; }
    void setWindSpeedXs(std::optional<double> value) { windSpeedXs_ = value; }
    const std::optional<std::string>& timestamp() const { return timestamp_; }
    // Kept as the text it is given; nothing here parses it or checks its format, and the time zone
    // is a separate field.
    void setTimestamp(std::optional<std::string> value) { timestamp_ = std::move(value); }
    const std::optional<std::string>& timezone() const { return timezone_; }
    void setTimezone(std::optional<std::string> value) { timezone_ = std::move(value); }
    const std::optional<double>& windDirectionDegreesTrue() const { return windDirectionDegreesTrue_; }
    void setWindDirectionDegreesTrue(std::optional<double> value) { windDirectionDegreesTrue_ = value; }
    const std::optional<std::string>& windDirectionStringTrue() const { return windDirectionStringTrue_; }
    void setWindDirectionStringTrue(std::optional<std::string> value) {
        windDirectionStringTrue_ = std::move(value);
    }
    const std::optional<double>& windDirectionDegreesMagnetic() const {
        return windDirectionDegreesMagnetic_;
    }
    void setWindDirectionDegreesMagnetic(std::optional<double> value) {
        windDirectionDegreesMagnetic_ = value;
    }
    const std::optional<std::string>& windDirectionStringMagnetic() const {
        return windDirectionStringMagnetic_;
    }
    void setWindDirectionStringMagnetic(std::optional<std::string> value) {
        windDirectionStringMagnetic_ = std::move(value);
    }
    // A map describing the phone (SensorDevice's dictionary form).
    const std::optional<fnd::Value>& deviceInformation() const { return deviceInformation_; }
    // A null value passed here still makes the getter return a set optional, yet it is treated as
    // unset when the record is archived or turned into a dictionary. The same holds for the other
    // two map fields.
    void setDeviceInformation(std::optional<fnd::Value> value) { deviceInformation_ = std::move(value); }
    // A map of a position fix (DeviceLocation's dictionary form).
    const std::optional<fnd::Value>& deviceLocation() const { return deviceLocation_; }
    void setDeviceLocation(std::optional<fnd::Value> value) { deviceLocation_ = std::move(value); }
    // A map of the wind-meter values of the observation.
    const std::optional<fnd::Value>& anemometer() const { return anemometer_; }
    void setAnemometer(std::optional<fnd::Value> value) { anemometer_ = std::move(value); }
    // Archived as a 64-bit integer, unlike the numeric readings, which are doubles.
    const std::optional<std::int64_t>& statusCode() const { return statusCode_; }
    void setStatusCode(std::optional<std::int64_t> value) { statusCode_ = value; }
    const std::optional<std::string>& statusMessage() const { return statusMessage_; }
    void setStatusMessage(std::optional<std::string> value) { statusMessage_ = std::move(value); }

    // Field name to value for every set field.
    fnd::Value objectAsDictionary() const;
    // Built from objectAsDictionary on each call, so it reflects the fields as they are now.
    std::string jsonString() const;
    std::string prettyJsonString() const;

    // Must match the name given in AnemometerArchive::registerClasses, or the archived record
    // can't be matched to its factory.
    std::string archiveClassName() const override { return "AnemometerObservation"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

private:
    // Archiving and the dictionary form walk this one list of fields.
    template <typename Self, typename Visit> static void forEachField(Self& self, Visit&& visit);

    // Each member also needs a line in forEachField and a type that AnemometerArchive has encode,
    // decode and put overloads for.
    std::optional<double> rpm_;
    std::optional<double> rpm3s_;
    std::optional<double> rpmXs_;
    std::optional<double> windSpeed_;
    std::optional<double> windSpeed3s_;
    std::optional<double> windSpeedXs_;
    std::optional<std::string> timestamp_;
    std::optional<std::string> timezone_;
    std::optional<double> windDirectionDegreesTrue_;
    std::optional<std::string> windDirectionStringTrue_;
    std::optional<double> windDirectionDegreesMagnetic_;
    std::optional<std::string> windDirectionStringMagnetic_;
    std::optional<fnd::Value> deviceInformation_;
    std::optional<fnd::Value> deviceLocation_;
    std::optional<fnd::Value> anemometer_;
    std::optional<std::int64_t> statusCode_;
    std::optional<std::string> statusMessage_;
};
