#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

namespace kit {
class SideMenuContainer;
}

// The side menu's "Alerts" screen: "Active Alerts" and "Edit My Alerts",
// each opening the alert list in its mode. The side menu makes it with
// init() (menu id 7). Main thread only.
class AlertsMenuTableViewController : public ui::TableViewController {
public:
    explicit AlertsMenuTableViewController(fnd::Passkey);
    ~AlertsMenuTableViewController() override;

    static std::shared_ptr<AlertsMenuTableViewController> init();

    std::string className() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // The side-menu container holding the menu's navigation controller.
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    void showMenu();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
    const std::vector<std::string>& section1Items() const { return section1Items_; }

private:
    // Sideways on a tablet the menu leaves the advertising column its room.
    void fitBesideColumn();

    std::vector<std::string> sectionTitles_;
    std::vector<std::string> section1Items_;
};
