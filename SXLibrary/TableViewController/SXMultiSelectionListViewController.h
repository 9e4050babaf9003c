#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/graphics/Size.h"

class SXBaseTableCell;
class SXContainerTableCell;

// The option list a container row opens: one row per option text, with the
// chosen option marked (or several, in a multi-select list). Its choice is
// committed to the row that opened it each time the list disappears.
class SXMultiSelectionListViewController : public SXTableViewController {
public:
    // Makes one option row; it must make a base row (SXBaseTableCell).
    using SubCellFactory = std::function<std::shared_ptr<SXTableViewRow>()>;

    explicit SXMultiSelectionListViewController(fnd::Passkey);
    ~SXMultiSelectionListViewController() override;

    static std::shared_ptr<SXMultiSelectionListViewController> init();

    std::string className() const override;

    // Replaces the list by one section of one row per text, in order; row i
    // shows text i and has the ID i. Reloads the table.
    void addStrings(const std::vector<std::string>& strings, const SubCellFactory& subCellClass);
    // Rows made by the class's plain initialiser, Row::init().
    template <class Row> void addStrings(const std::vector<std::string>& strings) {
        addStrings(strings, [] { return Row::init(); });
    }

    void clearSubCellMarker();
    // The row at raw index `cellID` of the first section; none, no effect.
    void markSubCell(bool marked, std::size_t cellID);
    void markSubCellExclusivelyWithID(std::size_t cellID);
    // In section order, then row order.
    std::vector<std::shared_ptr<SXBaseTableCell>> copyMarkedSubCellsArray() const;
    // The one choice of a single-choice list; reports an assertion when the
    // list is multi-select or has several marks, and still answers the first.
    std::shared_ptr<SXBaseTableCell> copyMarkedSubCell() const;

    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
    // Not owned: the row that opened the list.
    std::shared_ptr<SXContainerTableCell> parentCell() const { return parentCell_.lock(); }
    void setParentCell(std::weak_ptr<SXContainerTableCell> cell) { parentCell_ = std::move(cell); }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;

    // The list leaves room below it, and beside it whatever the
    // application's screen-area rule leaves free.
    static constexpr double kBottomSpace = 100;

    // The area a list may take: the screen as turned, less what the
    // application shows beside its screens. Without a rule, the whole
    // screen as turned. Main thread only.
    using ScreenAreaRule = gfx::Size (*)();
    static void setScreenAreaRule(ScreenAreaRule rule);

private:
    void layoutTable();
    void postChoice(long row);

    std::weak_ptr<SXContainerTableCell> parentCell_;
    bool multiSelect_ = false;
};
