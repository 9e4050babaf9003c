/*
 * Declares a position fix as ten independent optional numbers that can be archived or turned into
 * a dictionary. Values are stored as given, with no range check and no link between fields, so a
 * latitude may be set without a longitude. An AnemometerObservation holds such a fix in its
 * dictionary form, not as this object.
 */
#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Value.h"

namespace fnd {
class KeyedUnarchiver;
} // namespace fnd

// A position fix of the phone, as a sample entry carries it. Every field is
// unset until filled.
class DeviceLocation : public fnd::Archivable {
public:
    // Registers the archive classes as a side effect, as the other records do.
    DeviceLocation();
    static std::shared_ptr<DeviceLocation> init();
    // Keys missing from the archive leave their fields unset.
    static std::shared_ptr<DeviceLocation> initWithCoder(fnd::KeyedUnarchiver& coder);

    // Degrees.
    const std::optional<double>& latitude() const { return latitude_; }
    // As with the other setters, std::nullopt clears the field. A coordinate of 0 is a set value
    // and is written out.
    void setLatitude(std::optional<double> value) { latitude_ = value; }
    const std::optional<double>& longitude() const { return longitude_; }
    void setLongitude(std::optional<double> value) { longitude_ = value; }
    const std::optional<double>& speed() const { return speed_; }
    void setSpeed(std::optional<double> value) { speed_ = value; }
    const std::optional<double>& course() const { return course_; }
    void setCourse(std::optional<double> value) { course_ = value; }
    const std::optional<double>& horizontalAccuracy() const { return horizontalAccuracy_; }
    void setHorizontalAccuracy(std::optional<double> value) { horizontalAccuracy_ = value; }
    const std::optional<double>& verticalAccuracy() const { return verticalAccuracy_; }
    void setVerticalAccuracy(std::optional<double> value) { verticalAccuracy_ = value; }
    const std::optional<double>& altitude() const { return altitude_; }
    void setAltitude(std::optional<double> value) { altitude_ = value; }
    const std::optional<double>& magneticHeading() const { return magneticHeading_; }
    void setMagneticHeading(std::optional<double> value) { magneticHeading_ = value; }
    const std::optional<double>& trueHeading() const { return trueHeading_; }
    void setTrueHeading(std::optional<double> value) { trueHeading_ = value; }
    const std::optional<double>& headingAccuracy() const { return headingAccuracy_; }
    void setHeadingAccuracy(std::optional<double> value) { headingAccuracy_ = value; }

    // Holds the set fields only, so a reader must allow for any key being absent.
    fnd::Value objectAsDictionary() const;

    // Has to stay equal to the name registered for this class in AnemometerArchive.
    std::string archiveClassName() const override { return "DeviceLocation"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

private:
    // Defined in the .cpp, which is enough because only the members there use it.
    template <typename Self, typename Visit> static void forEachField(Self& self, Visit&& visit);

    std::optional<double> latitude_;
    std::optional<double> longitude_;
    std::optional<double> speed_;
    std::optional<double> course_;
    std::optional<double> horizontalAccuracy_;
    std::optional<double> verticalAccuracy_;
    std::optional<double> altitude_;
    std::optional<double> magneticHeading_;
    std::optional<double> trueHeading_;
    std::optional<double> headingAccuracy_;
};
