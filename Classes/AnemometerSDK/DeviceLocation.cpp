/*
 * Stores a position fix and converts it to and from a keyed archive and a dictionary. One list of
 * fields and keys drives all three conversions, with AnemometerArchive handling the unset fields.
 */
#include "Classes/AnemometerSDK/DeviceLocation.h"

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/AnemometerArchive.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

DeviceLocation::DeviceLocation() {
    AnemometerArchive::registerClasses();
}

std::shared_ptr<DeviceLocation> DeviceLocation::init() {
    return std::make_shared<DeviceLocation>();
}

// The keys are part of the stored format, so changing one makes older archives read that field as
// unset. A field added to the class must be added here too, or it is neither archived nor put into
// the dictionary.
template <typename Self, typename Visit> void DeviceLocation::forEachField(Self& self, Visit&& visit) {
    visit(self.latitude_, "latitude");
    visit(self.longitude_, "longitude");
    visit(self.speed_, "speed");
    visit(self.course_, "course");
    visit(self.horizontalAccuracy_, "horizontalAccuracy");
    visit(self.verticalAccuracy_, "verticalAccuracy");
    visit(self.altitude_, "altitude");
    visit(self.magneticHeading_, "magneticHeading");
    visit(self.trueHeading_, "trueHeading");
    visit(self.headingAccuracy_, "headingAccuracy");
}

std::shared_ptr<DeviceLocation> DeviceLocation::initWithCoder(fnd::KeyedUnarchiver& coder) {
    auto location = init();
    forEachField(*location,
                 [&](auto& field, const char* key) { AnemometerArchive::decode(coder, field, key); });
    return location;
}

void DeviceLocation::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    forEachField(*this,
                 [&](const auto& field, const char* key) { AnemometerArchive::encode(coder, field, key); });
}

fnd::Value DeviceLocation::objectAsDictionary() const {
    // A fix with nothing set gives an empty map, not a null value.
    fnd::Value dictionary = fnd::Value::object();
    forEachField(*this,
                 [&](const auto& field, const char* key) { AnemometerArchive::put(dictionary, key, field); });
    return dictionary;
}
