#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class Label;
class TableView;
} // namespace ui

class KRContainer;

// The base of the application's list screens: a plain table over the tiled
// background, a row per item of `tableItems` (the subclass fills the list
// and supplies the cells), and a message with a spinner shown in place of
// the table while an activity runs. The screen is its table's data source
// and delegate.
//
// Each time the screen shows, it first reloads its data when the setting
// "resultCount" is not 0, and once shown it refreshes the table (keeping the
// selection) and tells the subclass whether there are items.
class KRTableViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    explicit KRTableViewController(fnd::Passkey);
    ~KRTableViewController() override;

    static std::shared_ptr<KRTableViewController> init();

    std::string className() const override;

    // The spinner, the message label and the table; run by the constructor.
    void buildView();
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // Hooks for subclasses; nothing here.
    virtual void reloadSpotData();
    virtual void updateViewWithItems();
    virtual void updateViewWithNoItems();

    // Reloads the table, unless an activity is shown, keeping the selected
    // row; then one of the two hooks above.
    void updateView();

    void startActivityWithText(std::string text);
    void stopActivity();
    bool activityInProgress() const { return activityInProgress_; }

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    std::vector<std::shared_ptr<KRContainer>>& tableItems() { return tableItems_; }
    const std::vector<std::shared_ptr<KRContainer>>& tableItems() const { return tableItems_; }
    void setTableItems(std::vector<std::shared_ptr<KRContainer>> items) { tableItems_ = std::move(items); }
    const std::shared_ptr<ui::Label>& activityText() const { return activityText_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    // None here: subclasses supply the cells.
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The table leaves this much of the screen's height below it.
    static constexpr double kTableBottomSpace = 60;

private:
    // The table spans the screen's view as it is now, less the advertising
    // column's width while the column shows and the room left at the foot:
    // each time the screen shows and after each turn.
    void layOutTable();

    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::shared_ptr<KRContainer>> tableItems_;
    std::shared_ptr<ui::Label> activityText_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    bool activityInProgress_ = false;
};
