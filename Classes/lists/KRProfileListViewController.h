#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/KRTableViewController.h"
#include "Classes/server/KRAPIProfileGetProfilesRequest.h"

class KRLoadFailureView;
class KRProfile;
class KRProfileViewController;

// The account's profiles, the master profile first and the others by name.
// A tap makes a profile the active one (remembered as "lastProfileViewed"
// and "widget_profile_id") and goes back; the add button and each row's
// detail button open the profile editor, which this list keeps for its
// life. The profiles are fetched again each time the list comes on screen.
//
// The screen that pushed the list (the map in profile mode, the favourites
// list, the profile menu) is held weakly; each is titled with the name of
// the profile it shows. When the list goes off screen with no active
// profile, an opener that takes profile replies is sent the default
// profile's spots, so that it can show something again.
//
// Main thread only.
class KRProfileListViewController : public KRTableViewController,
                                    public KRAPIProfileGetProfilesRequestDelegate {
public:
    explicit KRProfileListViewController(fnd::Passkey);
    ~KRProfileListViewController() override;

    static std::shared_ptr<KRProfileListViewController>
    initWithFavoriteViewController(const std::shared_ptr<ui::ViewController>& favoriteViewController);

    std::string className() const override;

    void showAddProfileView();
    void showEditProfileView(const std::shared_ptr<KRProfile>& profile);

    void profileListRequestSucceeded(KRAPIProfileGetProfilesRequest& request) override;
    void profileListRequestFailed() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;

    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The profiles shown, in table order.
    std::vector<std::shared_ptr<KRProfile>> profiles() const;
    // The id of the profile the screens show, which the list stars: the
    // active profile, else the one "lastProfileViewed" names, else the
    // listed master profile; none without any of them.
    std::optional<std::uint64_t> shownProfileID() const;
    // None until the first add or edit.
    const std::shared_ptr<KRProfileViewController>& profileViewController() const {
        return profileViewController_;
    }
    std::shared_ptr<ui::ViewController> favoriteViewControllerDelegate() const {
        return favoriteViewControllerDelegate_.lock();
    }

    static constexpr double kRowHeight = 80;
    static constexpr const char* kCellIdentifier = "profileTableViewCell";

private:
    std::shared_ptr<KRProfileListViewController> self();
    std::shared_ptr<KRProfileViewController> editor();
    void activateProfile(const std::shared_ptr<KRProfile>& profile);
    void nameShownProfileInOpenersTitle();
    void loadProfiles();
    // Above the profiles shown before, which stay.
    void showLoadFailure();

    std::shared_ptr<KRProfileViewController> profileViewController_;
    std::weak_ptr<ui::ViewController> favoriteViewControllerDelegate_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
    // Building and filling a row.
    std::recursive_mutex lock_;
};
