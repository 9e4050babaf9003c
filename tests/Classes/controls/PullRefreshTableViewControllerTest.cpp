/*
 * Checks a pull-to-refresh list in two respects: the banner it requests with the space kept free
 * for it, and the placement of its refresh header. SpotList supplies twenty rows to the controller
 * under test, and BannerCounter takes the place of the application services to count requests. The
 * fixture installs the counter before a list is shown, because the request is made as the list
 * appears.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/PullRefreshTableViewController.h"
#include "Classes/server/KRApplicationServices.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace app_pull_refresh_test {

// Counts the banner requests the lists make.
class BannerCounter : public KRApplicationServices {
public:
    void dfpGetAdBanner() override { ++requests; }
    int requests = 0;
};

// A list of twenty spots.
class SpotList : public PullRefreshTableViewController {
public:
    using PullRefreshTableViewController::PullRefreshTableViewController;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 20; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& path) override {
        auto cell = fnd::make<ui::TableViewCell>();
        cell->textLabel()->setText("Spot " + std::to_string(path.row));
        return cell;
    }
};

class AppPullRefreshTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        banner = std::make_shared<BannerCounter>();
        KRApplicationServices::setCurrent(banner);
    }
    // The shared services are cleared before the base class tears down, so the counter does not
    // stay installed for the next test.
    void TearDown() override {
        KRApplicationServices::setCurrent(nullptr);
        UiTest::TearDown();
    }
    std::shared_ptr<BannerCounter> banner;
};

TEST_F(AppPullRefreshTest, EachAppearanceAsksForTheBannerAndLeavesRoomForItBelowTheLastRow) {
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        double room;
    };
    for (const Case& c : std::vector<Case>{{"phone", fnd::DeviceIdiom::Phone, 100},
                                           {"tablet", fnd::DeviceIdiom::Tablet, 160}}) {
        SCOPED_TRACE(c.name);
        fnd::Device::setIdiom(c.idiom);
        // Both cases share one counter, so it starts from zero for each device.
        banner->requests = 0;
        auto list = fnd::make<SpotList>();
        auto navigation = fnd::make<ui::NavigationController>(list);
        auto window = showWindow(navigation);
        EXPECT_EQ(banner->requests, 1);
        const auto table = list->tableView();
        EXPECT_EQ(table->contentInset(), (gfx::EdgeInsets{0, 0, c.room, 0}));

        // The last row can be scrolled out from under the banner.
        ui::Driver(window).scroll(table, {0, 100000});
        // The scroll above asks for far more than twenty rows can fill, so the table stops at its
        // furthest offset. There the visible bottom edge lies below the content by exactly the
        // inset: 100 points on a phone, 160 on a tablet.
        const double contentBottom = table->contentSize().height;
        EXPECT_EQ(table->contentOffset().y + table->bounds().height(), contentBottom + c.room);

        // Covering the list and uncovering it makes it appear a second time, which has to bring
        // the second request.
        navigation->pushViewController(fnd::make<ui::ViewController>(), false);
        navigation->popViewController(false);
        EXPECT_EQ(banner->requests, 2);
        // The window goes and the application is reset, so the tablet case starts without the
        // phone's screen.
        window.reset();
        ui::Application::shared().resetForTests();
    }
}

TEST_F(AppPullRefreshTest, TheRefreshHeaderIsLaidOutAcrossTheTableNextToThePullText) {
    struct Case {
        const char* name;
        fnd::InterfaceOrientation orientation;
        // The table's width, when narrower than the screen.
        std::optional<double> tableWidth;
        double width;
    };
    // One list serves all the cases, so each also shows that the header follows a change of width
    // and not just the first layout.
    auto list = fnd::make<SpotList>();
    auto window = showWindow(fnd::make<ui::NavigationController>(list));
    for (const Case& c :
         std::vector<Case>{{"portrait", fnd::InterfaceOrientation::Portrait, {}, 320},
                           {"landscape", fnd::InterfaceOrientation::LandscapeLeft, {}, 568},
                           {"beside a column", fnd::InterfaceOrientation::LandscapeLeft, 408, 408}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ui::Application::shared().rotateTo(c.orientation));
        window->layoutIfNeeded();
        // Narrowing the table alone leaves the screen at 568 points, which shows that the header
        // takes its width from the table.
        if (c.tableWidth) {
            const gfx::Rect frame = list->tableView()->frame();
            list->tableView()->setFrame({frame.origin, {*c.tableWidth, frame.height()}});
        }
        // A top inset of 52, the header's height, is set on purpose: adjustControlPlacement has to
        // replace it with the resting inset, which the last expectation of the loop checks.
        list->tableView()->setContentInset({52, 0, 0, 0});
        list->adjustControlPlacement();
        gfx::TextStyle style;
        style.font = list->refreshLabel()->font();
        // The width is measured with the label's own font, because the arrow and the spinner are
        // placed from the edge of the centred text.
        const double text = gfx::TextLayout::measure(list->textPull(), style).width;
        // With a y of -52 and a height of 52 the header ends just where the content begins, so it
        // is out of sight until the table is pulled down.
        EXPECT_EQ(list->refreshHeaderView()->frame(), gfx::Rect(0, -52, c.width, 52));
        EXPECT_EQ(list->refreshLabel()->frame(), gfx::Rect(0, 0, c.width, 52));
        // Arrow and spinner both end 5 points left of the text and share the header's middle line
        // at 26. If the text were 100 wide in a table of 320, it would start at 110, the arrow
        // would cover 75 to 105 and the spinner 85 to 105.
        EXPECT_EQ(list->refreshArrow()->frame(), gfx::Rect(c.width / 2 - text / 2 - 35, 11, 30, 30));
        EXPECT_EQ(list->refreshSpinner()->frame(), gfx::Rect(c.width / 2 - text / 2 - 25, 16, 20, 20));
        EXPECT_EQ(list->tableView()->contentInset(), (gfx::EdgeInsets{0, 0, 100, 0}));
    }
}

} // namespace app_pull_refresh_test
