#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/controls/PullRefreshTableViewController.h"
#include "Classes/server/KRAPISpotGetSpotSetByProfileRequest.h"
#include "platform/foundation/ReplyScope.h"

namespace fnd {
class DispatchQueue;
struct Notification;
} // namespace fnd
namespace kit {
class SideMenuContainer;
}
namespace ui {
class BarButtonItem;
}
class Container;
class KRLoadFailureView;
class KRProfile;
class KRSpot;
class Tallomir;

// The user's favourite spots: the spots of the active profile, one spot row
// each, then the saved map views and forecast pages of the account. A
// signed-in user's profile comes from the server; a guest's favourites are
// the spots stored on the device, refreshed through a spot-list request.
// From here the user opens a spot's station page, the map in profile mode, a
// saved map or forecast, reorders and deletes spots, deletes saved items and
// switches profiles.
//
// Sections: 0 the community row (only where the side menu has it), 1 the
// spots (or a help row while there are none), 2 the station suggestion row,
// 3 "Other": the favourites map and the saved items.
//
// Main thread only; the saved items and their deletion go to the server on
// a background queue and come back to the main thread. A reply that a newer
// load has overtaken is dropped.
class ListFavoritesViewController : public PullRefreshTableViewController, public KRProfileRequestDelegate {
public:
    explicit ListFavoritesViewController(fnd::Passkey);
    ~ListFavoritesViewController() override;

    static std::shared_ptr<ListFavoritesViewController> init();

    std::string className() const override;

    enum Section : long { CommunitySection = 0, SpotSection = 1, SuggestionSection = 2, OtherSection = 3 };

    // Loads the favourites anew (also what a pull on the table does).
    void reloadProfileData();
    void refresh() override;
    // Sorts the profile's spots by "sort_favorite", shows them and makes the
    // profile the active one.
    void setProfile(const std::shared_ptr<KRProfile>& profile);
    // Shows the spots as they are, unsorted.
    void setSpotSet(std::vector<std::shared_ptr<KRSpot>> spots);

    void profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request) override;
    void profileRequestFailed() override;
    void spotSetRequestSucceeded(KRAPISpotRequest& request) override;
    void spotSetRequestFailed() override;

    void receiveActionSheetNotification(const fnd::Notification& notification);
    void changeProfile();
    void showSwitchProfileView();
    void showMenu();
    void done();
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    // The table takes the screen's size, less the banner's column at the
    // right of a tablet in landscape.
    void shrinkTableViewForAd();

    // ---- life cycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // ---- table ----
    long numberOfSectionsInTableView(ui::TableView&) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView&, long section) override;
    double tableViewHeightForFooterInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, long section) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    bool tableViewCanMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle
    tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    ui::IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& proposed) override;
    void tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&, const ui::IndexPath& from,
                                                const ui::IndexPath& to) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

    // ---- state, for the screens that work with the list and for tests ----
    int retryCount() const { return retryCount_; }
    bool viewInitialized() const { return viewInitialized_; }
    const std::vector<std::string>& staticItems() const { return staticItems_; }
    const std::shared_ptr<ui::BarButtonItem>& bi1() const { return bi1_; }
    const std::shared_ptr<ui::BarButtonItem>& bi2() const { return bi2_; }
    const std::shared_ptr<KRAPISpotRequest>& op() const { return op_; }
    // The spots shown: the application's favourites list.
    std::vector<std::shared_ptr<KRSpot>> favorites() const;
    // The saved items shown in "Other".
    std::vector<std::shared_ptr<Container>> savedItems() const;

    static constexpr double kSpotRowHeight = 80;
    static constexpr double kRowHeight = 40;
    static constexpr double kHeaderHeight = 20;
    static constexpr int kMaximumRetries = 4;

private:
    void askForBanner();
    std::shared_ptr<KRProfileRequestDelegate> asDelegate();
    std::shared_ptr<ListFavoritesViewController> self();
    void setUpBars();
    void setUpTable();
    // The account's saved items from the server, a guest's as they stand.
    void showSavedItems();
    void fetchSavedItems();
    void selectSpotRow(long row);
    void selectOtherRow(long row);
    void deleteSpot(long row);
    void deleteSavedItem(long row);
    void savedItemDeleted(std::int32_t containerID);
    // The favourites could not be loaded (an account's) or refreshed (a
    // guest's): says so, with "Retry".
    void showLoadFailure();
    // The help row stands in for the spots only where an answer said there
    // are none, never for spots that could not be loaded.
    bool showsHelpRow() const;
    std::shared_ptr<ui::TableViewCell> spotCell(ui::TableView& table, long row);
    std::shared_ptr<ui::TableViewCell> helpCell(ui::TableView& table);
    std::shared_ptr<ui::TableViewCell> menuCell(ui::TableView& table, const std::string& identifier,
                                                const std::string& text, const std::string& image);

    std::shared_ptr<Tallomir> tl_;
    // The client serves one call at a time: every call of it runs here.
    std::shared_ptr<fnd::DispatchQueue> tlQueue_;
    std::vector<std::string> staticItems_;
    std::shared_ptr<ui::BarButtonItem> bi1_;
    std::shared_ptr<ui::BarButtonItem> bi2_;
    int retryCount_ = 0;
    bool viewInitialized_ = false;
    // The spots shown are an answer: a profile reply, the guest's own list,
    // or what the user's deletions left of one.
    bool spotsAnswered_ = false;
    std::shared_ptr<KRAPISpotRequest> op_;
    // Creating spot rows, moving and deleting spots.
    std::recursive_mutex lock_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
    // Last, so that they go first: no reply runs on a screen half gone. A
    // saved-item fetch that a newer one overtook is dropped.
    fnd::ReplyScope savedItemsReplies_;
    // Renewed by every load and tracking its request: a reload cancels the
    // load before it, whose answer then never arrives. Requests that other
    // screens start with this list as their delegate are not tracked, so
    // their answers are taken whenever they come.
    fnd::ReplyScope loadReplies_;
    fnd::ReplyScope replies_;
};
