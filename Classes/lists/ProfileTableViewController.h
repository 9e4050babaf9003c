#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ReplyScope.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewController.h"

namespace fnd {
class DispatchQueue;
}
namespace kit {
class SideMenuContainer;
}
namespace ui {
class Control;
}
class Container;
class KRLoadFailureView;
class Tallomir;

// The menu of what the active profile holds, shown in the centre when the
// side menu's profile row is chosen: "Favorites Map" (the map in profile
// mode), "Favorites List" (the favourites list), then one row per saved map
// view and saved forecast (the application's local containers). A row opens
// its content in the centre and closes the menus; a saved item's delete
// button removes it after a confirmation; the wrench opens the profile list.
//
// A signed-in user's saved items are fetched anew, off the main thread, each
// time the screen appears; the new list replaces the shown one on the main
// thread in one step. A deletion goes to the server off the main thread and
// takes the item away only once the server has confirmed it; a guest's
// items live on the device and go at once.
//
// Main thread only.
class ProfileTableViewController : public ui::TableViewController, public ui::AlertViewDelegate {
public:
    explicit ProfileTableViewController(fnd::Passkey);
    ~ProfileTableViewController() override;

    static std::shared_ptr<ProfileTableViewController> init();

    std::string className() const override;

    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    void switchProfiles();
    // A saved item's delete button: asks for confirmation.
    void deleteAction(ui::Control& sender);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;

    const std::vector<std::string>& staticItems() const { return staticItems_; }
    // The saved items shown after the two fixed rows.
    std::vector<std::shared_ptr<Container>> savedItems() const;

    static constexpr double kRowHeight = 40;
    static constexpr int kDeleteAlertTag = 1001;
    static constexpr const char* kCellIdentifier = "Cell";

private:
    std::shared_ptr<ProfileTableViewController> self();
    // Beside the tablet's advertising column, where it shows: the rows'
    // delete buttons stand at the table's right edge.
    void fitBesideColumn();
    void fetchSavedItems();
    // Above the rows shown before, which stay.
    void showLoadFailure();
    void selectSavedItem(const std::shared_ptr<Container>& item);
    void showCenterScreen(const std::shared_ptr<ui::ViewController>& screen);
    void deleteSavedItem(std::int32_t containerID);
    void savedItemDeleted(std::int32_t containerID);

    std::shared_ptr<Tallomir> tl_;
    // The client serves one call at a time: every call of it runs here.
    std::shared_ptr<fnd::DispatchQueue> tlQueue_;
    std::vector<std::string> staticItems_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
    // Last, so that they go first: no reply runs on a screen half gone.
    fnd::ReplyScope savedItemsReplies_;
    fnd::ReplyScope replies_;
};
