/*
 * Keeps a guest's favourite spots as one archived list in the user settings. Changing the list
 * means loading it whole, editing it and saving it whole. Loaded spots are new objects, so they
 * are matched by name, not by pointer; orderedLike does this for both saveOrder and inStoredOrder.
 */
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

namespace {

// `spots` arranged in the order in which `order` names them (by name); those
// it does not name follow in their own order.
KRAPIProfileLocalSpots::SpotList orderedLike(const KRAPIProfileLocalSpots::SpotList& order,
                                             KRAPIProfileLocalSpots::SpotList spots) {
    KRAPIProfileLocalSpots::SpotList sorted;
    sorted.reserve(spots.size());
    for (const auto& named : order) {
        const auto name = named ? named->name() : std::nullopt;
        const auto found = std::find_if(spots.begin(), spots.end(), [&](const auto& candidate) {
            // The test of the name itself matters: two empty optionals compare equal, so without
            // it unnamed spots would be paired.
            return name && candidate && candidate->name() == name;
        });
        if (found != spots.end()) {
            sorted.push_back(*found);
            // A placed spot is taken out, so it cannot be placed twice and what remains is the
            // unnamed rest. With the order B, A and the spots A, B, C, the loop places B and A,
            // and C is appended below.
            spots.erase(found);
        }
    }
    sorted.insert(sorted.end(), spots.begin(), spots.end());
    return sorted;
}

} // namespace

void KRAPIProfileLocalSpots::saveOrder(const SpotList& ordered) {
    // Only the order comes from the caller; the objects saved are the stored ones. A name that is
    // not stored is passed over, so reordering neither adds nor loses a spot.
    SpotList sorted = orderedLike(ordered, load());
    for (std::size_t position = 0; position < sorted.size(); ++position) {
        if (sorted[position]) {
            sorted[position]->setUserDefinedSortOrder(static_cast<std::int64_t>(position));
        }
    }
    save(sorted);
}

KRAPIProfileLocalSpots::SpotList KRAPIProfileLocalSpots::inStoredOrder(const SpotList& spots) {
    // The roles are the reverse of saveOrder: the stored list gives the order and the caller's
    // objects are returned.
    return orderedLike(load(), spots);
}

bool KRAPIProfileLocalSpots::holdsSameName(const SpotList& spots, const KRSpot& spot) {
    const auto name = spot.name();
    return name && std::any_of(spots.begin(), spots.end(),
                               [&](const auto& stored) { return stored && stored->name() == name; });
}

bool KRAPIProfileLocalSpots::contains(const KRSpot& spot) {
    return holdsSameName(load(), spot);
}
