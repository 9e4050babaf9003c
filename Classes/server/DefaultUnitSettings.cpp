/*
 * Stores the server's default units without overriding a choice made while the reply was awaited.
 * noteAsked has to run before the request, as it records how each setting stands; storeReply or
 * storeFallbacks then skips the settings that differ from that record. Position in one table links
 * the settings, the recorded values and the reply's words.
 */
#include "Classes/server/DefaultUnitSettings.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetDefaultUnits.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

namespace {

struct DefaultUnit {
    const char* key;
    // The server's words, by index.
    std::vector<const char*> words;
    // The settings store's built-in index.
    int fallback;
};

// In the order the settings are stored.
const std::array<DefaultUnit, 4>& defaultUnits() {
    // A word's position is the number that gets saved, so reordering a list changes the meaning of
    // settings already stored. The fallbacks pick mi, ft, mph and f.
    static const std::array<DefaultUnit, 4> units{{
        {"units_distance", {"km", "mi"}, 1},
        {"units_wave_height", {"m", "ft"}, 1},
        {"units_wind_speed", {"kph", "kts", "mps", "mph"}, 3},
        {"units_temperature", {"c", "f"}, 1},
    }};
    return units;
}

// Gives the value as text for comparison, or nullopt when unset, so going from unset to set counts
// as a choice.
std::optional<std::string> storedForm(const char* key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    return value ? std::optional(fnd::description(*value)) : std::nullopt;
}

} // namespace

void DefaultUnitSettings::noteAsked() {
    std::scoped_lock guard(lock_);
    noted_ = true;
    for (std::size_t i = 0; i < whenAsked_.size(); ++i) {
        whenAsked_[i] = storedForm(defaultUnits()[i].key);
    }
}

bool DefaultUnitSettings::chosenSinceAsked(std::size_t setting) const {
    std::scoped_lock guard(lock_);
    // If noteAsked never ran, nothing counts as chosen and the store methods overwrite. A setting
    // changed and then changed back also looks untouched.
    if (!noted_ || storedForm(defaultUnits()[setting].key) == whenAsked_[setting]) {
        return false;
    }
    fnd::Log::info(
        fnd::format("default units: %@ was chosen meanwhile and stays", defaultUnits()[setting].key));
    return true;
}

void DefaultUnitSettings::storeReply(const KRAPIGetDefaultUnits& reply) const {
    // Must keep the order of defaultUnits(), because index i picks from both.
    const std::array<const std::optional<std::string>*, 4> words{&reply.unitsDistance(), &reply.unitsHeight(),
                                                                 &reply.unitsSpeed(), &reply.unitsTemp()};
    const auto api = KRAPI::sharedKRAPI();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& word = *words[i];
        const auto& unit = defaultUnits()[i];
        // A word the reply lacks leaves its setting as it is; no fallback is stored here.
        if (!word || chosenSinceAsked(i)) {
            continue;
        }
        // The match is exact, case included, so "KM" is not found and the setting stays unchanged.
        const auto found = std::find_if(unit.words.begin(), unit.words.end(),
                                        [&](const char* candidate) { return *word == candidate; });
        if (found == unit.words.end()) {
            fnd::Log::info(fnd::format("default units: \"%@\" is no unit of %@", *word, unit.key));
            continue;
        }
        // For "kts" the distance from the start is 1, so units_wind_speed is saved as 1.
        api->saveSettingsValue(static_cast<std::int64_t>(found - unit.words.begin()), unit.key);
    }
}

void DefaultUnitSettings::storeFallbacks() const {
    const auto api = KRAPI::sharedKRAPI();
    for (std::size_t i = 0; i < defaultUnits().size(); ++i) {
        // Checked per setting, so one choice made meanwhile does not keep the other fallbacks from
        // being stored.
        if (!chosenSinceAsked(i)) {
            api->saveSettingsValue(defaultUnits()[i].fallback, defaultUnits()[i].key);
        }
    }
}
