#include <nlohmann/json.hpp>

#include "Classes/controls/KRLoadFailureView.h"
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
#include "platform/ui/AutoresizingMask.h"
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
    if (request.isFailedReply()) {
        fnd::Log::info(fnd::format("The favourites reply has status %@; the map keeps its spots.",
                                   request.statusCode()));
        return true;
    }
    host_.setSpotSet(request.receivedSpots());
    return true;
}

void MapProfileLayer::profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request) {
    dismissProgress();
    // A reply with an error status carries no profile: the favourites
    // could not be loaded, as when the transfer fails.
    if (!request.receivedProfile()) {
        fnd::Log::info(fnd::format("The profile reply has status %@; the map keeps the favourites it knows.",
                                   request.statusCode()));
        host_.showNavigationTitle(profileText("Favorites"));
        showLoadFailure();
        return;
    }
    setProfile(request.receivedProfile());
}

void MapProfileLayer::profileRequestFailed() {
    dismissProgress();
    KRAPI::sharedKRAPI()->setActiveProfile(nullptr);
    host_.showNavigationTitle(profileText("Favorites"));
    showLoadFailure();
}

// Applying "profiles" hides the map until the profile's spots arrive; a
// reply without them must not leave the screen blank, nor show the markers
// of the mode before under the favourites' title, nor tell a user whose
// favourites did not come that there are none. The favourites known so far
// stay on the map, under a strip that says the load failed; with none known
// the notice says it in place of the map. Either way "Retry" asks again.
void MapProfileLayer::showLoadFailure() {
    if (host_.mode() != MapSearchViewController::kModeProfiles) {
        return;
    }
    const auto app = AppDelegate::sharedDelegate();
    const auto known = app ? app->favoritesArray() : std::vector<std::shared_ptr<KRSpot>>();
    host_.setSpotSet(known);
    const auto screenView = host_.loadedView();
    if (!screenView) {
        return;
    }
    if (!loadFailureView_) {
        loadFailureView_ = KRLoadFailureView::initWithFrame({});
        loadFailureView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    }
    const bool overMap = !known.empty();
    const auto holder = overMap ? screenView : emptyNoticeShowingFailure();
    if (!holder) {
        return;
    }
    loadFailureView_->setFrame({0, 0, holder->bounds().width(), KRLoadFailureView::kHeaderHeight});
    loadFailureView_->setBackgroundColor(overMap ? gfx::Color::withWhite(0, 0.7) : gfx::Color::clearColor());
    holder->addSubview(loadFailureView_);
    loadFailureView_->showWithText(profileText("Your favorites could not be loaded."), [this] {
        hideLoadFailure();
        reload();
    });
}

void MapProfileLayer::hideLoadFailure() {
    if (loadFailureView_) {
        loadFailureView_->hide();
        loadFailureView_->removeFromSuperview();
    }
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
    if (!showNoticeOverHiddenMap()) {
        return;
    }
    auto label = fnd::make<ui::Label>(gfx::Rect(10, 10, emptyProfileView_->bounds().width() - 20, 75));
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setTextColor(gfx::Color::whiteColor());
    label->setNumberOfLines(0);
    label->setFont(gfx::Font::named("ProximaNova-Bold", 15));
    label->setText(
        fnd::LocalizedStrings::localizedString("You can add spots by searching on the map, tapping a marker, "
                                               "then tapping the \"save spot\" button."));
    emptyProfileView_->addSubview(label);
}

std::shared_ptr<ui::View> MapProfileLayer::emptyNoticeShowingFailure() {
    return showNoticeOverHiddenMap() ? emptyProfileView_ : nullptr;
}

// The notice, empty, over the whole screen (and turning with it) in place
// of the hidden map; false before the screen's view has loaded.
bool MapProfileLayer::showNoticeOverHiddenMap() {
    const auto screenView = host_.loadedView();
    if (!screenView) {
        return false;
    }
    if (!emptyProfileView_) {
        emptyProfileView_ = fnd::make<ui::View>();
        emptyProfileView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                               ui::AutoresizingMask::FlexibleHeight);
        emptyProfileView_->setBackgroundColor(
            gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
    }
    // A notice already up keeps one text, not one per reply.
    hideEmptyNotice();
    emptyProfileView_->setFrame({0, 0, screenView->bounds().width(), screenView->bounds().height()});
    screenView->addSubview(emptyProfileView_);
    if (const auto& map = host_.map()) {
        map->setHidden(true);
    }
    return true;
}

void MapProfileLayer::hideEmptyNotice() {
    hideLoadFailure();
    if (!emptyProfileView_) {
        return;
    }
    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(emptyProfileView_->subviews())) {
        subview->removeFromSuperview();
    }
    emptyProfileView_->removeFromSuperview();
}
