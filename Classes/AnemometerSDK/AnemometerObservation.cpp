/*
 * Stores one wind-meter reading and converts it to and from a keyed archive, a dictionary and
 * JSON. A single list pairs each field with its key; decoding, encoding and the dictionary form
 * all walk that list with a different visitor, and both JSON texts are made from the dictionary.
 */
#include "Classes/AnemometerSDK/AnemometerObservation.h"

#include "Classes/AnemometerSDK/AnemometerArchive.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"

AnemometerObservation::AnemometerObservation() {
    AnemometerArchive::registerClasses();
}

std::shared_ptr<AnemometerObservation> AnemometerObservation::init() {
    return std::make_shared<AnemometerObservation>();
}

// Self is deduced as const or non-const, so the same list serves reading and filling. The key
// names both the archive entry and the dictionary entry: renaming one makes that field read as
// unset from archives written earlier. A new member that isn't listed here is silently left out of
// all forms.
template <typename Self, typename Visit> void AnemometerObservation::forEachField(Self& self, Visit&& visit) {
    visit(self.rpm_, "rpm");
    visit(self.rpm3s_, "rpm3s");
    visit(self.rpmXs_, "rpmXs");
    visit(self.windSpeed_, "windSpeed");
    visit(self.windSpeed3s_, "windSpeed3s");
    visit(self.windSpeedXs_, "windSpeedXs");
    visit(self.timestamp_, "timestamp");
    visit(self.timezone_, "timezone");
    visit(self.deviceInformation_, "deviceInformation");
    visit(self.windDirectionDegreesTrue_, "windDirectionDegreesTrue");
    visit(self.windDirectionStringTrue_, "windDirectionStringTrue");
    visit(self.windDirectionDegreesMagnetic_, "windDirectionDegreesMagnetic");
    visit(self.windDirectionStringMagnetic_, "windDirectionStringMagnetic");
    visit(self.deviceLocation_, "deviceLocation");
    visit(self.anemometer_, "anemometer");
    visit(self.statusCode_, "statusCode");
    visit(self.statusMessage_, "statusMessage");
}

std::shared_ptr<AnemometerObservation> AnemometerObservation::initWithCoder(fnd::KeyedUnarchiver& coder) {
    fnd::Log::info("initWithCoder_AnemometerObservations");
    auto observation = init();
    forEachField(*observation,
                 [&](auto& field, const char* key) { AnemometerArchive::decode(coder, field, key); });
    return observation;
}

void AnemometerObservation::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    forEachField(*this,
                 [&](const auto& field, const char* key) { AnemometerArchive::encode(coder, field, key); });
}

fnd::Value AnemometerObservation::objectAsDictionary() const {
    // Starting from an empty map means a record with nothing set still gives a map, not a null
    // value. With just rpm and statusCode set, the result has exactly those two keys.
    fnd::Value dictionary = fnd::Value::object();
    forEachField(*this,
                 [&](const auto& field, const char* key) { AnemometerArchive::put(dictionary, key, field); });
    return dictionary;
}

std::string AnemometerObservation::jsonString() const {
    return fnd::toJson(objectAsDictionary());
}

std::string AnemometerObservation::prettyJsonString() const {
    return fnd::toPrettyJson(objectAsDictionary());
}
