/*
 * Keeps the same save from being sent twice while the first awaits its answer. A process-wide set
 * holds the keys under way; begin() enters a key and returns an owner, and end() or the owner's
 * destruction takes it out.
 */
#include "Classes/server/SaveInFlight.h"

#include <mutex>
#include <set>

#include "Classes/server/KRSpot.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

struct SavesOnTheirWay {
    std::mutex lock;
    // The transparent comparison lets isOnItsWay() look up a string_view without building a
    // string.
    std::set<std::string, std::less<>> keys;
};

SavesOnTheirWay& savesOnTheirWay() {
    static SavesOnTheirWay saves;
    return saves;
}

} // namespace

std::shared_ptr<SaveInFlight> SaveInFlight::begin(std::string key) {
    auto& saves = savesOnTheirWay();
    bool taken = false;
    {
        std::scoped_lock guard(saves.lock);
        // Testing and entering are one step under the lock, so of two threads with the same key
        // just one gets an owner.
        taken = saves.keys.insert(key).second;
    }
    if (!taken) {
        fnd::Log::info(fnd::format("save of %@ not sent again: its answer is still on its way", key));
        return nullptr;
    }
    return std::shared_ptr<SaveInFlight>(new SaveInFlight(std::move(key)));
}

bool SaveInFlight::isOnItsWay(std::string_view key) {
    auto& saves = savesOnTheirWay();
    std::scoped_lock guard(saves.lock);
    return saves.keys.contains(key);
}

std::string SaveInFlight::spotKey(const KRSpot& spot) {
    if (spot.spotID() != 0) {
        return fnd::format("spot %llu", static_cast<unsigned long long>(spot.spotID()));
    }
    const auto place = spot.coordinate();
    // Without an id the place is the key, so points equal to five decimals count as one spot.
    return fnd::format("spot at %.5f,%.5f", place.latitude, place.longitude);
}

SaveInFlight::SaveInFlight(std::string key) : key_(std::move(key)) {}

SaveInFlight::~SaveInFlight() {
    end();
}

void SaveInFlight::end() {
    auto& saves = savesOnTheirWay();
    std::scoped_lock guard(saves.lock);
    // A second call must not erase: after the first, another save may have entered the same key.
    if (ended_) {
        return;
    }
    ended_ = true;
    saves.keys.erase(key_);
}
