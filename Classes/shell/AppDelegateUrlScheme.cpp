// Addresses of the "velmora:" scheme that other applications open: a map
// position, a spot, a favourite spot, a profile, and the companion wind
// meter's answer.
#include <nlohmann/json.hpp>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/lists/LeadTableViewController.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/shell/URLSchemeAddress.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// A user-defined favourite spot.
constexpr std::uint64_t kUrlSchemeFavoriteSpotType = 101;

// The onsite-report composer's pending average: its openers empty it, its
// editors and the wind meter fill it, and its reset leaves "0" once the
// report is posted or dropped.
constexpr const char* kPendingOnsiteAverageKey = "tempOnSiteReportAvgString";
constexpr const char* kOnsiteReportResetAverage = "0";

bool onsiteReportWaitsForWindMeter(const fnd::SettingsSuite& suite) {
    const auto average = suite.objectForKey(kPendingOnsiteAverageKey);
    return average && average->is_string() &&
           average->get_ref<const std::string&>() != kOnsiteReportResetAverage;
}

} // namespace

bool AppDelegate::applicationOpenURL(ui::Application& application, const std::string& url,
                                     const std::string& sourceApplication) {
    return applicationOpenURLSourceApplicationAnnotation(application, url, sourceApplication, fnd::Value());
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url,
                                                                const std::string& sourceApplication,
                                                                const fnd::Value&) {
    fnd::Log::info(fnd::format("url passed to app: %@", url));
    std::string problem;
    const auto address = URLSchemeAddress::parse(url, &problem);
    if (!address) {
        fnd::Log::warning(
            fnd::format("address ignored (%@): %@ from %@", problem, url,
                        sourceApplication.empty() ? std::string("(unknown)") : sourceApplication));
        return true;
    }
    switch (address->kind) {
    case URLSchemeAddress::Kind::Map: {
        const auto latitude = static_cast<float>(address->latitude);
        const auto longitude = static_cast<float>(address->longitude);
        manuallySaveMapRegionToDisk(latitude, longitude, address->zoomLevel);
        if (!leftSideMenuController_) {
            fnd::Log::info("no side menu yet: only the map region is stored");
            break;
        }
        // Another mode only stores the region: nothing comes to the front.
        if (address->mode == "obs" || address->mode == "fx" || address->mode == "os") {
            closeScreensOverTheMainScreens();
        }
        if (address->mode == "obs") {
            leftSideMenuController_->navigateToObservationsMapWithOptions(latitude, longitude,
                                                                          address->zoomLevel, false);
        } else if (address->mode == "fx") {
            leftSideMenuController_->navigateToForecastMapWithOptions(latitude, longitude, address->zoomLevel,
                                                                      false);
        } else if (address->mode == "os") {
            leftSideMenuController_->navigateToOnsiteReportMapWithOptions(latitude, longitude,
                                                                          address->zoomLevel, false);
        }
        break;
    }
    case URLSchemeAddress::Kind::Spot:
    case URLSchemeAddress::Kind::FavoriteSpot: {
        closeScreensOverTheMainScreens();
        const auto presenter = addressedScreenPresenter();
        if (!presenter) {
            break;
        }
        const fnd::Value row =
            address->kind == URLSchemeAddress::Kind::Spot
                ? fnd::Value{{"spot_id", address->id}}
                : fnd::Value{{"fav_spot_id", address->id}, {"type", kUrlSchemeFavoriteSpotType}};
        setCurrentSpot(KRSpot::initWithSpotData(KRDataRow(row)));
        setCurrentSpotId(address->id);
        presenter->presentViewController(
            fnd::make<ui::NavigationController>(StationDetailViewController::initWithNibName(
                StationDetailViewController::kInterfaceFileName)),
            false);
        break;
    }
    case URLSchemeAddress::Kind::Profile: {
        closeScreensOverTheMainScreens();
        const auto presenter = addressedScreenPresenter();
        if (!presenter) {
            break;
        }
        userDefaults_->setObject("lastProfileViewed", address->id);
        userDefaults_->setObject("widget_profile_id", address->id);
        userDefaults_->synchronize();
        presenter->presentViewController(fnd::make<ui::NavigationController>(ListFavoritesViewController::init()),
                                         false);
        break;
    }
    case URLSchemeAddress::Kind::OnsiteReport:
        fnd::Log::info(fnd::format("open onsite report detail with onsite report id: %ld", address->id));
        break;
    case URLSchemeAddress::Kind::WindMeterPayload:
        fnd::Log::info(fnd::format("wind meter payload: %@", address->payload));
        break;
    case URLSchemeAddress::Kind::WindMeterAnswer:
        storeWindMeterAnswer(*address);
        break;
    }
    return true;
}

void AppDelegate::storeWindMeterAnswer(const URLSchemeAddress& answer) {
    // A reading that arrives when no report is being composed would turn up
    // in the next, unrelated report.
    if (!onsiteReportWaitsForWindMeter(*userDefaults_)) {
        fnd::Log::warning("wind-meter answer ignored: no onsite report is waiting for it");
        return;
    }
    const auto storeBoth = [this](const char* pendingKey, const char* suggestedKey, const std::string& text) {
        userDefaults_->setObject(pendingKey, text);
        userDefaults_->setObject(suggestedKey, text);
    };
    fnd::Value passed = fnd::Value::object();
    if (answer.averageSpeed) {
        const auto average = static_cast<float>(*answer.averageSpeed);
        storeBoth("tempOnSiteReportAvgString", "wsOnSiteReportAvgString", fnd::format("%f", average));
        passed["obs_avg"] = average;
    }
    if (answer.gustSpeed) {
        const auto gust = static_cast<float>(*answer.gustSpeed);
        storeBoth("tempOnSiteReportGustString", "wsOnSiteReportGustString", fnd::format("%f", gust));
        passed["obs_gust"] = gust;
    }
    if (answer.direction) {
        storeBoth("tempOnSiteReportDirectionString", "wsOnSiteReportDirectionString",
                  fnd::format("%d", *answer.direction));
        passed["obs_direction_true"] = *answer.direction;
    }
    userDefaults_->synchronize();
    fnd::Log::info(fnd::format("passed value: %@", passed));
}

// What an address leads to comes to the front: the screens presented over
// the main screens (a station page or favourites an earlier address opened,
// with what was opened from it) close first, not animated, rather than stay
// over the map the address moves or under the next page. A screen that
// waits for the rider stays, with whatever lies under it, and what it has
// opened goes: the address's screen then shows over it, and closing that
// returns to it. The map's and the wind list's dialogs, which would stay
// over everything, are cancelled.
void AppDelegate::closeScreensOverTheMainScreens() {
    cancelDialogsOfTheMainScreens();
    auto host = window_ ? window_->rootViewController() : nullptr;
    for (auto screen = host ? host->presentedViewController() : nullptr;
         screen && !screen->isBeingDismissed(); screen = screen->presentedViewController()) {
        if (staysForTheRider(*screen)) {
            host = screen;
        }
    }
    const auto presented = host ? host->presentedViewController() : nullptr;
    if (presented && !presented->isBeingDismissed()) {
        host->dismissViewController(false);
    }
}

// Only the dialogs whose Cancel leaves everything as it was: an answer to
// the others (a sign-out, a deletion) is the rider's to give.
void AppDelegate::cancelDialogsOfTheMainScreens() {
    if (mapSearchViewController_) {
        mapSearchViewController_->cancelOpenDialog();
    }
    if (!velMoraParentContainerViewController_) {
        return;
    }
    for (const auto& screen : velMoraParentContainerViewController_->viewControllers()) {
        if (const auto list = std::dynamic_pointer_cast<LeadTableViewController>(screen)) {
            list->cancelSearchDialog();
        }
    }
}

// The launch waits for the wizard's answer; what the rider typed or set in
// a form would be lost with it.
bool AppDelegate::staysForTheRider(const ui::ViewController& presented) const {
    return &presented == settingsWizard_.lock().get() || typedForms_.holdsRiderInput(presented);
}

std::shared_ptr<ui::ViewController> AppDelegate::addressedScreenPresenter() const {
    const auto presenter = topmostScreen();
    if (!presenter) {
        fnd::Log::warning("no window to show the addressed screen in");
    }
    return presenter;
}
