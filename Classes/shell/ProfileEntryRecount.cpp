/*
 * Works out the number on the profile badge and puts it on the side menu. Both public recounts end
 * in recount, which resets the stored count and then takes one of two paths: a guest's number is
 * ready at once, while a member's fetch goes to a serial queue behind a provisional badge. The
 * reply replaces the provisional number if the fetch succeeded.
 */
#include "Classes/shell/ProfileEntryRecount.h"

#include <nlohmann/json.hpp>

#include "Classes/lists/ProfileSavedItems.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TaskAndReply.h"

ProfileEntryRecount::ProfileEntryRecount() : queue_(fnd::DispatchQueue::makeSerial("profile-entry-count")) {}

std::string ProfileEntryRecount::signedInAccount() {
    if (!AppDelegate::userIsSignedIn()) {
        return {};
    }
    const auto username = KRAPI::sharedKRAPI()->settingsValueForKey("credentials_username");
    return username ? fnd::textValue(*username).value_or("") : std::string();
}

void ProfileEntryRecount::followAccount(const std::string& before) {
    const std::string account = signedInAccount();
    if (account != before) {
        recount(account);
    }
}

void ProfileEntryRecount::recountSignedInAccount() {
    recount(signedInAccount());
}

void ProfileEntryRecount::recount(const std::string& account) {
    // Comes first on both paths, so that a reply to an earlier recount cannot overwrite a guest's
    // badge either.
    replies_.renew();
    ProfileSavedItems::storeMenuEntryCount(0);
    if (account.empty()) {
        const auto app = AppDelegate::sharedDelegate();
        showOnMenu(ProfileSavedItems::menuEntryCount(app ? app->localContainers().size() : 0));
        return;
    }
    showOnMenu(ProfileSavedItems::kFixedMenuEntries);
    // Read before posting, because fetch runs on the queue and is handed just this number by
    // value.
    const auto profileID =
        static_cast<std::int32_t>(KRAPI::userDefaults()->integerForKey("lastProfileViewed"));
    auto fetch = [profileID] {
        const auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        return ProfileSavedItems::fetch(*client, profileID);
    };
    auto store = [account](std::optional<ProfileSavedItems::Fetched> fetched) {
        // After a failed fetch the stored 0 and the badge with the fixed entries stay. The account
        // is read again here because it can change while the fetch runs.
        if (!fetched || signedInAccount() != account) {
            return;
        }
        const std::int64_t count = ProfileSavedItems::menuEntryCount(fetched->items.size());
        ProfileSavedItems::storeMenuEntryCount(count);
        showOnMenu(count);
    };
    fnd::postTaskAndReply(*queue_, std::move(fetch), std::move(store), replies_);
}

void ProfileEntryRecount::showOnMenu(std::int64_t count) {
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->updateContainerCountBadge(count);
    }
}
