/*
 * Creates history entries and moves them to and from an archive. Encoding and decoding both go
 * through forEachField, so an entry is read back under the keys it was written with.
 */
#include "Classes/AnemometerSDK/SensorObservationHistory.h"

#include "Classes/AnemometerSDK/AnemometerArchive.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

SensorObservationHistory::SensorObservationHistory() {
    AnemometerArchive::registerClasses();
}

std::shared_ptr<SensorObservationHistory> SensorObservationHistory::init() {
    return std::make_shared<SensorObservationHistory>();
}

// The keys are part of the stored format, so renaming one cuts off values saved under the old
// name. A field missing from this list is not archived.
template <typename Self, typename Visit>
void SensorObservationHistory::forEachField(Self& self, Visit&& visit) {
    visit(self.file_, "file");
    visit(self.timestamp_, "timestamp");
    visit(self.transmitted_, "transmitted");
    visit(self.mobileObsId_, "mobileObsId");
    visit(self.user_modified_, "user_modified");
    visit(self.user_average_, "user_average");
    visit(self.user_direction_, "user_direction");
    visit(self.user_gust_, "user_gust");
    visit(self.user_lull_, "user_lull");
    visit(self.user_notes_, "user_notes");
}

// Can start from init() because that leaves the fields unset, so no made-up value mixes with the
// decoded ones.
std::shared_ptr<SensorObservationHistory>
SensorObservationHistory::initWithCoder(fnd::KeyedUnarchiver& coder) {
    auto history = init();
    forEachField(*history,
                 [&](auto& field, const char* key) { AnemometerArchive::decode(coder, field, key); });
    return history;
}

void SensorObservationHistory::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    forEachField(*this,
                 [&](const auto& field, const char* key) { AnemometerArchive::encode(coder, field, key); });
}
