// The active favourites profile, the copy of the older suite's settings and
// the search settings of the map.
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapZoomRegion.h"
#include "Classes/shell/SideMenuViewController.h"
#include "Classes/shell/UserDefaultsMigration.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"

namespace {

// Keeps the stored profile and settings in step with the sign-in state and with the older settings
// suite. The sign-in test decides whether the local favourites profile should be active, and the
// profile is swapped only when the two disagree. The migration reads both suites, lets
// UserDefaultsMigration work out a plan and applies it to userDefaults_. The other methods write
// single choices to userDefaults_, such as the menu item or the search position, and call
// synchronize() once the values are set.
void logSuiteContent(const char* opening, const fnd::Value& content, const char* closing) {
    fnd::Log::info(opening);
    fnd::Log::info(fnd::toPrettyJson(fnd::withBytesAsText(content)));
    fnd::Log::info(closing);
}

} // namespace

// An access level of 0 settles the answer at once. Above 0, only the stored user name "Guest"
// counts as signed out; a missing name or one that is no string counts as signed in.
bool AppDelegate::userIsSignedIn() {
    const auto api = KRAPI::sharedKRAPI();
    if (api->accessLevel() == 0) {
        return false;
    }
    const auto username = api->settingsValueForKey("credentials_username");
    return !(username && username->is_string() && username->get_ref<const std::string&>() == "Guest");
}

// Signed in with the local profile active, the profile is cleared and the notification posted;
// signed in with another profile, nothing changes. Signed out, the local profile is set unless it
// is active already, so repeated calls do no further work.
void AppDelegate::initilizeProfile() {
    const auto api = KRAPI::sharedKRAPI();
    const auto profile = api->activeProfile();
    const bool localProfileActive = profile && profile->profileID() == KRProfile::kLocalProfileID;
    if (userIsSignedIn()) {
        if (localProfileActive) {
            api->setActiveProfile(nullptr);
            fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "RefreshProfile");
        }
        return;
    }
    if (!localProfileActive) {
        setLocalProfile();
    }
}

void AppDelegate::resetDefaultProfile() {
    userDefaults_->setObject("lastProfileViewed", 0);
    userDefaults_->synchronize();
    userDefaults_->setObject("widget_profile_id", -1);
    userDefaults_->synchronize();
}

void AppDelegate::setLocalProfile() {
    KRAPI::sharedKRAPI()->setActiveProfile(KRProfile::initLocalProfile());
}

void AppDelegate::migrateUserDefaults() {
    const auto older = fnd::SettingsSuite::named(UserDefaultsMigration::kOlderSuiteName);
    const fnd::Value olderContent = older->dictionaryRepresentation();
    logSuiteContent("group.com.tallomir settings", olderContent, "--- end group.com.tallomir settings");

    // The plan is made from snapshots of both suites before anything is written, and apply() is
    // reached only when the plan does not report an earlier migration.
    const auto plan =
        UserDefaultsMigration::plan(olderContent, userDefaults_->dictionaryRepresentation(),
                                    fnd::AppConfig::apiKey(), SideMenuViewController::hasCommunityMenuItem());
    if (plan.alreadyMigrated) {
        fnd::Log::info("user defaults already migrated");
        logSuiteContent("----- current userDefaults -----", userDefaults_->dictionaryRepresentation(),
                        "----- current userDefaults -----");
        return;
    }
    fnd::Log::info("migrating group.com.tallomir settings");
    fnd::Log::info(fnd::format("Shared url prefix: %@", older->stringForKey("custom_url_prefix")));
    UserDefaultsMigration::apply(plan, *userDefaults_);
    logSuiteContent("----- current userDefaults -----", userDefaults_->dictionaryRepresentation(),
                    "----- current userDefaults -----");
}

void AppDelegate::getMenuIdUsingTLSettings() {
    const auto older = fnd::SettingsSuite::named(UserDefaultsMigration::kOlderSuiteName);
    const auto row = older->objectForKey("activeIndex");
    const auto section = older->objectForKey("activeSection");
    // A position needs both numbers. If either is absent, or no menu id belongs to the pair, the
    // stored activeMenuId stays as it was.
    if (!row || !section) {
        return;
    }
    const auto menuId = UserDefaultsMigration::menuIdForPosition(
        fnd::integerValue(*section), fnd::integerValue(*row), SideMenuViewController::hasCommunityMenuItem());
    if (!menuId) {
        return;
    }
    userDefaults_->setObject("activeMenuId", *menuId);
    userDefaults_->synchronize();
}

void AppDelegate::setLeadSearchTerm(const std::string& term) {
    userDefaults_->setObject("leadSearchTerm", term);
    userDefaults_->synchronize();
}

void AppDelegate::searchOtherSpotsNearbyLatLong(const maps::Coordinate& point,
                                                const maps::CoordinateRegion& region) {
    // The region is stored as bytes but the point as text with six decimals, so a latitude of 45.5
    // becomes "45.500000".
    userDefaults_->setData("searchRegion", MapZoomRegion::bytes(region));
    userDefaults_->setObject("searchLat", fnd::format("%f", point.latitude));
    userDefaults_->setObject("searchLon", fnd::format("%f", point.longitude));
    userDefaults_->synchronize();
}
