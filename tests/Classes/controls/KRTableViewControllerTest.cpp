/*
 * Checks the base class for list screens: the views it builds for each device, when it asks for
 * data, and how it refreshes its table. A subclass overrides the data and update hooks to log
 * their names, so the tests can compare which ran and in what order. Whether an appearance reloads
 * depends on a stored result count, which a test must set before the list is shown. A running
 * activity holds updates back until it is stopped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRTableViewController.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRContainer.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace kr_table_view_controller_test {

// An item of a list; the base shows none of its fields.
class ListItem : public KRContainer {};

using velmora::test::EventLog;

// A list that records which hooks run.
class RecordingList : public KRTableViewController {
public:
    using KRTableViewController::KRTableViewController;
    // These three replace the base behaviour with a log entry, so nothing is fetched and a test
    // sees just the order of calls.
    void reloadSpotData() override { events.push_back("reload"); }
    void updateViewWithItems() override { events.push_back("items"); }
    void updateViewWithNoItems() override { events.push_back("no items"); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& path) override {
        // Makes a new cell on each call and puts the row number in its text, so a test can tell
        // which path was asked for.
        auto cell = fnd::make<ui::TableViewCell>();
        cell->textLabel()->setText("Item " + std::to_string(path.row));
        return cell;
    }
    EventLog events;
};

class KRTableViewControllerTest : public velmora::test::SXScreenTest {
protected:
    // Writes to the settings that the list consults, under the same key that the "no count stored"
    // case removes.
    static void setResultCount(std::int64_t count) { KRAPI::userDefaults()->setObject("resultCount", count); }
    // Gives separate, empty items; the tests depend on how many there are, not on their content.
    static std::vector<std::shared_ptr<KRContainer>> items(int count) {
        std::vector<std::shared_ptr<KRContainer>> list;
        for (int i = 0; i < count; ++i) {
            list.push_back(std::make_shared<ListItem>());
        }
        return list;
    }
};

TEST_F(KRTableViewControllerTest, ItsViewsAreBuiltForThePhoneOrTheTablet) {
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        gfx::Rect spinner;
        gfx::Rect label;
        gfx::Rect labelDuringActivity;
        gfx::Rect table;
    };
    // The spinner is centred across the screen to within half a point: 141 + 18.5 = 159.5 of 320,
    // and 366 + 18.5 = 384.5 of 768. The tables stop 60 points short of the screen, at 508 and
    // 964. During an activity the text moves down by 35; on the tablet it also moves from 20 to
    // 48, which leaves 768 - 48 - 672 = 48 on the right as well.
    const std::vector<Case> cases{
        {"phone",
         fnd::DeviceIdiom::Phone,
         {141, 121, 37, 37},
         {20, 0, 280, 287},
         {20, 35, 280, 287},
         {0, 0, 320, 568 - 60}},
        {"tablet",
         fnd::DeviceIdiom::Tablet,
         {366, 258, 37, 37},
         {20, 0, 672, 612},
         {48, 35, 672, 612},
         {0, 0, 768, 1024 - 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before init(), which lays the views out for the current device.
        fnd::Device::setIdiom(c.idiom);
        const auto list = KRTableViewController::init();
        EXPECT_EQ(list->activityIndicator()->frame(), c.spinner);
        EXPECT_EQ(list->activityIndicator()->style(), ui::ActivityIndicatorViewStyle::WhiteLarge);
        EXPECT_TRUE(list->activityIndicator()->isHidden());
        EXPECT_EQ(list->activityText()->frame(), c.label);
        EXPECT_EQ(list->activityText()->textColor(), gfx::Color::whiteColor());
        EXPECT_EQ(list->activityText()->numberOfLines(), 0);
        const auto& table = list->tableView();
        EXPECT_EQ(table->frame(), c.table);
        EXPECT_EQ(table->style(), ui::TableViewStyle::Plain);
        EXPECT_EQ(table->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
        EXPECT_EQ(table->separatorColor(), gfx::Color::withWhite(41 / 255.0));
        EXPECT_EQ(table->indicatorStyle(), ui::ScrollViewIndicatorStyle::Black);

        const auto root = list->view();
        EXPECT_EQ(root->backgroundColor(), KRRowStyle::backgroundTile());
        ASSERT_EQ(root->subviews().size(), 3u);
        EXPECT_EQ(root->subviews()[0], list->activityIndicator());
        EXPECT_EQ(root->subviews()[2], table);
        // The cast converts the list to its data source base, so that both sides of the comparison
        // are pointers to the same type.
        EXPECT_EQ(table->dataSource().get(), static_cast<ui::TableViewDataSource*>(list.get()));

        // Starting an activity swaps the table for the text, and stopping it swaps them back; the
        // two are not shown together.
        list->startActivityWithText("Searching…");
        EXPECT_TRUE(list->activityInProgress());
        EXPECT_EQ(list->activityText()->frame(), c.labelDuringActivity);
        EXPECT_FALSE(list->activityText()->isHidden());
        EXPECT_TRUE(table->isHidden());
        list->stopActivity();
        EXPECT_FALSE(list->activityInProgress());
        EXPECT_TRUE(list->activityText()->isHidden());
        EXPECT_FALSE(table->isHidden());
        EXPECT_TRUE(list->shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation::LandscapeLeft));
    }
}

TEST_F(KRTableViewControllerTest, EachAppearanceReloadsUnlessTheResultCountIsZero) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> resultCount;
        EventLog events;
    };
    // Each list holds the events of two appearances. A missing count behaves like zero and gives
    // only the update; a count other than zero puts a reload before it. The update reports no
    // items because this list is given none.
    const std::vector<Case> cases{
        {"no count stored", std::nullopt, {"no items", "no items"}},
        {"a count of zero", 0, {"no items", "no items"}},
        {"the start-up count", 9999, {"reload", "no items", "reload", "no items"}},
        {"a search's count", 3, {"reload", "no items", "reload", "no items"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.resultCount) {
            setResultCount(*c.resultCount);
        } else {
            // The key is removed outright, since a stored zero is a separate case.
            KRAPI::userDefaults()->removeObjectForKey("resultCount");
        }
        auto list = fnd::make<RecordingList>();
        auto navigation = showInNavigation(list);
        // Covering the list and uncovering it again makes it appear a second time. Without
        // animation both steps finish at once, so no time needs advancing.
        navigation->pushViewController(fnd::make<ui::ViewController>(), false);
        navigation->popViewController(false);
        EXPECT_EQ(list->events, c.events);
    }
}

TEST_F(KRTableViewControllerTest, UpdatingKeepsTheSelectionAndWaitsForAnActivity) {
    auto list = fnd::make<RecordingList>();
    showInNavigation(list);
    list->setTableItems(items(4));
    // Drops what the first appearance logged, so the later checks see only what updateView causes.
    list->events.clear();

    list->startActivityWithText("Loading");
    list->updateView();
    EXPECT_TRUE(list->events.empty()) << "nothing while the activity shows";
    // Four items are already set, so 0 rows shows that the table has not been asked to read them.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0) << "the table was not reloaded";
    list->stopActivity();

    list->updateView();
    // Exactly one entry: the update held back during the activity is not replayed as a second one
    // when it stops.
    EXPECT_EQ(list->events, EventLog{"items"});
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
    // Selects the third row, away from the default first one, so a selection that was reset could
    // not pass for one that was kept.
    list->tableView()->selectRowAtIndexPath(ui::IndexPath{0, 2}, false, ui::TableViewScrollPosition::None);
    list->updateView();
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 2}));
    EXPECT_EQ(list->tableViewCellForRowAtIndexPath(*list->tableView(), {0, 0})->textLabel()->text(),
              "Item 0");
    // The base class supplies no cell, so a subclass that shows items has to override this method.
    EXPECT_FALSE(KRTableViewController::init()->tableViewCellForRowAtIndexPath(*list->tableView(), {0, 0}));
}

} // namespace kr_table_view_controller_test
