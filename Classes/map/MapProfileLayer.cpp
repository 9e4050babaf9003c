#include <nlohmann/json.hpp>

#include "Classes/lists/compareSpotsBySortOrder.h"
#include "Classes/map/MapLayerHost.h"
#include "Classes/map/MapProfileLayer.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAPISpotGetSpotSetByProfileRequest.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Label.h"

namespace {

std::string profileText(const char* text) {
    return fnd::LocalizedStrings::localizedString(text);
}

void dismissProgress() {
    try {
        kit::ProgressHUD::dismiss();
    } catch (const std::exception& exception) {
        fnd::Log::error(fnd::format("Exception: %@", exception.what()));
    }
}

} // namespace

MapProfileLayer::MapProfileLayer(MapLayerHost& host) : host_(host) {}

void MapProfileLayer::reload() {
    kit::ProgressHUD::showWithStatus(profileText("Loading..."));
    const auto api = KRAPI::sharedKRAPI();
    if (api->accessLevel() == 0) {
        host_.setSpotSet(KRAPIProfileLocalSpots::load());
    }
    profileSpotsRequest_ = KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(
        api->activeProfile(), false, host_.profileReceiver());
}

bool MapProfileLayer::showSpotListReply(KRAPISpotRequest& request) {
    const auto pending = profileSpotsRequest_.lock();
    if (pending.get() != &request) {
        return false;
    }
    kit::ProgressHUD::dismiss();
    const std::int64_t status = request.statusCode();
    if (status != KRAPIJSONRequest::kStatusSuccess && status != KRAPIJSONRequest::kStatusNoData) {
        fnd::Log::info(fnd::format("The favourites reply has status %@; the map keeps its spots.", status));
        return true;
    }
    host_.setSpotSet(request.receivedSpots());
    return true;
}

void MapProfileLayer::profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request) {
    dismissProgress();
    // A reply with an error status carries no profile; the favourites
    // known so far stay.
    if (!request.receivedProfile()) {
        fnd::Log::info(fnd::format("The profile reply has status %@; the map keeps the favourites it knows.",
                                   request.statusCode()));
        showKnownFavorites();
        return;
    }
    setProfile(request.receivedProfile());
}

void MapProfileLayer::profileRequestFailed() {
    dismissProgress();
    KRAPI::sharedKRAPI()->setActiveProfile(nullptr);
    host_.showNavigationTitle(profileText("Favorites"));
    showKnownFavorites();
}

// Applying "profiles" hides the map until the profile's spots arrive; a
// reply without them must not leave the screen blank, nor show the markers
// of the mode before under the favourites' title.
void MapProfileLayer::showKnownFavorites() {
    if (host_.mode() != MapSearchViewController::kModeProfiles) {
        return;
    }
    const auto app = AppDelegate::sharedDelegate();
    host_.setSpotSet(app ? app->favoritesArray() : std::vector<std::shared_ptr<KRSpot>>());
}

void MapProfileLayer::setProfile(const std::shared_ptr<KRProfile>& profile) {
    if (!profile) {
        return;
    }
    sortSpotsBySortOrder(profile->spots(), KRAPI::sharedKRAPI()->settingsValueForKey("sort_favorite"));
    host_.setSpotSet(profile->spots());
    KRAPI::sharedKRAPI()->setActiveProfile(profile);
    host_.showNavigationTitle(profile->name().value_or(""));
}

void MapProfileLayer::showEmptyNotice() {
    const auto screenView = host_.loadedView();
    if (!screenView) {
        return;
    }
    if (!emptyProfileView_) {
        emptyProfileView_ =
            fnd::make<ui::View>(gfx::Rect(0, 0, screenView->bounds().width(), screenView->bounds().height()));
        emptyProfileView_->setBackgroundColor(
            gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
    }
    // A notice already up keeps one hint, not one per empty reply.
    hideEmptyNotice();
    screenView->addSubview(emptyProfileView_);
    if (const auto& map = host_.map()) {
        map->setHidden(true);
    }
    auto label = fnd::make<ui::Label>(gfx::Rect(10, 10, emptyProfileView_->bounds().width() - 20, 75));
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setTextColor(gfx::Color::whiteColor());
    label->setNumberOfLines(0);
    label->setFont(gfx::Font::named("ProximaNova-Bold", 15));
    label->setText(
        fnd::LocalizedStrings::localizedString("You can add spots by searching on the map, tapping a marker, "
                                               "then tapping the \"save spot\" button."));
    emptyProfileView_->addSubview(label);
}

void MapProfileLayer::hideEmptyNotice() {
    if (!emptyProfileView_) {
        return;
    }
    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(emptyProfileView_->subviews())) {
        subview->removeFromSuperview();
    }
    emptyProfileView_->removeFromSuperview();
}
