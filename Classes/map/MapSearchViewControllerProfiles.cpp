// The map screen's searches (a typed place and the current location), the
// "profiles" mode showing the active profile's spots, the tap hint of the
// forecast and nowcast modes, and saving the visible map as a saved map.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/lists/compareSpotsBySortOrder.h"
#include "Classes/map/MapForecastPictureLayer.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/SavedMapLayers.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetBySearchRequest.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapNameField.h"
#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Font.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/maps/InvalidRegionError.h"
#include "platform/maps/Location.h"
#include "platform/maps/LocationError.h"
#include "platform/maps/MapRect.h"
#include "platform/maps/MapType.h"
#include "platform/maps/MapView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

namespace {

// The stored value means the opposite of what the key says: true marks the hint as done with, and
// showHelperInfoWindow then returns at once. hideHelperInfoWindow writes it.
constexpr const char* kProfilesHelperShownKey = "show_helper_info_window";
constexpr double kProfilesHelperHeight = 40;
constexpr double kProfilesLocationZoomLevel = 12;
constexpr int kProfilesFavoritesSearchZoomLevel = 8;

std::string profilesText(const char* text) {
    return fnd::LocalizedStrings::localizedString(text);
}

// The typed text of the dialog's first field, or an empty string where the dialog has no field, so
// callers need no null check of their own.
std::string profilesFieldText(const ui::AlertView& alert) {
    const auto field = alert.textFieldAtIndex(0);
    return field ? field->text() : std::string();
}

// The text search's own receiver: its answers reach the screen as the
// region requests' do, but a failure is known to be the search's.
class MapTextSearchReceiver : public KRSearchRequestDelegate {
public:
    explicit MapTextSearchReceiver(std::weak_ptr<MapSearchViewController> screen)
        : screen_(std::move(screen)) {}

    void searchRequestSucceeded(KRAPISpotSearchRequest& request) override {
        if (const auto screen = screen_.lock()) {
            screen->searchRequestSucceeded(request);
        }
    }
    void searchRequestFailed() override {
        if (const auto screen = screen_.lock()) {
            screen->textSearchFailed();
        }
    }

private:
    // Weak because the screen owns this receiver through textSearchReceiver_; a strong pointer
    // back would keep both alive for good. An answer that comes after the screen has gone is
    // dropped.
    std::weak_ptr<MapSearchViewController> screen_;
};

} // namespace

// ---- search ---------------------------------------------------------------------------------

void MapSearchViewController::search() {
    // The order of the two titles matters: alertViewClickedButtonAtIndex takes index 1 as the text
    // search and index 2 as the current location.
    auto dialog = fnd::make<ui::AlertView>(
        profilesText("Search"), "", std::weak_ptr<ui::AlertViewDelegate>(self()), profilesText("Cancel"),
        std::vector<std::string>{profilesText("Search"), profilesText("Use Current Location")});
    dialog->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    // The screen is the delegate of both this dialog and the one that saves a map, and the tag is
    // all that tells their clicks apart.
    dialog->setTag(static_cast<int>(kSearchDialogTag));
    // Remembered so that cancelOpenDialog can take the dialog down when the screen has to clear
    // what stands over it.
    openDialog_ = dialog;
    dialog->show();
}

// Dismissed without a click, so that alertViewClickedButtonAtIndex does
// nothing for it.
void MapSearchViewController::cancelOpenDialog() {
    if (const auto dialog = openDialog(); dialog && dialog->isVisible()) {
        dialog->dismissWithClickedButtonIndex(dialog->cancelButtonIndex(), false);
    }
    // The time-step chooser, too, stands over every screen.
    forecastLayer_->dismissChooser();
}

void MapSearchViewController::searchCurrentLocation() {
    getLocationAndSearch();
}

void MapSearchViewController::getLocationAndSearch() {
    // The finder reports back through one of the two methods, centreOnFix with a position or
    // logLocationError without one. It is given the screen weakly, so a slow fix does not have to
    // keep the screen alive.
    positionFinder_.find(std::weak_ptr<MapSearchViewController>(self()),
                         &MapSearchViewController::centreOnFix, &MapSearchViewController::logLocationError);
}

void MapSearchViewController::centreOnFix(const maps::Location& fix) {
    if (!mapView_) {
        return;
    }
    const maps::Coordinate centre = fix.coordinate;
    // The map refuses a region it cannot show by throwing. The early return then leaves the view
    // where it was, and skips the save below, so a refused region is not written to disk.
    try {
        mapView_->setRegion(
            {centre, mapView_->coordinateSpanForZoomLevel(centre, kProfilesLocationZoomLevel)}, false);
    } catch (const maps::InvalidRegionError& error) {
        fnd::Log::info(fnd::format("exception: %@", error.what()));
        return;
    }
    keepCalloutInSightWhole();
    saveMapRegionToDisk();
}

void MapSearchViewController::logLocationError(const maps::LocationError& error) {
    fnd::Log::debug(
        fnd::format("Location error: %@ %@", error.domain, static_cast<std::int64_t>(error.code)));
}

// Answers for both dialogs of the screen. In each of them index 1 is the button that goes ahead,
// and an index not handled here, such as that of Cancel, does nothing.
void MapSearchViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    if (alertView.tag() == kSearchDialogTag) {
        if (buttonIndex == 1) {
            std::string text = profilesFieldText(alertView);
            if (text.empty()) {
                // An empty field is searched for as a single space, so the request does not go out
                // with an empty text.
                text = " ";
            }
            // The status quotes the text as it will be sent: typing Maui shows Searching “Maui”...
            // with the first word localized, and an empty field shows a space between the quotes.
            kit::ProgressHUD::showWithStatus(fnd::format("%@ “%@”...", profilesText("Searching"), text));
            if (!textSearchReceiver_) {
                // Made at the first text search and used again for later ones, as it holds nothing
                // but the way back to the screen.
                textSearchReceiver_ = std::make_shared<MapTextSearchReceiver>(self());
            }
            KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch(text, true, textSearchReceiver_);
        } else if (buttonIndex == 2) {
            searchCurrentLocation();
        }
    }
    if (alertView.tag() == kSaveMapDialogTag && buttonIndex == 1) {
        // The name goes through MapNameField both ways: saveMap offers the default in the field,
        // and chosenName reads the result here.
        if (const auto field = alertView.textFieldAtIndex(0)) {
            saveMapWithName(MapNameField::chosenName(*field));
        }
    }
}

// A text search that found nothing tells the user so, rather than looking
// like a search that worked.
void MapSearchViewController::showTextSearchFailure() {
    kit::ProgressHUD::showErrorWithStatus(profilesText("No results for search"));
}

// A search the server did not answer is no search that found nothing: the
// rider hears that it failed, and may search again.
void MapSearchViewController::textSearchFailed() {
    kit::ProgressHUD::showErrorWithStatus(profilesText("Search failed"));
    spotSetRequestFailed();
    setRightButtons(false);
}

// ---- profile mode -----------------------------------------------------------------------------

void MapSearchViewController::profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request) {
    profileLayer_->profileRequestSucceeded(request);
}

void MapSearchViewController::profileRequestFailed() {
    profileLayer_->profileRequestFailed();
}

void MapSearchViewController::showProfileList() {
    // Signed out, the rider gets the sign-in alert instead and no list is pushed; the tap has to
    // be repeated after signing in.
    if (!AppDelegate::userIsSignedIn()) {
        if (const auto app = AppDelegate::sharedDelegate()) {
            app->showSignInAlertView();
        }
        return;
    }
    const auto& factory = screens().profileList;
    // The list comes from a factory that may not be set, in which case a placeholder screen takes
    // its place. A factory may also return null, and then nothing is pushed.
    const auto list = factory ? factory(self()) : PlaceholderScreen::make(profilesText("Profiles"));
    if (const auto navigation = navigationController(); navigation && list) {
        navigation->pushViewController(list, true);
    }
}

void MapSearchViewController::favoritesSearchForSpots() {
    const auto app = AppDelegate::sharedDelegate();
    if (!app || !app->leftSideMenuController()) {
        return;
    }
    // A coordinate the app has not recorded counts as 0. With neither of them known the
    // observations map is therefore asked for latitude 0, longitude 0, at the same zoom level as
    // usual.
    const float latitude = static_cast<float>(app->lastLatitude().value_or(0));
    const float longitude = static_cast<float>(app->lastLongitude().value_or(0));
    app->leftSideMenuController()->navigateToObservationsMapWithOptions(
        latitude, longitude, kProfilesFavoritesSearchZoomLevel, false);
}

// ---- the tap hint -------------------------------------------------------------------------------

void MapSearchViewController::showHelperInfoWindow() {
    if (suite()->boolForKey(kProfilesHelperShownKey)) {
        return;
    }
    // The hint speaks of tapping for a forecast table, so it is held back in modes other than
    // nowcast and the forecast ones.
    if (mode_ != kModeNowcast && !isForecastMode(mode_)) {
        return;
    }
    // The code below sizes the hint by the screen's view and adds it there, so it waits until that
    // view has been loaded.
    if (!isViewLoaded()) {
        return;
    }
    // Both views are built once and kept in members. After a hide they are only detached, and the
    // next show puts the same ones back.
    if (!helperInfoLabel_) {
        const gfx::Rect frame(0, 0, view()->bounds().width(), kProfilesHelperHeight);
        helperInfoView_ = fnd::make<ui::View>(frame);
        helperInfoView_->setBackgroundColor(gfx::Color::blackColor());
        helperInfoView_->setAlpha(0.7);
        helperInfoView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
        // A tap on the hint is a tap on the map it lies over, as it says.
        helperInfoView_->setUserInteractionEnabled(false);
        helperInfoLabel_ = fnd::make<ui::Label>(frame);
        helperInfoLabel_->setBackgroundColor(gfx::Color::clearColor());
        helperInfoLabel_->setTextColor(gfx::Color::whiteColor());
        helperInfoLabel_->setFont(gfx::Font::named("ProximaNova-Light", 15));
        helperInfoLabel_->setTextAlignment(gfx::TextAlignment::Center);
        helperInfoLabel_->setText(profilesText("Tap anywhere on the map for a forecast table."));
        helperInfoLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    }
    // Done at every show, outside the block above, because hideHelperInfoWindow takes the label
    // out of its parent as well. Inside the block, a second show would bring up an empty black
    // strip.
    helperInfoView_->addSubview(helperInfoLabel_);
    view()->addSubview(helperInfoView_);
    // Has to follow addSubview, as placeHelperInfoWindow returns early for a hint that has no
    // superview.
    placeHelperInfoWindow();
}

// Under the legend bar where one shows, as the bar would hide the hint,
// and across the map as the screen is held now.
void MapSearchViewController::placeHelperInfoWindow() {
    if (!helperInfoView_ || !helperInfoView_->superview()) {
        return;
    }
    const auto& legendBar = legendLayer_->bar();
    // A bar that exists may still be detached or hidden, so all three are checked before room is
    // left for it.
    const bool legendShown = legendBar && legendBar->superview() && !legendBar->isHidden();
    gfx::Rect frame = helperInfoView_->frame();
    // A bar starting at 0 with a height of 30 puts the hint at 30; without a visible bar it goes
    // to the top edge. The height of the hint itself is left as it was.
    frame.origin.y = legendShown ? legendBar->frame().maxY() : 0;
    // Left edge and width follow the map, which need not fill the screen's view; the view's own
    // bounds serve only while there is no map.
    const gfx::Rect across = mapView_ ? mapView_->frame() : view()->bounds();
    frame.origin.x = across.minX();
    frame.size.width = across.width();
    helperInfoView_->setFrame(frame);
    view()->bringSubviewToFront(helperInfoView_);
}

// With remember set, the hint is put away for good through the settings key; otherwise it goes
// only for now and may be shown again. The key is written even if the hint was never built.
void MapSearchViewController::hideHelperInfoWindow(bool remember) {
    if (remember) {
        suite()->setObject(kProfilesHelperShownKey, 1);
        suite()->synchronize();
    }
    if (!helperInfoView_) {
        return;
    }
    // The loop runs over a copy of the list, since removeFromSuperview changes the parent's own
    // list and would upset an iteration over it.
    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(helperInfoView_->subviews())) {
        subview->removeFromSuperview();
    }
    helperInfoView_->removeFromSuperview();
}

// ---- saving the map ----------------------------------------------------------------------------

void MapSearchViewController::saveMap() {
    const std::weak_ptr<MapSearchViewController> weak = self();
    // The dialog is opened from a task posted to the main loop, not within this call. The screen
    // may be gone by the time the task runs, which is why it is held weakly and looked up again.
    fnd::MainLoop::main().post([weak] {
        const auto screen = weak.lock();
        if (!screen) {
            return;
        }
        const auto app = AppDelegate::sharedDelegate();
        auto dialog = fnd::make<ui::AlertView>(profilesText("Map Name"),
                                               profilesText("Would you like to save this map?"),
                                               std::weak_ptr<ui::AlertViewDelegate>(screen),
                                               profilesText("Cancel"), std::vector<std::string>{"Save"});
        dialog->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        dialog->setTag(static_cast<int>(kSaveMapDialogTag));
        // Without the app delegate there is no default name to offer; the dialog still opens, with
        // its field left alone.
        if (const auto field = dialog->textFieldAtIndex(0); field && app) {
            MapNameField::offer(*field, app->getDefaultMapContainerName());
        }
        screen->openDialog_ = dialog;
        dialog->show();
    });
}

void MapSearchViewController::saveMapWithName(const std::string& name) {
    const auto app = AppDelegate::sharedDelegate();
    if (!app || !mapView_) {
        return;
    }
    // Must come before the save: it puts the present view, mode and layers into the active
    // container, which the next line then stores under the name. In the other order the saved map
    // would carry the earlier view.
    recordViewInActiveMapContainer();
    app->saveActiveMapContainer(name, true);
}

// The zoom is the screen's level, the one the region requests carry, as
// saved maps have always stored it; opening one undoes exactly this (see
// centreOnActiveMapContainer).
void MapSearchViewController::recordViewInActiveMapContainer() {
    if (!mapView_) {
        return;
    }
    const double visibleWidth = mapView_->visibleMapRect().size.width;
    // Before the map has been laid out either width can be 0. The check prevents a division by
    // zero, and also keeps a meaningless position out of the container further down.
    const bool laidOut = visibleWidth > 0 && mapView_->bounds().width() > 0;
    // The scale is screen width over visible map width: 320 points showing 1280 map units give
    // 0.25, which is then turned into a whole zoom level.
    const std::int32_t level = zoomScaleToZoomLevel(laidOut ? mapView_->bounds().width() / visibleWidth : 0);
    const maps::Coordinate centre = mapView_->centerCoordinate();
    const maps::MapType background = mapView_->mapType();
    const SavedMapLayers layers = SavedMapLayers::shownIn(mode_, *suite());
    const bool forecast = isForecastMode(mode_);
    // The callback refers to local variables of this method, so recordInContainer has to run it
    // before returning and must not keep it for later.
    recordInContainer([&](MapContainerOptions& options) {
        // For a map not yet laid out, the container keeps the position and zoom it had, while
        // background, mode and layers below are recorded all the same.
        if (laidOut) {
            options.setLat(static_cast<float>(centre.latitude));
            options.setLon(static_cast<float>(centre.longitude));
            options.setZoom(level);
        }
        options.setMapBackground(std::string(maps::mapTypeName(background)));
        // Only two values are stored: each mode that isForecastMode accepts becomes fx, and the
        // remaining ones share obs, so the exact mode cannot be read back from this field.
        options.setMapMode(std::string(forecast ? "fx" : "obs"));
        layers.writeInto(*options.overlays());
    });
}
