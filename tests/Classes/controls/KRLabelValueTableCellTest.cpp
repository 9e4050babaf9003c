/*
 * Exercises a form row that opens a list of options, from the look of that list to the moment a
 * choice reaches the form. A small form builds the row and its options when its view loads, then
 * records what the row reports. The tap test drives the whole path: tapping the row pushes the
 * list, tapping an option moves the mark, and going back hands the marked option to the form's
 * callback and to the row's value text. Simulated time must be advanced after each push or pop so
 * that the transition can end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRLabelTableCell.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRRowStyle.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace kr_label_value_test {

// A settings-like form with one row that chooses a unit from its option list.
class UnitsForm : public SXTableViewController {
public:
    using SXTableViewController::SXTableViewController;
    // The row exists only once this has run, so a test must show the form before it touches units.
    void loadView() override {
        SXTableViewController::loadView();
        tableView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
        // The third argument gives the row its option list. Without it subCellListViewController()
        // is null and the two calls below would have nothing to fill.
        units = KRLabelValueTableCell::initWithDisclosureIndicator(true, false, true);
        units->label()->setText("Wind units");
        units->subCellListViewController()->addStrings<KRLabelTableCell>({"Knots", "m/s", "km/h"});
        // Marks "Knots", at index 0, as the starting choice, so a later tap has an earlier mark to
        // clear.
        units->subCellListViewController()->markSubCellExclusivelyWithID(0);
        addSectionWithRows({units});
    }
    // Reads the choice from the row's list when called, and keeps each report in order so that a
    // test can count the calls as well as check the text. A list with no mark is recorded as
    // "(none)".
    void unitChanged(SXContainerTableCell& row) {
        const auto choice = row.subCellListViewController()->copyMarkedSubCell();
        chosen.push_back(choice ? choice->label()->text() : "(none)");
    }
    std::shared_ptr<KRLabelValueTableCell> units;
    std::vector<std::string> chosen;
};

class KRLabelValueTableCellTest : public velmora::test::SXScreenTest {};

TEST_F(KRLabelValueTableCellTest, TheOptionListIsDarkAndTiledAndLeavesRoomBelow) {
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        fnd::InterfaceOrientation orientation;
        gfx::Rect tableFrame;
    };
    // Both tables are 112 points shorter than the screen: 568 - 112 = 456 on the phone and 768 -
    // 112 = 656 on the tablet, whose landscape turn makes 1024 the width.
    const std::vector<Case> cases{
        {"phone", fnd::DeviceIdiom::Phone, fnd::InterfaceOrientation::Portrait, {0, 0, 320, 568 - 112}},
        {"tablet in landscape",
         fnd::DeviceIdiom::Tablet,
         fnd::InterfaceOrientation::LandscapeLeft,
         {0, 0, 1024, 768 - 112}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Idiom and orientation have to be set before the row is made, because the expected table
        // frame depends on both.
        fnd::Device::setIdiom(c.idiom);
        fnd::Device::setStatusBarOrientation(c.orientation);
        const auto row = KRLabelValueTableCell::initWithDisclosureIndicator(false, false, true);
        const auto& list = row->subCellListViewController();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->view()->backgroundColor(), KRRowStyle::backgroundTile());
        EXPECT_EQ(list->sectionHeaderColor(), gfx::Color::withWhite(1, 0.7));
        const auto& table = list->tableView();
        EXPECT_EQ(table->frame(), c.tableFrame);
        EXPECT_EQ(table->contentInset(), (gfx::EdgeInsets{15, 0, 0, 0}));
        // A clear table with no background view lets the tile on the list's own view show through.
        EXPECT_EQ(table->backgroundColor(), gfx::Color::clearColor());
        EXPECT_FALSE(table->backgroundView());
        EXPECT_EQ(table->indicatorStyle(), ui::ScrollViewIndicatorStyle::Black);
        EXPECT_EQ(table->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
        EXPECT_EQ(table->separatorColor(), gfx::Color::withWhite(41 / 255.0));
        EXPECT_TRUE(row->didSelectRow());
    }
    // With the third argument false there is no list, even though the other two are true.
    EXPECT_FALSE(
        KRLabelValueTableCell::initWithDisclosureIndicator(true, true, false)->subCellListViewController());
}

TEST_F(KRLabelValueTableCellTest, ATapOpensTheListAndClosingItCommitsTheCheckmarkedChoice) {
    auto form = fnd::make<UnitsForm>();
    auto navigation = showInNavigation(form);
    // Connected after the form is shown, since units is null until loadView has run.
    form->units->setSubCellSelectionChanged(form, &UnitsForm::unitChanged);
    ui::Driver driver;
    ASSERT_TRUE(driver.tapRow(form->tableView(), {0, 0}));
    advance(ui::NavigationController::kTransitionDuration);
    const auto list = form->units->subCellListViewController();
    ASSERT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(list->navigationItem()->title(), "Wind units");

    // The checkmark shows on the marked option only, and moves with a tap.
    auto option = [&](long row) {
        // Looks the row up again on each call, so the checks after the tap read the list's current
        // state.
        return std::dynamic_pointer_cast<KRLabelTableCell>(list->rowAtIndexPath({0, row}));
    };
    EXPECT_FALSE(option(0)->selectionCheckmark()->isHidden());
    EXPECT_TRUE(option(2)->selectionCheckmark()->isHidden());
    ASSERT_TRUE(driver.tapRow(list->tableView(), {0, 2}));
    EXPECT_TRUE(option(0)->selectionCheckmark()->isHidden());
    EXPECT_FALSE(option(2)->selectionCheckmark()->isHidden());
    EXPECT_TRUE(driver.isVisible(*option(2)->selectionCheckmark()));

    ASSERT_TRUE(driver.tapBackButton());
    advance(ui::NavigationController::kTransitionDuration);
    // Comparing the whole vector proves a single report: neither the initial "Knots" nor the tap
    // itself adds an entry beside "km/h", the option at index 2.
    EXPECT_EQ(form->chosen, std::vector<std::string>{"km/h"});
    EXPECT_EQ(form->units->value()->text(), "km/h");
}

TEST_F(KRLabelValueTableCellTest, AnOptionRowShowsItsCheckmarkExactlyWhileMarked) {
    const auto option = KRLabelTableCell::init();
    EXPECT_EQ(option->reuseIdentifier(), "KRLabelTableCell");
    EXPECT_EQ(option->label()->font(), gfx::Font::boldSystemFont(13));
    // The repeated true checks that marking a marked row leaves it marked, which a toggle would
    // not.
    for (const bool marked : {true, false, true, true, false}) {
        option->setMarked(marked, true);
        EXPECT_EQ(option->isMarked(), marked);
        EXPECT_EQ(option->selectionCheckmark()->isHidden(), !marked);
    }
}

} // namespace kr_label_value_test
