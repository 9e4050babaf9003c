#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class Label;
class TableView;
} // namespace ui

class SXTableViewRow;
class SXTableViewSection;

// A screen written as a fixed list of sections and rows, built once in code.
// It is its own table's data source and delegate: the table asks by visible
// index (hidden sections and rows skipped) and is shown the row objects
// themselves. Flags change the model only; the screen reloads the table.
//
// A subclass builds its form in loadView(): the base's loadView() first,
// then sections and rows. Main thread only.
class SXTableViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    explicit SXTableViewController(fnd::Passkey);
    ~SXTableViewController() override;

    static std::shared_ptr<SXTableViewController> init();

    std::string className() const override;

    // Root view, spinner, message label, table and the (empty) section list.
    void loadView() override;

    // ---- sections ---------------------------------------------------------------------
    // Before loadView() the section is not stored (an assertion is reported),
    // though it takes the screen as its parent.
    void addSection(const std::shared_ptr<SXTableViewSection>& section);
    // A new section with the rows up to the first null one, appended.
    std::shared_ptr<SXTableViewSection>
    addSectionWithRows(std::initializer_list<std::shared_ptr<SXTableViewRow>> rows);
    void removeAllSections();
    // Raw: hidden sections count.
    std::shared_ptr<SXTableViewSection> sectionAtIndex(std::size_t index) const;
    std::shared_ptr<SXTableViewSection> visibleSectionAtIndex(long index) const;
    // Empty before loadView().
    const std::vector<std::shared_ptr<SXTableViewSection>>& sections() const;

    // The row at a visible index path, and the reverse; none for rows the
    // table does not show.
    std::shared_ptr<SXTableViewRow> rowAtIndexPath(const ui::IndexPath& indexPath) const;
    std::optional<ui::IndexPath> indexPathOfRow(const SXTableViewRow& row) const;

    // ---- row actions that screens install ----------------------------------------------
    // Pushes a container row's option list, titled with the row's label.
    void showSubCellsListView(SXTableViewRow& row);
    // Animated, for rows that highlight while tapped.
    void selectCellInRow(SXTableViewRow& row);
    // Not animated, for rows that must not stay highlighted.
    void deselectCellInRow(SXTableViewRow& row);

    // ---- activity ------------------------------------------------------------------------
    // The text and a spinner in place of the table.
    void startActivityWithText(std::string text);
    void stopActivity();
    bool activityInProgress() const { return activityInProgress_; }

    // ---- views -------------------------------------------------------------------------------
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Label>& activityText() const { return activityText_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    // The colour of section captions; the label's own default while unset.
    const std::optional<gfx::Color>& sectionHeaderColor() const { return sectionHeaderColor_; }
    void setSectionHeaderColor(std::optional<gfx::Color> color) { sectionHeaderColor_ = std::move(color); }

    // ---- the table's questions ----------------------------------------------------------------
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView,
                                                              long section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Header and footer geometry, in points.
    static constexpr double kCaptionHeaderViewHeight = 26;
    static constexpr double kCaptionMargin = 5;
    static constexpr double kCaptionHeaderHeight = 20;
    static constexpr double kCaptionFooterHeight = 15;
    static constexpr double kUncaptionedSpacing = 22;
    static constexpr double kFooterViewHeight = 26;

protected:
    // Runs a row's action on this screen. An action that throws is reported
    // and goes no further than the table's callback.
    void performRowAction(const std::function<void(SXTableViewController&, SXTableViewRow&)>& action,
                          SXTableViewRow& row);

private:
    std::shared_ptr<SXTableViewController> sharedSelf();
    bool hasCaption(long visibleSection) const;

    std::shared_ptr<ui::TableView> tableView_;
    // Absent until loadView().
    std::optional<std::vector<std::shared_ptr<SXTableViewSection>>> sections_;
    std::optional<gfx::Color> sectionHeaderColor_;
    std::shared_ptr<ui::Label> activityText_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    bool activityInProgress_ = false;
};
