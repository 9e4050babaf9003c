/*
 * Fetches a profile's saved maps and forecasts from the server and keeps the stored count of menu
 * entries. A fetch asks the client for the profiles, drops containers of other types and gathers
 * the rest into one list. The count is lowered after a deletion and raised after a save, going to
 * the settings first and then to the side menu's badge.
 */
#include "Classes/lists/ProfileSavedItems.h"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/Profile.h"
#include "Classes/server/Profiles.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"

namespace {

constexpr const char* kMenuEntryCountKey = "active_profile_object_count";

std::string nameOfProfileShown(const std::vector<std::shared_ptr<Profile>>& profiles,
                               std::int32_t profileID) {
    // An exact id match returns at once. Otherwise the first profile stands in until a master
    // replaces it, and later masters change nothing: with id 0 and profiles A, B (master), C
    // (master), the name is B's.
    std::shared_ptr<Profile> shown;
    for (const auto& profile : profiles) {
        if (!profile) {
            continue;
        }
        if (profileID != 0 && profile->profile_id() == profileID) {
            return profile->name().value_or("");
        }
        if (!shown || (profile->master() && !shown->master())) {
            shown = profile;
        }
    }
    return shown ? shown->name().value_or("") : std::string();
}

} // namespace

bool ProfileSavedItems::isSavedItem(const std::shared_ptr<Container>& container) {
    // A null container and one without a type both give an empty optional, which equals neither
    // type name, so both are refused.
    const auto type = container ? container->container_type_id() : std::nullopt;
    return type == kSavedMapType || type == kSavedForecastType;
}

std::optional<bool> ProfileSavedItems::holdsForecast(Tallomir& client, std::int32_t profileID,
                                                     std::int64_t forecastId) {
    const auto fetched = fetch(client, profileID);
    if (!fetched) {
        return std::nullopt;
    }
    // The items need no null check, since fetch keeps only what isSavedItem accepted.
    return std::any_of(fetched->items.begin(), fetched->items.end(), [forecastId](const auto& item) {
        return item->container_type_id() == kSavedForecastType && item->options() &&
               item->options()->forecastId() == forecastId;
    });
}

std::optional<ProfileSavedItems::Fetched> ProfileSavedItems::fetch(Tallomir& client, std::int32_t profileID) {
    Fetched fetched;
    try {
        const auto profiles = client.getProfiles(profileID);
        // A missing reply, a status that is no answer and a thrown exception all end as no result,
        // so callers can tell a failed call from a profile with nothing saved.
        if (!profiles || !Tallomir::isAnswer(profiles->status())) {
            return std::nullopt;
        }
        fetched.profileName = nameOfProfileShown(profiles->profiles(), profileID);
        for (const auto& profile : profiles->profiles()) {
            for (const auto& container :
                 profile ? profile->containers() : std::vector<std::shared_ptr<Container>>()) {
                if (isSavedItem(container)) {
                    fetched.items.push_back(container);
                }
            }
        }
    } catch (const std::exception& exception) {
        fnd::Log::error(fnd::format("Saved items: %@", exception.what()));
        return std::nullopt;
    }
    return fetched;
}

std::int64_t ProfileSavedItems::menuEntryCount(std::size_t savedItems) {
    return kFixedMenuEntries + static_cast<std::int64_t>(savedItems);
}

void ProfileSavedItems::storeMenuEntryCount(std::int64_t count) {
    const auto settings = KRAPI::userDefaults();
    settings->setObject(kMenuEntryCountKey, fnd::Value(count));
    settings->synchronize();
}

std::int64_t ProfileSavedItems::storedMenuEntryCount() {
    return KRAPI::userDefaults()->integerForKey(kMenuEntryCountKey);
}

std::int64_t ProfileSavedItems::lowerMenuEntryCount(std::int64_t stored) {
    // 3 becomes 2 and 1 becomes 0; the clamp turns a negative result into 0.
    const std::int64_t count = stored == 0 ? 1 : std::max<std::int64_t>(0, stored - 1);
    storeAndShowMenuEntryCount(count);
    return count;
}

std::int64_t ProfileSavedItems::raiseMenuEntryCount() {
    const std::int64_t stored = storedMenuEntryCount();
    // A stored 0 becomes 2 + 1 = 3, the fixed entries and the new item; a stored 3 becomes 4.
    const std::int64_t count = stored == 0 ? menuEntryCount(1) : stored + 1;
    storeAndShowMenuEntryCount(count);
    return count;
}

void ProfileSavedItems::storeAndShowMenuEntryCount(std::int64_t count) {
    storeMenuEntryCount(count);
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->updateContainerCountBadge(count);
    }
}
