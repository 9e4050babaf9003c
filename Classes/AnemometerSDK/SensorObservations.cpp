/*
 * Moves a sample set between memory, a keyed archive and JSON. Decoding and encoding go through
 * the same five keys, and the JSON map uses those plus one for the summary. Both JSON methods
 * start from objectAsDictionary, so compact and indented text hold the same data.
 */
#include "Classes/AnemometerSDK/SensorObservations.h"

#include "Classes/AnemometerSDK/AnemometerArchive.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
// These names serve as archive keys and as JSON field names at once. Changing one alters the
// upload and also stops existing archives from yielding that field.
constexpr const char* kSensorObservationsDeviceKey = "deviceInformation";
constexpr const char* kSensorObservationsAudioKey = "base64EncodedAudio";
constexpr const char* kSensorObservationsEntriesKey = "observations";
constexpr const char* kSensorObservationsTimestampKey = "timestamp";
constexpr const char* kSensorObservationsTimezoneKey = "timezone";
constexpr const char* kSensorObservationsSummaryKey = "summary";
} // namespace

SensorObservations::SensorObservations() {
    // Registration sits in the constructor so that it has happened before any record is encoded,
    // and before initWithCoder decodes its first field.
    AnemometerArchive::registerClasses();
}

std::shared_ptr<SensorObservations> SensorObservations::init() {
    auto record = std::make_shared<SensorObservations>();
    // An empty array differs from an unset field: a new record already has a list to export,
    // though it has no entries.
    record->observations_ = fnd::Value::array();
    return record;
}

std::shared_ptr<SensorObservations> SensorObservations::initWithCoder(fnd::KeyedUnarchiver& coder) {
    // Built without init(), so the entry list starts unset here and gets its content from the
    // archive alone.
    auto record = std::make_shared<SensorObservations>();
    AnemometerArchive::decode(coder, record->deviceInformation_, kSensorObservationsDeviceKey);
    AnemometerArchive::decode(coder, record->base64EncodedAudio_, kSensorObservationsAudioKey);
    AnemometerArchive::decode(coder, record->observations_, kSensorObservationsEntriesKey);
    AnemometerArchive::decode(coder, record->timestamp_, kSensorObservationsTimestampKey);
    AnemometerArchive::decode(coder, record->timezone_, kSensorObservationsTimezoneKey);
    return record;
}

void SensorObservations::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    // The keys must match those in initWithCoder one for one. The summary is left out, so it has
    // to be set again after a record is read back.
    AnemometerArchive::encode(coder, deviceInformation_, kSensorObservationsDeviceKey);
    AnemometerArchive::encode(coder, base64EncodedAudio_, kSensorObservationsAudioKey);
    AnemometerArchive::encode(coder, observations_, kSensorObservationsEntriesKey);
    AnemometerArchive::encode(coder, timestamp_, kSensorObservationsTimestampKey);
    AnemometerArchive::encode(coder, timezone_, kSensorObservationsTimezoneKey);
}

fnd::Value SensorObservations::objectAsDictionary() const {
    fnd::Value dictionary = fnd::Value::object();
    AnemometerArchive::put(dictionary, kSensorObservationsDeviceKey, deviceInformation_);
    AnemometerArchive::put(dictionary, kSensorObservationsAudioKey, base64EncodedAudio_);
    AnemometerArchive::put(dictionary, kSensorObservationsEntriesKey, observations_);
    AnemometerArchive::put(dictionary, kSensorObservationsTimestampKey, timestamp_);
    AnemometerArchive::put(dictionary, kSensorObservationsTimezoneKey, timezone_);
    // The summary appears in this map but not in the archive, so it must be set before the JSON is
    // made.
    AnemometerArchive::put(dictionary, kSensorObservationsSummaryKey, summary_);
    return dictionary;
}

std::string SensorObservations::jsonString() const {
    return fnd::toJson(objectAsDictionary());
}

std::string SensorObservations::prettyJsonString() const {
    return fnd::toPrettyJson(objectAsDictionary());
}
