/*
 * Creates, installs and tears down the delegate that screens share, and keeps its location and
 * stored map list in a usable form. make() yields an object held by a shared_ptr, which install()
 * needs for shared_from_this(); install() then makes it the current services, where
 * sharedDelegate() looks for it.
 */
#include "Classes/shell/AppDelegate.h"

#include <nlohmann/json.hpp>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRServerConstants.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelSet.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/ProfileEntryRecount.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

AppDelegate::AppDelegate(fnd::Passkey)
    : userDefaults_(fnd::SettingsSuite::named(KRServerConstants::settingsSuiteName)),
      messagesArray_(std::make_unique<fnd::Value>(fnd::Value::array())),
      localContainersRaw_(std::make_unique<fnd::Value>(fnd::Value::array())) {}

AppDelegate::~AppDelegate() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    // The start-up thread holds the delegate while it runs, so the last
    // reference may be its own.
    if (startupThread_.joinable()) {
        // A thread cannot join itself, so in that case the handle is moved to joinElsewhere(). It
        // must not stay joinable, since destroying a joinable std::thread terminates the process.
        if (startupThread_.get_id() == std::this_thread::get_id()) {
            fnd::DispatchQueue::joinElsewhere(std::move(startupThread_));
        } else {
            startupThread_.join();
        }
    }
}

std::shared_ptr<AppDelegate> AppDelegate::make() {
    return fnd::make<AppDelegate>();
}

std::shared_ptr<AppDelegate> AppDelegate::sharedDelegate() {
    // The cast gives null when the current services are of another class.
    return std::dynamic_pointer_cast<AppDelegate>(KRApplicationServices::current());
}

void AppDelegate::install() {
    KRApplicationServices::setCurrent(shared_from_this());
    observeSessionNotifications();
    followTurnsWithBanner();
}

std::optional<KRApplicationServices::Coordinate> AppDelegate::lastKnownLocation() {
    // Both halves are needed: a latitude without a longitude counts as no location.
    if (!lastLatitude_ || !lastLongitude_) {
        return std::nullopt;
    }
    return Coordinate{*lastLatitude_, *lastLongitude_};
}

// A value that is not an array is replaced by an empty one, so readers can rely on finding a list.
void AppDelegate::setLocalContainersRaw(const fnd::Value& list) {
    *localContainersRaw_ = list.is_array() ? list : fnd::Value::array();
}
