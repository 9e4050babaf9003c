#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
} // namespace ui
class KRAPISpotGetSpotSetByProfileRequest;
class KRLoadFailureView;
class KRAPISpotRequest;
class KRProfile;
class MapLayerHost;

// The "profiles" mode: the active profile's spots on the map under the
// profile's name, a guest's favourites from the device, the notice the map
// gives way to while the profile has no spots, and the one that says the
// favourites could not be loaded. Only the latest spot
// list asked for speaks for the favourites.
//
// Main thread only.
class MapProfileLayer {
public:
    explicit MapProfileLayer(MapLayerHost& host);
    MapProfileLayer(const MapProfileLayer&) = delete;
    MapProfileLayer& operator=(const MapProfileLayer&) = delete;

    // Shows a guest's local favourites at once and asks for the profile.
    void reload();
    // The reply to the profile's spot-list request (a guest's favourites):
    // shows them and answers true; false for any other list reply.
    bool showSpotListReply(KRAPISpotRequest& request);
    void profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request);
    void profileRequestFailed();
    void setProfile(const std::shared_ptr<KRProfile>& profile);
    // The notice that the profile has no spots, over the hidden map.
    void showEmptyNotice();
    void hideEmptyNotice();
    const std::shared_ptr<ui::View>& emptyNotice() const { return emptyProfileView_; }

    // The favourites could not be loaded: says so, with "Retry".
    void showLoadFailure();
    void hideLoadFailure();

private:
    bool showNoticeOverHiddenMap();
    std::shared_ptr<ui::View> emptyNoticeShowingFailure();

    MapLayerHost& host_;
    std::shared_ptr<ui::View> emptyProfileView_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
    std::weak_ptr<KRAPISpotRequest> profileSpotsRequest_;
};
