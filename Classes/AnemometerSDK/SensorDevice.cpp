/*
 * Describes the phone and the application and carries that description to and from storage. init()
 * asks the platform for current values, while initWithCoder restores stored ones. Decoding,
 * encoding and the dictionary all run through forEachField, so they share one list of fields and
 * keys. Orientation and battery state pass through a number first, which the text functions then
 * turn into words.
 */
#include "Classes/AnemometerSDK/SensorDevice.h"

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/AnemometerArchive.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

constexpr const char* kSensorDeviceLibraryVersion = "1.0";
constexpr int kSensorDeviceFirstSystemWithVendorId = 6;

// The phone platform's numbering of interface orientations, which the texts
// are keyed by.
long sensorDeviceOrientationValue(fnd::InterfaceOrientation orientation) {
    // The results have to agree with the cases in orientationString. Unknown leaves the switch and
    // gives 0, which that function words as "Unknown".
    switch (orientation) {
    case fnd::InterfaceOrientation::Portrait:
        return 1;
    case fnd::InterfaceOrientation::PortraitUpsideDown:
        return 2;
    case fnd::InterfaceOrientation::LandscapeRight:
        return 3;
    case fnd::InterfaceOrientation::LandscapeLeft:
        return 4;
    case fnd::InterfaceOrientation::Unknown:
        break;
    }
    return 0;
}

// Uses the numbers that batteryStateString expects, with 0 for an unknown state.
long sensorDeviceBatteryStateValue(fnd::BatteryState state) {
    switch (state) {
    case fnd::BatteryState::Unplugged:
        return 1;
    case fnd::BatteryState::Charging:
        return 2;
    case fnd::BatteryState::Full:
        return 3;
    case fnd::BatteryState::Unknown:
        break;
    }
    return 0;
}

} // namespace

// Both factories construct through here, so the archive classes are registered before a device
// from either one is decoded or encoded.
SensorDevice::SensorDevice() {
    AnemometerArchive::registerClasses();
}

std::shared_ptr<SensorDevice> SensorDevice::init() {
    auto device = std::make_shared<SensorDevice>();
    device->model_ = platform();
    device->orientation_ =
        orientationString(sensorDeviceOrientationValue(fnd::Device::statusBarOrientation()));
    // The vendor identifier is asked for only from system version 6 on; below that a fixed text
    // stands in, so the field is set either way.
    device->uniqueIdentifier_ = fnd::Device::systemMajorVersion() >= kSensorDeviceFirstSystemWithVendorId
                                    ? fnd::Device::vendorIdentifier()
                                    : std::string("NOT_AVAILABLE");
    device->batteryState_ = batteryStateString(sensorDeviceBatteryStateValue(fnd::Device::batteryState()));
    // The platform reports a fraction, so 0.5 is stored as 50. An unknown level comes as -1 and is
    // stored as -100.
    device->batteryLevel_ = static_cast<double>(fnd::Device::batteryLevel()) * 100.0;
    device->modelHardware_ = hwmodel();
    device->osVersion_ = fnd::Device::systemVersion();
    device->applicationIdentifier_ = fnd::Bundle::identifier() + ".ios";
    device->applicationName_ = fnd::Bundle::infoText("CFBundleName");
    device->applicationVersion_ = fnd::Bundle::shortVersionString();
    device->applicationBuild_ = fnd::Bundle::bundleVersion();
    device->sensorLibraryVersion_ = kSensorDeviceLibraryVersion;
    return device;
}

std::string SensorDevice::orientationString(long orientation) {
    switch (orientation) {
    case 1:
        return "Portrait";
    case 2:
        return "Portrait Upside Down";
    case 3:
        return "Landscape Right";
    case 4:
        return "Landscape Left";
    default:
        return "Unknown";
    }
}

// A number outside the list gives no text, which differs from the "Unknown" of state 0. init()
// passes only 0 to 3 and so always gets a text.
std::optional<std::string> SensorDevice::batteryStateString(long state) {
    switch (state) {
    case 0:
        return "Unknown";
    case 1:
        return "Unplugged";
    case 2:
        return "Charging";
    case 3:
        return "Full";
    default:
        return std::nullopt;
    }
}

std::string SensorDevice::getSysInfoByName(std::string_view name) {
    return fnd::Device::systemInformation(name);
}

std::string SensorDevice::platform() {
    return getSysInfoByName("hw.machine");
}

std::string SensorDevice::hwmodel() {
    return getSysInfoByName("hw.model");
}

// Self is deduced as const or non-const, so one list serves both reading and writing. The keys are
// the stored names: changing one means that data saved under the old key is no longer looked up. A
// new field has to be added here, or it is left out of the archive and the dictionary.
template <typename Self, typename Visit> void SensorDevice::forEachField(Self& self, Visit&& visit) {
    visit(self.model_, "model");
    visit(self.orientation_, "orientation");
    visit(self.uniqueIdentifier_, "uniqueIdentifier");
    visit(self.batteryState_, "batteryState");
    visit(self.batteryLevel_, "batteryLevel");
    visit(self.modelHardware_, "modelHardware");
    visit(self.osVersion_, "osVersion");
    visit(self.applicationName_, "applicationName");
    visit(self.applicationVersion_, "applicationVersion");
    visit(self.applicationBuild_, "applicationBuild");
    visit(self.applicationIdentifier_, "applicationIdentifier");
    visit(self.sensorLibraryVersion_, "sensorLibraryVersion");
}

// Starts from a device with unset fields rather than from init(), which would first fill in the
// values of the phone doing the decoding.
std::shared_ptr<SensorDevice> SensorDevice::initWithCoder(fnd::KeyedUnarchiver& coder) {
    auto device = std::make_shared<SensorDevice>();
    forEachField(*device,
                 [&](auto& field, const char* key) { AnemometerArchive::decode(coder, field, key); });
    return device;
}

void SensorDevice::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    forEachField(*this,
                 [&](const auto& field, const char* key) { AnemometerArchive::encode(coder, field, key); });
}

fnd::Value SensorDevice::objectAsDictionary() const {
    fnd::Value dictionary = fnd::Value::object();
    forEachField(*this,
                 [&](const auto& field, const char* key) { AnemometerArchive::put(dictionary, key, field); });
    return dictionary;
}
