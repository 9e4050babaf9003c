/*
 * Checks that a table view controller's view is its table, that the controller itself supplies the
 * rows, and that the row selection is cleared when the screen is shown again. The controller goes
 * into a navigation stack inside a window, since pushing another screen and popping it is what
 * makes it appear a second time. The last steps repeat that trip with the clearing switched off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace table_view_controller_test {

class Letters : public ui::TableViewController {
public:
    using ui::TableViewController::TableViewController;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 3; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& path) override {
        auto cell = fnd::make<ui::TableViewCell>();
        cell->textLabel()->setText(std::string(1, static_cast<char>('a' + path.row)));
        return cell;
    }
};

using TableViewControllerTest = velmora::test::UiTest;

TEST_F(TableViewControllerTest, TheViewIsATableServedByTheScreenThatDropsItsSelectionOnReturn) {
    auto screen = fnd::make<Letters>(ui::TableViewStyle::Grouped);
    const auto table = screen->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table.get(), screen->view().get());
    EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
    // The cast picks out the data source part of the controller, which is the address the table
    // hands back.
    EXPECT_EQ(table->dataSource().get(), static_cast<ui::TableViewDataSource*>(screen.get()));

    auto navigation = fnd::make<ui::NavigationController>(screen);
    auto window = showWindow(navigation);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    table->selectRowAtIndexPath(ui::IndexPath{0, 1}, false, ui::TableViewScrollPosition::None);

    navigation->pushViewController(fnd::make<ui::ViewController>(), false);
    navigation->popViewController(false);
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "coming back clears the selection";

    // With clearing off, the same push and pop must leave the selection alone. Row 2 is used
    // instead of row 1, so a selection left from the first half cannot pass.
    screen->setClearsSelectionOnViewWillAppear(false);
    table->selectRowAtIndexPath(ui::IndexPath{0, 2}, false, ui::TableViewScrollPosition::None);
    navigation->pushViewController(fnd::make<ui::ViewController>(), false);
    navigation->popViewController(false);
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 2}));
}

} // namespace table_view_controller_test
