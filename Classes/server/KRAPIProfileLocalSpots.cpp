#include "Classes/server/KRAPIProfileLocalSpots.h"

#include <algorithm>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRContainer.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/SettingsSuite.h"

KRAPIProfileLocalSpots::SpotList KRAPIProfileLocalSpots::load() {
    const auto archive = KRAPI::userDefaults()->dataForKey(kSettingsKey);
    if (!archive) {
        return {};
    }
    KRContainer::registerArchiveClasses();
    return fnd::KeyedUnarchiver::unarchiveListOfClass<KRSpot>(*archive).value_or(SpotList{});
}

void KRAPIProfileLocalSpots::save(const SpotList& spots) {
    const auto suite = KRAPI::userDefaults();
    suite->setData(kSettingsKey, fnd::KeyedArchiver::archivedDataWithList(spots));
    suite->synchronize();
}

bool KRAPIProfileLocalSpots::holdsSameName(const SpotList& spots, const KRSpot& spot) {
    const auto name = spot.name();
    return name && std::any_of(spots.begin(), spots.end(),
                               [&](const auto& stored) { return stored && stored->name() == name; });
}

bool KRAPIProfileLocalSpots::contains(const KRSpot& spot) {
    return holdsSameName(load(), spot);
}
