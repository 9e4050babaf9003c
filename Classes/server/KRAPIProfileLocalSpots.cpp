#include "Classes/server/KRAPIProfileLocalSpots.h"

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
