/*
 * Checks the driver that tests use to look at and operate a window: its text dump, its searches,
 * taps, typing and screenshots. The tests put real views in a shown window, act through the
 * driver, and then compare what it returns with the state of the views or with counters in their
 * targets. What is hidden, clipped or covered whole must be neither found nor reached. The
 * settings screen serves the dump test, as its own table's data source.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Rect;

namespace driver_test {

// A small settings screen: a table with a checked row, a disclosure row and
// a switch row.
class SettingsScreen : public ui::ViewController, public ui::TableViewDataSource {
public:
    using ui::ViewController::ViewController;
    // The base class's loadView runs first, because the table takes its frame from view(). `table`
    // is empty until this has run.
    void loadView() override {
        ui::ViewController::loadView();
        setTitle("Settings");
        table = fnd::make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
        table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                   ui::AutoresizingMask::FlexibleHeight);
        // The cast yields the data source side of this same object and shares its ownership, which
        // needs the screen to be held by a shared pointer, as fnd::make gives.
        table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
        view()->addSubview(table);
    }
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 3; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& path) override {
        // Builds a new cell on each call, so `toggle` names the switch of the row built last. The
        // row number indexes the three labels directly and must stay below the count of 3 returned
        // above.
        auto cell = fnd::make<ui::TableViewCell>();
        static const char* labels[] = {"Knots", "Units", "Alerts"};
        cell->textLabel()->setText(labels[path.row]);
        if (path.row == 0) {
            cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
        } else if (path.row == 1) {
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        } else {
            toggle = fnd::make<ui::Switch>();
            toggle->setOn(true);
            cell->setAccessoryView(toggle);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        return cell;
    }
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Switch> toggle;
};

class DriverTest : public velmora::test::UiTest {};

TEST_F(DriverTest, DumpsTheVisibleScreen) {
    auto screen = fnd::make<SettingsScreen>();
    auto window = showWindow(fnd::make<ui::NavigationController>(screen));
    ui::Driver driver(window);
    // `table` and `toggle` are filled while the screen loads and its rows are built, so the window
    // has to be shown before they are read here.
    driver.tapRow(screen->table, {0, 1});
    driver.setSwitch(screen->toggle, false);
    // Frames are relative to the parent. An accessory ends 15 short of the row's right edge and 5
    // after the content view: the checkmark spans 291 to 305, so the content is 286 wide and its
    // label 286 - 30 = 256. The tap shows as the second row's extra background view and
    // highlighted label, the switch as "off".
    EXPECT_EQ(driver.dump(), R"(Window (0,0,320,568)
  ContainerView (0,20,320,548)
    View (0,44,320,504)
      TableView (0,0,320,504)
        TableViewCell (0,0,320,44) checkmark
          View (0,0,286,44)
            Label (15,0,256,44) "Knots"
          CellAccessoryView (291,16.5,14,11) checkmark
          View (15,43.5,305,0.5)
        TableViewCell (0,44,320,44) selected disclosure
          View (0,0,320,44)
          View (0,0,292,44)
            Label (15,0,262,44) "Units" highlighted
          CellAccessoryView (297,15.5,8,13) disclosure
          View (15,43.5,305,0.5)
        TableViewCell (0,88,320,44)
          View (0,0,249,44)
            Label (15,0,219,44) "Alerts"
          Switch (254,6.5,51,31) off
          View (15,43.5,305,0.5)
    NavigationBar (0,0,320,44) title="Settings"
      Label (5,0,310,44) "Settings"
)");
}

TEST_F(DriverTest, FindsOnlyWhatCanBeSeen) {
    auto window = showWindow();
    auto shown = fnd::make<ui::Label>(Rect(10, 30, 100, 20));
    shown->setText("Shown");
    auto hiddenParent = fnd::make<ui::View>(Rect(0, 60, 320, 40));
    hiddenParent->setHidden(true);
    auto insideHidden = fnd::make<ui::Label>(Rect(0, 0, 100, 20));
    insideHidden->setText("Inside hidden");
    hiddenParent->addSubview(insideHidden);
    auto offscreen = fnd::make<ui::Label>(Rect(400, 30, 100, 20));
    offscreen->setText("Off screen");
    auto clipper = fnd::make<ui::ScrollView>(Rect(0, 120, 320, 100));
    clipper->setContentSize({320, 1000});
    auto scrolledAway = fnd::make<ui::Label>(Rect(0, 500, 100, 20));
    scrolledAway->setText("Further down");
    scrolledAway->setTag(42);
    clipper->addSubview(scrolledAway);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{shown, hiddenParent, offscreen, clipper}) {
        window->addSubview(view);
    }

    ui::Driver driver(window);
    EXPECT_EQ(driver.findByText("Shown"), shown);
    EXPECT_EQ(driver.findByText("Inside hidden"), nullptr);
    EXPECT_EQ(driver.findByText("Off screen"), nullptr);
    EXPECT_EQ(driver.findByTag(42), nullptr);
    EXPECT_FALSE(driver.tap(scrolledAway));

    // The scroll view now shows 450 to 550 of its content, which takes in the label at 500. In the
    // window that label stands at 120 + 500 - 450 = 170.
    driver.scroll(clipper, {0, 450});
    EXPECT_EQ(driver.findByTag(42), scrolledAway);
    EXPECT_EQ(driver.visibleRect(*scrolledAway), Rect(0, 170, 100, 20));
    EXPECT_EQ(driver.findOfType<ui::ScrollView>(), clipper);
    // The index starts at 0 and counts what can be seen: "Shown" is 0 and the scrolled label 1,
    // with the hidden and the off-screen labels left out.
    EXPECT_EQ(driver.findByClassName("Label", 1), scrolledAway);
}

// Two markers half over each other, as on a crowded map: each tap reaches
// the marker it names, wherever the other lies, and one covered whole is
// not reached at all.
TEST_F(DriverTest, TapsWhatPartlyCoveredViewsLeaveShown) {
    struct Case {
        const char* what;
        Rect lower;
        Rect upper;
        bool lowerReached;
    };
    // The third case covers the lower button's centre too: x 125 lies under the upper one, which
    // ends at 126, so the tap has to land in the strip from 126 to 140.
    const Case cases[] = {
        {"upper half covered", Rect(100, 115, 30, 30), Rect(100, 100, 30, 30), true},
        {"lower half covered", Rect(100, 100, 30, 30), Rect(100, 115, 30, 30), true},
        {"left part covered", Rect(110, 100, 30, 30), Rect(96, 100, 30, 30), true},
        {"covered whole", Rect(105, 105, 20, 20), Rect(100, 100, 30, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = showWindow();
        int lowerTaps = 0;
        int upperTaps = 0;
        auto lower = fnd::make<ui::Button>(ui::ButtonType::Custom, c.lower);
        lower->addTarget([&](ui::Control&) { ++lowerTaps; }, ui::ControlEvent::TouchUpInside);
        auto upper = fnd::make<ui::Button>(ui::ButtonType::Custom, c.upper);
        upper->addTarget([&](ui::Control&) { ++upperTaps; }, ui::ControlEvent::TouchUpInside);
        auto container = fnd::make<ui::View>(Rect(0, 0, 320, 300));
        container->addSubview(lower);
        container->addSubview(upper);
        window->addSubview(container);

        ui::Driver driver(window);
        EXPECT_EQ(driver.tap(lower), c.lowerReached);
        EXPECT_EQ(lowerTaps, c.lowerReached ? 1 : 0);
        EXPECT_TRUE(driver.tap(upper));
        // With the lower button covered whole, the tap meant for it lands on the upper one
        // although tap returns false, so the upper one counts 1 + 1 = 2.
        EXPECT_EQ(upperTaps, c.lowerReached ? 1 : 2);
        // The targets hold references to this pass's counters, so the buttons leave the window
        // before the counters go out of scope.
        container->removeFromSuperview();
    }
}

TEST_F(DriverTest, TypingNeedsAFieldBeingEdited) {
    auto window = showWindow();
    auto field = fnd::make<ui::TextField>(Rect(10, 40, 200, 30));
    window->addSubview(field);
    ui::Driver driver(window);
    EXPECT_FALSE(driver.typeText("abc"));
    EXPECT_FALSE(driver.pressReturn());
    // The tap starts the editing that typeText needs; without it both calls above return false.
    driver.tap(field);
    EXPECT_TRUE(driver.typeText("Cabo"));
    EXPECT_EQ(field->text(), "Cabo");
    EXPECT_NE(driver.dump().find(R"(TextField (10,40,200,30) "Cabo" editing)"), std::string::npos);
}

TEST_F(DriverTest, ScreenshotsAreTheWindowAtTheDeviceScale) {
    auto window = showWindow();
    const auto image = ui::Driver(window).screenshot();
    ASSERT_TRUE(image);
    // With no scale given the picture has two pixels to a point: 320 by 568 becomes 640 by 1136.
    // An explicit scale of 1 gives one pixel to a point.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    EXPECT_EQ(ui::Driver(window).screenshot(1)->pixelWidth(), 320);
}

} // namespace driver_test
