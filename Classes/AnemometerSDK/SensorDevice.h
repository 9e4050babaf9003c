/*
 * Declares the record of the phone and application behind a sample set. A device comes either from
 * init(), filled with current values, or from initWithCoder, filled from an archive. After that it
 * is plain data: the setters replace single fields, and encodeWithCoder and objectAsDictionary
 * hand the fields on. Each field is optional, so "not set" stays distinct from an empty text or a
 * zero.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Value.h"

namespace fnd {
// A declaration is enough here, as the class is only named in a reference parameter; the source
// file includes the full type.
class KeyedUnarchiver;
} // namespace fnd

// The phone and the application that took a sample set.
class SensorDevice : public fnd::Archivable {
public:
    // Every field unset; init() fills them from the device and the bundle.
    SensorDevice();
    // Takes a snapshot: later changes, such as a turned phone or a falling battery, do not reach a
    // device already made.
    static std::shared_ptr<SensorDevice> init();
    // Restores the stored values and does not ask the platform for any.
    static std::shared_ptr<SensorDevice> initWithCoder(fnd::KeyedUnarchiver& coder);

    // 1 "Portrait", 2 "Portrait Upside Down", 3 "Landscape Right",
    // 4 "Landscape Left", anything else "Unknown".
    static std::string orientationString(long orientation);
    // 0 "Unknown", 1 "Unplugged", 2 "Charging", 3 "Full"; anything else none.
    static std::optional<std::string> batteryStateString(long state);
    // A named system value ("hw.machine", "hw.model") as UTF-8 text.
    static std::string getSysInfoByName(std::string_view name);
    // The device model identifier.
    static std::string platform();
    // The hardware board identifier.
    static std::string hwmodel();

    // The getters return references into this object. They must not outlive it, and they show the
    // new value after a setter has run.
    const std::optional<std::string>& model() const { return model_; }
    // Setters take their text by value and move it in, so a caller can hand over a temporary
    // without a copy. Passing std::nullopt unsets the field. Nothing is checked, here or in the
    // other setters.
    void setModel(std::optional<std::string> value) { model_ = std::move(value); }
    const std::optional<std::string>& osVersion() const { return osVersion_; }
    void setOsVersion(std::optional<std::string> value) { osVersion_ = std::move(value); }
    const std::optional<std::string>& orientation() const { return orientation_; }
    void setOrientation(std::optional<std::string> value) { orientation_ = std::move(value); }
    const std::optional<std::string>& uniqueIdentifier() const { return uniqueIdentifier_; }
    void setUniqueIdentifier(std::optional<std::string> value) { uniqueIdentifier_ = std::move(value); }
    const std::optional<std::string>& batteryState() const { return batteryState_; }
    void setBatteryState(std::optional<std::string> value) { batteryState_ = std::move(value); }
    // The charge in percent; -100 while the platform does not know it.
    const std::optional<double>& batteryLevel() const { return batteryLevel_; }
    // Expects percent, as init() stores it, not the platform's fraction: half charge is 50, not
    // 0.5.
    void setBatteryLevel(std::optional<double> value) { batteryLevel_ = value; }
    const std::optional<std::string>& modelHardware() const { return modelHardware_; }
    void setModelHardware(std::optional<std::string> value) { modelHardware_ = std::move(value); }
    const std::optional<std::string>& applicationName() const { return applicationName_; }
    void setApplicationName(std::optional<std::string> value) { applicationName_ = std::move(value); }
    const std::optional<std::string>& applicationVersion() const { return applicationVersion_; }
    void setApplicationVersion(std::optional<std::string> value) { applicationVersion_ = std::move(value); }
    const std::optional<std::string>& applicationBuild() const { return applicationBuild_; }
    void setApplicationBuild(std::optional<std::string> value) { applicationBuild_ = std::move(value); }
    const std::optional<std::string>& applicationIdentifier() const { return applicationIdentifier_; }
    void setApplicationIdentifier(std::optional<std::string> value) {
        applicationIdentifier_ = std::move(value);
    }
    const std::optional<std::string>& sensorLibraryVersion() const { return sensorLibraryVersion_; }
    void setSensorLibraryVersion(std::optional<std::string> value) {
        sensorLibraryVersion_ = std::move(value);
    }

    // Uses the same keys as the archive, since both come from forEachField.
    fnd::Value objectAsDictionary() const;

    // A fixed text, so renaming the C++ class does not by itself change the archived name.
    std::string archiveClassName() const override { return "SensorDevice"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

private:
    // Defined in the source file, which holds all its uses; calling it from another source file
    // would fail to link.
    template <typename Self, typename Visit> static void forEachField(Self& self, Visit&& visit);

    // A field added here also needs a line in forEachField to be stored. The order here differs
    // from the order there, which does no harm because fields are matched by key.
    std::optional<std::string> model_;
    std::optional<std::string> osVersion_;
    std::optional<std::string> orientation_;
    std::optional<std::string> uniqueIdentifier_;
    std::optional<std::string> batteryState_;
    std::optional<double> batteryLevel_;
    std::optional<std::string> modelHardware_;
    std::optional<std::string> applicationName_;
    std::optional<std::string> applicationVersion_;
    std::optional<std::string> applicationBuild_;
    std::optional<std::string> applicationIdentifier_;
    std::optional<std::string> sensorLibraryVersion_;
};
