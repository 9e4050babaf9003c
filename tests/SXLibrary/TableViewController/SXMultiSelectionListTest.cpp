/*
 * Tests the option list behind a settings row, partly by calling its methods and partly by tapping
 * through a form in a navigation stack. A tap on the form's row pushes the list; a tap on an
 * option changes the marks and, in a single-choice list, posts "settingsPage"; leaving the list
 * refreshes the row's value and then calls the row's delegate. UnitsScreen records those calls and
 * the fixture records the posts, so tests can compare both. Screen changes need advance(1) before
 * their outcome is checked. Reported mistakes are counted by the source file that logged them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/server/KRAPI.h"
#include "SXLibrary/TableViewController/SXLabelValueTableCell.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"

namespace sx_list_test {

using ui::TableViewCellStyle;

// One grey serves for every colour argument, because these tests look at marks, texts and calls
// and not at colours.
const gfx::Color kGrey = gfx::Color::withWhite(230 / 255.0);

// Returns the general row type, so that a test can hand addStrings a factory mixing options with
// rows that are not options.
std::shared_ptr<SXTableViewRow> optionRow() {
    return SXBaseTableCell::initWithStyle(TableViewCellStyle::Default, kGrey, kGrey);
}

// An option row with a plain initialiser, as the application's styled rows have.
class PlainOption : public SXBaseTableCell {
public:
    // Style, colours and reuse identifier are fixed here, which leaves init() without arguments;
    // addStrings<PlainOption> is given only the type and the strings.
    explicit PlainOption(fnd::Passkey key)
        : SXBaseTableCell(key, TableViewCellStyle::Default, kGrey, kGrey, "PlainOption") {}
    static std::shared_ptr<PlainOption> init() { return fnd::make<PlainOption>(); }
};

// The view is loaded before the options go in, so the table already exists when addStrings fills
// it. No option is marked yet.
std::shared_ptr<SXMultiSelectionListViewController> loadedList(const std::vector<std::string>& options) {
    auto list = SXMultiSelectionListViewController::init();
    list->view();
    list->addStrings(options, optionRow);
    return list;
}

// A settings form with one label/value row whose option list is the wind unit.
class UnitsScreen : public SXTableViewController {
public:
    using SXTableViewController::SXTableViewController;
    // The flag must be stored before the view loads, because loadView reads it when it sets up the
    // list.
    static std::shared_ptr<UnitsScreen> make(bool multiSelect = false) {
        auto screen = fnd::make<UnitsScreen>();
        screen->multiSelect_ = multiSelect;
        return screen;
    }

    // The base class runs first because tableView() is used right after it. unitRow and list are
    // created here and are null before that, so a test has to show the screen or call view()
    // before it touches either.
    void loadView() override {
        SXTableViewController::loadView();
        tableView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
        unitRow =
            SXLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kGrey, kGrey, kGrey, kGrey);
        unitRow->label()->setText("Wind unit");
        list = loadedList({"km/h", "kts", "m/s", "mph"});
        list->setMultiSelect(multiSelect_);
        // The form starts with "km/h" chosen. Tests that use this screen therefore begin with
        // option 0 marked, which matters most in multi-select mode, where later taps add to it.
        list->markSubCellExclusivelyWithID(0);
        unitRow->setSubCellListViewController(list);
        unitRow->setDidSelectRow(&SXTableViewController::showSubCellsListView);
        addSectionWithRows({unitRow});
    }

    // The value is read at the moment of the call. If the row were refreshed only afterwards,
    // commits would hold the previous text.
    void unitChanged(SXLabelValueTableCell& row) {
        commits.push_back(row.value()->text());
        const auto choice = row.subCellListViewController()->copyMarkedSubCell();
        // -1 records that no option was marked, which cannot be confused with an option's index,
        // as those start at 0.
        chosenIDs.push_back(choice ? choice->cellID() : -1);
    }

    std::shared_ptr<SXLabelValueTableCell> unitRow;
    std::shared_ptr<SXMultiSelectionListViewController> list;
    // Filled together by unitChanged, so entry n of commits and entry n of chosenIDs belong to the
    // same call.
    std::vector<std::string> commits;
    std::vector<std::int64_t> chosenIDs;

private:
    bool multiSelect_ = false;
};

class SXMultiSelectionListTest : public velmora::test::SXScreenTest {
protected:
    // The observer's lambda captures the fixture and the centre is shared, so the registration
    // must not outlive the test. TearDown removes it, using the same pointer as key, before the
    // base class cleans up.
    void SetUp() override {
        SXScreenTest::SetUp();
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "settingsPage", [this](const fnd::Notification& note) { posted.push_back(note.object); });
    }
    void TearDown() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        SXScreenTest::TearDown();
    }

    // The units screen in a navigation stack with its option list open.
    std::shared_ptr<UnitsScreen> openUnits(bool multiSelect = false) {
        auto screen = UnitsScreen::make(multiSelect);
        navigation = showInNavigation(screen);
        // Can only follow showInNavigation, since the row does not exist until the screen's view
        // has loaded.
        screen->unitRow->setSubCellSelectionChanged(screen, &UnitsScreen::unitChanged);
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. Callers
        // go on even if the tap or the push failed.
        EXPECT_TRUE(driver.tapRow(screen->tableView(), {0, 0}));
        advance(1);
        EXPECT_EQ(navigation->topViewController(), screen->list);
        return screen;
    }

    bool tapOption(UnitsScreen& screen, long row) {
        return driver.tapRow(screen.list->tableView(), {0, row});
    }

    // Gives one flag per row of the first section, in list order. The list must have a section and
    // hold nothing but option rows, because the result of the cast is used directly.
    std::vector<bool> marks(const SXMultiSelectionListViewController& list) const {
        std::vector<bool> marked;
        for (const auto& row : list.sections().front()->rows()) {
            marked.push_back(std::dynamic_pointer_cast<SXBaseTableCell>(row)->isMarked());
        }
        return marked;
    }

    ui::Driver driver;
    std::shared_ptr<ui::NavigationController> navigation;
    std::vector<fnd::Value> posted;
};

TEST_F(SXMultiSelectionListTest, OptionRowsReplaceTheListAndCarryTheirIndex) {
    auto list = loadedList({"a", "b"});
    // Clears what the first filling left behind, so the updates examined below come from the
    // second one.
    list->tableView()->clearUpdates();
    list->addStrings<PlainOption>({"km/h", "kts", "m/s"});
    // One section after two fillings shows that addStrings replaces the old options and does not
    // append to them.
    ASSERT_EQ(list->sections().size(), 1u);
    const auto& rows = list->sections().front()->rows();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto option = std::dynamic_pointer_cast<PlainOption>(rows[i]);
        ASSERT_TRUE(option);
        EXPECT_EQ(option->label()->text(), (std::vector<std::string>{"km/h", "kts", "m/s"}[i]));
        EXPECT_EQ(option->cellID(), static_cast<std::int64_t>(i));
        // The rows joined their section before it joined the list.
        EXPECT_EQ(option->parentViewController(), nullptr);
    }
    ASSERT_FALSE(list->tableView()->updates().empty());
    // Only the last update is fixed: whatever else the list does while it is filled, it must end
    // with a full reload.
    EXPECT_EQ(list->tableView()->updates().back().kind, ui::TableViewUpdate::Kind::ReloadData);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(list->tableViewHeightForHeaderInSection(*list->tableView(), 0), 0);
    EXPECT_EQ(reports_->count(), 0u);
}

TEST_F(SXMultiSelectionListTest, RowsThatAreNotOptionsAreReportedAndKeepTheirPlace) {
    auto list = SXMultiSelectionListViewController::init();
    list->view();
    int made = 0;
    list->addStrings({"one", "two", "three"}, [&]() -> std::shared_ptr<SXTableViewRow> {
        // made++ == 1 holds on the second call only, so "two" gets a plain table row and its
        // neighbours get real options.
        return made++ == 1 ? SXTableViewRow::initWithStyle(TableViewCellStyle::Default) : optionRow();
    });
    EXPECT_EQ(assertionsFrom("SXMultiSelectionListViewController.cpp"), 1u);
    const auto& rows = list->sections().front()->rows();
    ASSERT_EQ(rows.size(), 3u);
    // Marking index 1 meets the plain row and has no effect. The option after it still answers to
    // 2, so identifiers follow the position in the list and not the number of options made.
    list->markSubCell(true, 1);
    list->markSubCell(true, 2);
    const auto marked = list->copyMarkedSubCellsArray();
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked.front()->cellID(), 2);
    EXPECT_EQ(marked.front()->label()->text(), "three");
}

TEST_F(SXMultiSelectionListTest, MarksAndTheMarkedRows) {
    auto list = loadedList({"a", "b", "c", "d"});
    list->markSubCell(true, 3);
    list->markSubCell(true, 1);
    // The list has four rows, so 9 matches none of them. It changes no mark and is not reported
    // either: the count further down is 1, and that one comes from copyMarkedSubCell.
    list->markSubCell(true, 9);
    EXPECT_EQ(marks(*list), (std::vector<bool>{false, true, false, true}));
    const auto marked = list->copyMarkedSubCellsArray();
    ASSERT_EQ(marked.size(), 2u);
    // Option 3 was marked first, yet 1 comes first in the result, which is in list order.
    EXPECT_EQ(marked[0]->cellID(), 1);
    EXPECT_EQ(marked[1]->cellID(), 3);

    // Several marks in a single-choice list: reported, the first answers.
    EXPECT_EQ(list->copyMarkedSubCell()->cellID(), 1);
    EXPECT_EQ(assertionsFrom("SXMultiSelectionListViewController.cpp"), 1u);

    // Replaces the marks on 1 and 3 with a single one on 2, which makes the list's one choice
    // unambiguous again.
    list->markSubCellExclusivelyWithID(2);
    EXPECT_EQ(marks(*list), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(list->copyMarkedSubCell()->cellID(), 2);
    list->markSubCell(false, 2);
    EXPECT_EQ(list->copyMarkedSubCell(), nullptr);
    // The count runs over the whole test, so a total that is still 1 means that neither the single
    // mark nor the absence of any mark was reported. An empty choice is answered with null.
    EXPECT_EQ(assertionsFrom("SXMultiSelectionListViewController.cpp"), 1u);

    list->markSubCell(true, 0);
    list->markSubCell(true, 2);
    list->clearSubCellMarker();
    EXPECT_TRUE(list->copyMarkedSubCellsArray().empty());

    // Asking a multi-select list for its one choice is a mistake too.
    list->setMultiSelect(true);
    list->markSubCell(true, 0);
    EXPECT_EQ(list->copyMarkedSubCell()->cellID(), 0);
    EXPECT_EQ(assertionsFrom("SXMultiSelectionListViewController.cpp"), 2u);
}

TEST_F(SXMultiSelectionListTest, SingleChoiceTapsMarkOneAndPostTheChoice) {
    auto screen = openUnits();
    // The test sets neither title nor parent row: opening the list from the row must provide both,
    // the title being the text of the row's label.
    EXPECT_EQ(screen->list->navigationItem()->title(), "Wind unit");
    EXPECT_EQ(screen->list->parentCell(), screen->unitRow);

    ASSERT_TRUE(tapOption(*screen, 1));
    EXPECT_EQ(marks(*screen->list), (std::vector<bool>{false, true, false, false}));
    ASSERT_TRUE(tapOption(*screen, 1));
    EXPECT_EQ(marks(*screen->list), (std::vector<bool>{false, true, false, false}));
    ASSERT_TRUE(tapOption(*screen, 3));
    // Each tap posts the list's title and the index of the option. The second tap on option 1
    // keeps its mark and posts again, so an observer must expect the same choice twice in a row.
    EXPECT_EQ(posted, (std::vector<fnd::Value>{fnd::Value::array({"Wind unit", 1}),
                                               fnd::Value::array({"Wind unit", 1}),
                                               fnd::Value::array({"Wind unit", 3})}));
    // The list stays open until the user leaves it.
    EXPECT_EQ(navigation->topViewController(), screen->list);
    EXPECT_TRUE(screen->commits.empty());
}

TEST_F(SXMultiSelectionListTest, LeavingTheListCommitsOnceAfterTheRowRefreshed) {
    auto screen = openUnits();
    ASSERT_TRUE(tapOption(*screen, 2));
    ASSERT_TRUE(driver.tapBackButton());
    advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    // The text was read inside the callback, so "m/s" here proves that the row was refreshed
    // before its delegate was called.
    EXPECT_EQ(screen->commits, std::vector<std::string>{"m/s"});
    EXPECT_EQ(screen->chosenIDs, std::vector<std::int64_t>{2});
    EXPECT_EQ(screen->unitRow->value()->text(), "m/s");

    // Opening and closing without a tap commits again, once.
    ASSERT_TRUE(driver.tapRow(screen->tableView(), {0, 0}));
    advance(1);
    ASSERT_TRUE(driver.tapBackButton());
    advance(1);
    // The commit hangs on leaving the list and not on a changed choice, so a callback must cope
    // with an unchanged value.
    EXPECT_EQ(screen->commits, (std::vector<std::string>{"m/s", "m/s"}));

    // A screen pushed over the list makes it disappear too.
    ASSERT_TRUE(driver.tapRow(screen->tableView(), {0, 0}));
    advance(1);
    // Going forward from the list counts as leaving it, so the number of commits rises to 3
    // without the back button.
    navigation->pushViewController(fnd::make<ui::ViewController>(), true);
    advance(1);
    EXPECT_EQ(screen->commits.size(), 3u);
    EXPECT_EQ(reports_->count(), 0u);
}

TEST_F(SXMultiSelectionListTest, MultiSelectTapsToggleAndPostNothing) {
    auto screen = openUnits(true);
    ASSERT_TRUE(tapOption(*screen, 2));
    ASSERT_TRUE(tapOption(*screen, 3));
    ASSERT_TRUE(tapOption(*screen, 3));
    // Option 0 was marked when the form loaded, 2 was switched on, and 3 was switched on and off
    // again, which leaves 0 and 2.
    EXPECT_EQ(marks(*screen->list), (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(posted.empty());
    ASSERT_TRUE(driver.tapBackButton());
    advance(1);
    EXPECT_EQ(screen->unitRow->value()->text(), "km/h, m/s");
}

TEST_F(SXMultiSelectionListTest, OptionRowsKeepTheirWillSelectButNotTheirDidSelect) {
    auto screen = openUnits();
    std::vector<std::string> seen;
    const auto& option = screen->list->sections().front()->rows()[1];
    option->setWillSelectRow(
        [&](SXTableViewController& owner, SXTableViewRow&) { seen.push_back(owner.className() + " will"); });
    option->setDidSelectRow([&](SXTableViewController&, SXTableViewRow&) { seen.push_back("did"); });
    ASSERT_TRUE(tapOption(*screen, 1));
    // "did" is missing although its handler was set after the list was filled: the list deals with
    // the selection of its options itself.
    EXPECT_EQ(seen, std::vector<std::string>{"SXMultiSelectionListViewController will"});
}

TEST_F(SXMultiSelectionListTest, ShowingTheRowRefreshesItsValueFromTheList) {
    auto screen = UnitsScreen::make();
    showInNavigation(screen);
    EXPECT_EQ(screen->unitRow->value()->text(), "km/h");
    // The screen marks the stored choice itself, as forms do when they load.
    screen->list->markSubCellExclusivelyWithID(3);
    // Changing the mark alone does not promise a new text. The reload and the layout pass show the
    // row again, and that is when it fetches its value.
    screen->tableView()->reloadData();
    window_->layoutIfNeeded();
    EXPECT_EQ(screen->unitRow->value()->text(), "mph");
}

TEST_F(SXMultiSelectionListTest, AListWithoutTitlePostsAnEmptyList) {
    auto list = loadedList({"a", "b"});
    // Called directly on a list that no row has opened, so there is no title to post. The
    // notification still goes out, with an empty array in place of title and index.
    list->tableViewDidSelectRowAtIndexPath(*list->tableView(), {0, 1});
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front(), fnd::Value::array());
}

TEST_F(SXMultiSelectionListTest, CommitNeedsARowADelegateAndASelector) {
    // No parent row: nothing happens.
    auto orphanList = loadedList({"a"});
    orphanList->viewWillDisappear(false);

    auto screen = UnitsScreen::make();
    screen->view();
    const auto& row = *screen->unitRow;
    // Set by hand because the list is not opened by a tap in this test. The disappearance is
    // likewise called directly, once for each combination of delegate and selector.
    screen->list->setParentCell(screen->unitRow);
    screen->list->markSubCellExclusivelyWithID(1);

    // Neither delegate nor selector: the row refreshes, nobody is called.
    screen->list->viewWillDisappear(false);
    EXPECT_EQ(row.value()->text(), "kts");

    // A selector without a delegate, and a delegate that has gone.
    screen->unitRow->setSubCellSelectionChanged(
        [&](const std::shared_ptr<void>&, SXContainerTableCell&) { screen->commits.push_back("called"); });
    screen->list->viewWillDisappear(false);
    {
        // The object dies at the closing brace. The row must not keep its delegate alive: if it
        // did, the next commit would find it and record "called".
        auto gone = std::make_shared<int>(0);
        screen->unitRow->setSubCellSelectionChangedDelegate(gone);
    }
    screen->list->viewWillDisappear(false);
    EXPECT_TRUE(screen->commits.empty());

    // Both: called with the row.
    screen->unitRow->setSubCellSelectionChanged(screen, &UnitsScreen::unitChanged);
    // The call above supplied object and method together, so the delegate and the selector belong
    // to each other and the commit goes through.
    screen->list->viewWillDisappear(false);
    EXPECT_EQ(screen->commits, std::vector<std::string>{"kts"});
    // A delegate replaced after the selector was bound is not called with it.
    auto stranger = std::make_shared<std::string>("someone else");
    screen->unitRow->setSubCellSelectionChangedDelegate(stranger);
    screen->list->viewWillDisappear(false);
    // The method was bound for a UnitsScreen, and the delegate is now a string. The mismatch must
    // be reported instead of called; a total of 1 also shows that the incomplete combinations
    // above passed without a report.
    EXPECT_EQ(screen->commits.size(), 1u);
    EXPECT_EQ(assertionsFrom("SXContainerTableCell.cpp"), 1u);
}

// The heights are the screen's less 100: 568 - 100 = 468 and 320 - 100 = 220 on the phone, 1024 -
// 100 = 924 and 768 - 100 = 668 on the tablet. Only the tablet in landscape can lose width, 1024 -
// 160 = 864, and there the "hasAds" setting decides.
TEST_F(SXMultiSelectionListTest, TableFrameOnPhoneAndTablet) {
    struct Case {
        const char* what;
        fnd::DeviceIdiom idiom;
        fnd::InterfaceOrientation orientation;
        // No value means that the key is absent, which counts as having ads. The string "true"
        // keeps the column free as well, while the string "false" and a boolean true both give the
        // full width.
        std::optional<fnd::Value> hasAds;
        gfx::Rect frame;
    };
    using O = fnd::InterfaceOrientation;
    const auto phone = fnd::DeviceIdiom::Phone, tablet = fnd::DeviceIdiom::Tablet;
    const std::vector<Case> cases = {
        {"phone", phone, O::Portrait, std::nullopt, {0, 0, 320, 468}},
        {"phone in landscape", phone, O::LandscapeLeft, std::nullopt, {0, 0, 568, 220}},
        {"tablet in portrait", tablet, O::Portrait, std::nullopt, {0, 0, 768, 924}},
        {"tablet in landscape, ads unset", tablet, O::LandscapeRight, std::nullopt, {0, 0, 864, 668}},
        {"tablet in landscape with ads", tablet, O::LandscapeLeft, fnd::Value("true"), {0, 0, 864, 668}},
        {"tablet in landscape without ads", tablet, O::LandscapeLeft, fnd::Value("false"), {0, 0, 1024, 668}},
        {"tablet in landscape, ads as a flag", tablet, O::LandscapeLeft, fnd::Value(true), {0, 0, 1024, 668}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Idiom, orientation and setting must be in place before viewWillAppear, which is when the
        // frame is compared. The setting is removed for cases without one, so that no value
        // carries over from the case before.
        fnd::Device::setIdiom(c.idiom);
        fnd::Device::setStatusBarOrientation(c.orientation);
        if (c.hasAds) {
            KRAPI::userDefaults()->setObject("hasAds", *c.hasAds);
        } else {
            KRAPI::userDefaults()->removeObjectForKey("hasAds");
        }
        auto list = loadedList({"a"});
        list->viewWillAppear(false);
        EXPECT_EQ(list->tableView()->frame(), c.frame);
    }
}

// Turned sideways the list leaves the advertising column free, as it does
// when it is shown so; turned upright it takes the whole width again.
TEST_F(SXMultiSelectionListTest, ATurnLeavesTheColumnFreeSidewaysOnly) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    auto list = loadedList({"a"});
    list->viewWillAppear(false);
    EXPECT_EQ(list->tableView()->frame().width(), 768);
    // Started after the first appearance, so the captured lines belong to the turn alone.
    velmora::test::LogCapture logCapture;
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    // The argument is the orientation the device came from. The new one is read from Device, so it
    // has to be set before this call.
    list->didRotateFromInterfaceOrientation(fnd::InterfaceOrientation::Portrait);
    const auto lines = logCapture.lines();
    EXPECT_EQ(list->tableView()->frame(), gfx::Rect(0, 0, 864, 668));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ui rotated - multiselect"), lines.end());
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    list->didRotateFromInterfaceOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    // The way back is tested on the same list, so a width that was only ever reduced would fail
    // here.
    EXPECT_EQ(list->tableView()->frame(), gfx::Rect(0, 0, 768, 924));
}

} // namespace sx_list_test
