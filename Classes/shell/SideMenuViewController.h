#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/shell/SideMenuNavigator.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableViewController.h"

namespace kit {
class SideMenuContainer;
}
namespace ui {
class Button;
class ImageView;
class Label;
class SearchBar;
class View;
} // namespace ui
class CustomBadge;
class SideMenuHeader;
class SideMenuSavePrompt;

// The left menu of the root side-menu container: the places the user can go,
// in three sections. Choosing a row makes its screen the only screen of the
// centre navigation controller, gives the right-hand options menu the
// matching form, closes the menu and records the row's menu id under
// "activeMenuId", from which the next launch picks its start screen.
//
// Rows are told apart by their menu id, which follows from their position
// alone; the titles are only shown. The menu keeps the table and its search
// bar; what the rows and commands do is the navigator's, the title view is
// the header's and the offer to save a customised map is the save prompt's.
// Main thread only.
class SideMenuViewController : public ui::TableViewController,
                               public SideMenuScreen,
                               public ui::SearchBarDelegate {
public:
    explicit SideMenuViewController(fnd::Passkey);
    ~SideMenuViewController() override;

    static std::shared_ptr<SideMenuViewController> init();

    std::string className() const override;

    // Menu ids.
    static constexpr std::int64_t kMenuSearch = 1;
    static constexpr std::int64_t kMenuWindList = 2;
    static constexpr std::int64_t kMenuProfile = 3;
    static constexpr std::int64_t kMenuCommunity = 4;
    static constexpr std::int64_t kMenuProForecasts = 5;
    static constexpr std::int64_t kMenuAlerts = 7;
    static constexpr std::int64_t kMenuWindMap = 8;
    static constexpr std::int64_t kMenuNowcastMap = 9;
    static constexpr std::int64_t kMenuForecastMap = 10;
    static constexpr std::int64_t kMenuOnsiteMap = 11;
    static constexpr std::int64_t kMenuRadar = 12;
    static constexpr std::int64_t kMenuSatellite = 13;
    static constexpr std::int64_t kMenuSst = 14;
    static constexpr std::int64_t kMenuSettings = 15;
    static constexpr std::int64_t kMenuSchools = 16;
    static constexpr std::int64_t kNoMenuId = std::numeric_limits<std::int64_t>::max();

    static constexpr long kMainSection = 0;
    static constexpr long kSetupSection = 1;
    static constexpr long kMoreMapsSection = 2;

    static constexpr const char* kActiveMenuIdKey = "activeMenuId";
    static constexpr double kRowHeight = 40;
    static constexpr double kHeaderHeight = 20;
    // The menu's width while its search bar is edited, and after.
    static constexpr double kSearchingMenuWidth = 320;
    static constexpr double kMenuWidth = 280;

    // ---- class operations ---------------------------------------------------------------
    // The start screen for the stored "activeMenuId" (the observation map for
    // none or an unknown id).
    static std::shared_ptr<ui::ViewController> getActiveViewController();
    // The community rows are listed while the primary activity is "Kite".
    static bool hasCommunityMenuItem();
    static std::int64_t getMenuIdByIndexPath(const ui::IndexPath& indexPath);
    // The screen a menu id opens as the centre screen; none for the ids that
    // open the shared map screen or open nothing.
    static std::shared_ptr<ui::ViewController> makeScreenForMenuId(std::int64_t menuId);
    // The addresses of the community rows; the community page opens with the
    // session token, and goes to the outside browser without it.
    static std::string communityAddress();
    static std::string communityPage();
    static std::string schoolsAddress();

    // Screens owned by other parts of the application; see the navigator.
    using Screens = SideMenuNavigator::Screens;
    static void setScreens(Screens screens);

    // ---- SideMenuScreen ---------------------------------------------------------------
    std::optional<std::string> activeProfileName() override { return activeProfileName_; }
    void reloadMenuData() override;
    void updateContainerCountBadge(std::int64_t count) override;
    void popToRootViewController(bool animated) override;
    void navigateToNowcast() override;
    void updateUserInfo() override;
    void navigateToSettings() override;
    void setCustomizeChanged(bool changed) override { customizeChanged_ = changed; }
    void markPlaceOfShownMap() override;
    void navigateToObservationsMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                              bool keepCustom) override;
    void navigateToForecastMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                          bool keepCustom) override;

    void navigateToOnsiteReportMapWithOptions(double latitude, double longitude, std::int64_t zoomLevel,
                                              bool keepCustom) override;
    void navigateToCustomize();
    void navigateToOperationalForecast(const std::string& forecastID, const std::string& forecastName);
    void navigateToTheLead(const std::optional<std::string>& searchTerm) override;

    // ---- header ------------------------------------------------------------------------
    void gearAction();
    void signInAction();
    static std::string md5(const std::string& text);

    // ---- fields -----------------------------------------------------------------------
    bool customizeChanged() const { return customizeChanged_; }
    void setActiveProfileName(std::optional<std::string> name) { activeProfileName_ = std::move(name); }
    const std::shared_ptr<CustomBadge>& containerCount() const { return containerCount_; }
    void setContainerCount(std::shared_ptr<CustomBadge> badge) { containerCount_ = std::move(badge); }
    const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
    const std::vector<std::string>& section3Items() const { return section3Items_; }
    const std::vector<std::string>& section4Items() const { return section4Items_; }
    const std::vector<std::string>& section1Items() const { return section1Items_; }
    const std::optional<ui::IndexPath>& pendingIndexPath() const { return pendingIndexPath_; }
    // The menu makes no search bar itself; one attached here has the menu
    // as its delegate.
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    void setSearchBar(std::shared_ptr<ui::SearchBar> searchBar);
    // The header's parts; none before the view is loaded.
    std::shared_ptr<ui::View> headerView() const;
    std::shared_ptr<ui::ImageView> userImage() const;
    std::shared_ptr<ui::Label> userName() const;
    std::shared_ptr<ui::Button> signInButton() const;
    std::shared_ptr<ui::Button> signUpButton() const;
    std::shared_ptr<ui::Button> gearButton() const;

    // The container the menu's navigation controller sits in.
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;

    // ---- ui::ViewController ---------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    // The menu turns with whatever screen is beside it, upside down included.
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return ui::InterfaceOrientationMask::All;
    }

    // ---- table ------------------------------------------------------------------------
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- search bar -------------------------------------------------------------------
    // Editing widens the menu and holds the panels still, so that a drag
    // over the bar does not close the menu under the keyboard.
    void searchBarTextDidBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarTextDidEndEditing(ui::SearchBar& searchBar) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;

private:
    void buildSectionsArray();
    void buildMainAndSetupLists();
    void buildFooterView();
    void buildHeaderView();
    void showSavePrompt();
    // After the save prompt: the row chosen before it, chosen again.
    void selectPendingRow();
    std::int64_t profileEntryCount() const;
    SideMenuNavigator& navigator();
    std::vector<std::string>* itemsOfSection(long section);

    std::vector<std::string> sectionTitles_;
    std::vector<std::string> section3Items_;
    std::vector<std::string> section4Items_;
    std::vector<std::string> section1Items_;
    std::optional<std::string> activeProfileName_;
    bool customizeChanged_ = false;
    std::optional<ui::IndexPath> pendingIndexPath_;
    std::shared_ptr<CustomBadge> containerCount_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::unique_ptr<SideMenuNavigator> navigator_;
    std::unique_ptr<SideMenuHeader> header_;
    std::shared_ptr<SideMenuSavePrompt> savePrompt_;
};
