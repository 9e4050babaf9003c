/*
 * Checks a table whose header, parked above the first row, starts a refresh when pulled far
 * enough. Gestures come from the driver or as raw touches on the window, and the tests then read
 * the table's offset and inset and the header's text, arrow and spinner. The table under test only
 * counts its refreshes, so a loading lasts until the test calls stopLoading(). After that the
 * clock has to be advanced by the slide time before the header is back in its resting state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/kit/PullRefreshTableViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace pull_refresh_test {

using gfx::Point;

// Five rows; counts the refreshes it is asked for.
class Spots : public kit::PullRefreshTableViewController {
public:
    using kit::PullRefreshTableViewController::PullRefreshTableViewController;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 5; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& path) override {
        auto cell = fnd::make<ui::TableViewCell>();
        cell->textLabel()->setText("Spot " + std::to_string(path.row));
        return cell;
    }
    // Only counts and never ends the loading, which leaves the moment of stopLoading() to the
    // test.
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// Shows the table inside a navigation controller and keeps a direct pointer to it for the scroll
// checks.
class PullRefreshTableViewControllerTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen = fnd::make<Spots>();
        window = showWindow(fnd::make<ui::NavigationController>(screen));
        table = screen->tableView();
    }
    std::string headerText() const { return screen->refreshLabel()->text(); }
    // Any transform other than the identity counts as turned; the angle itself is not checked.
    bool arrowTurned() const {
        return screen->refreshArrow()->transform() != gfx::AffineTransform::identity();
    }

    std::shared_ptr<Spots> screen;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
};

TEST_F(PullRefreshTableViewControllerTest, TheHeaderWaitsAboveTheFirstRowWithThePullText) {
    const auto& header = screen->refreshHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->superview(), table);
    // A negative y inside the table puts the header directly above the content, so it scrolls with
    // the rows and stays out of sight at offset 0.
    EXPECT_EQ(header->frame(), gfx::Rect(0, -52, table->bounds().width(), 52));
    EXPECT_EQ(headerText(), "Pull down to refresh...");
    EXPECT_FALSE(screen->refreshArrow()->isHidden());
    EXPECT_FALSE(screen->refreshSpinner()->isAnimating());
    // There is no time to tell before a first loading has ended.
    EXPECT_TRUE(screen->lastUpdatedLabel()->isHidden());
}

// How far a pull goes decides whether the header only shows or refreshes.
TEST_F(PullRefreshTableViewControllerTest, OnlyAPullPastTheHeaderRefreshes) {
    // The pull is the vertical scroll, negative when the content is drawn down; the last two
    // fields are the table's resting state after the finger lifts.
    struct Case {
        const char* name;
        double pull;
        bool refreshes;
        double topInset;
        double settledOffset;
    };
    // The threshold is the header's height of 52 and is inclusive. A pull of 40 springs back to 0,
    // while one of 90 settles at -52, where a top inset of 52 keeps the header in view during the
    // loading.
    const std::vector<Case> cases{
        {"a short pull", -40, false, 0, 0},
        {"exactly the header's height", -52, true, 52, -52},
        {"well past the header", -90, true, 52, -52},
    };
    ui::Driver driver(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same screen serves all the cases, so the count starts again for each.
        screen->refreshes = 0;
        driver.scroll(table, {0, c.pull});
        EXPECT_EQ(screen->refreshes, c.refreshes ? 1 : 0);
        EXPECT_EQ(screen->isLoading(), c.refreshes);
        EXPECT_EQ(table->contentInset().top, c.topInset);
        EXPECT_EQ(table->contentOffset(), Point(0, c.settledOffset));
        if (c.refreshes) {
            EXPECT_EQ(headerText(), "Loading...");
            EXPECT_TRUE(screen->refreshArrow()->isHidden());
            EXPECT_TRUE(screen->refreshSpinner()->isAnimating());
            // Without this the next case would begin while still loading, and its pull would not
            // refresh.
            screen->stopLoading();
            advance(kit::PullRefreshTableViewController::kSlideAnimationDuration);
        }
        EXPECT_EQ(headerText(), "Pull down to refresh...");
        EXPECT_EQ(table->contentOffset(), Point(0, 0));
        EXPECT_EQ(table->contentInset().top, 0);
    }
}

TEST_F(PullRefreshTableViewControllerTest, ThePullTurnsToReleaseOnceFarEnoughAndBack) {
    // A finger held down: the content follows at half pace past the top.
    window->touchDown({160, 200});
    // The finger has moved 60 points, so the content moves 30, short of the 52 that are needed.
    window->touchMoved({160, 260});
    EXPECT_EQ(table->contentOffset(), Point(0, -30));
    EXPECT_EQ(headerText(), "Pull down to refresh...");
    EXPECT_FALSE(arrowTurned());
    // Now 130 points from the start, which gives an offset of -65 and passes the threshold.
    // Nothing refreshes yet, as the finger is still down.
    window->touchMoved({160, 330});
    EXPECT_EQ(table->contentOffset(), Point(0, -65));
    EXPECT_EQ(headerText(), "Release to refresh...");
    EXPECT_TRUE(arrowTurned());
    // Back to 80 points, an offset of 40 and under 52 again, so letting go here must not refresh.
    window->touchMoved({160, 280});
    EXPECT_EQ(headerText(), "Pull down to refresh...") << "pushed back above the threshold";
    EXPECT_FALSE(arrowTurned());
    window->touchUp({160, 280});
    EXPECT_EQ(screen->refreshes, 0);
}

TEST_F(PullRefreshTableViewControllerTest, EndingTheLoadingPutsTheHeaderBackAndTellsTheTime) {
    ui::Driver driver(window);
    driver.scroll(table, {0, -80});
    ASSERT_TRUE(screen->isLoading());
    EXPECT_FALSE(screen->lastUpdated());

    // While loading, another pull neither refreshes again nor moves the header away.
    driver.scroll(table, {0, -80});
    // Still the one from the first pull, and the inset is not added a second time either.
    EXPECT_EQ(screen->refreshes, 1);
    EXPECT_EQ(table->contentInset().top, 52);

    // Taken before the stop, to be compared with the stored time after the slide.
    const double stoppedAt = fnd::Clock::now();
    screen->stopLoading();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(table->contentOffset(), Point(0, 0)) << "the header slides back at once";
    EXPECT_TRUE(screen->refreshSpinner()->isAnimating()) << "until the slide has ended";
    advance(kit::PullRefreshTableViewController::kSlideAnimationDuration);
    EXPECT_FALSE(screen->refreshSpinner()->isAnimating());
    EXPECT_FALSE(screen->refreshArrow()->isHidden());
    ASSERT_TRUE(screen->lastUpdated());
    // The time is that of the stop and not of the slide's end, although the clock has moved on in
    // between.
    EXPECT_EQ(*screen->lastUpdated(), stoppedAt);
    EXPECT_FALSE(screen->lastUpdatedLabel()->isHidden());
    // A search backwards from position 0 can match only at the start, so this tests the prefix and
    // leaves the formatted time open.
    EXPECT_EQ(screen->lastUpdatedLabel()->text().rfind("Last updated: ", 0), 0u);

    // The clock is past the first stop by the slide time, so a second stop that stored its time
    // would show here.
    screen->stopLoading();
    EXPECT_EQ(*screen->lastUpdated(), stoppedAt) << "stopping twice changes nothing";
}

TEST_F(PullRefreshTableViewControllerTest, LoadingKeepsTheOtherInsets) {
    // Only the bottom inset is set. Loading must add 52 at the top and later take it away, rather
    // than replace the insets as a whole.
    table->setContentInset({0, 0, 100, 0});
    ui::Driver(window).scroll(table, {0, -60});
    EXPECT_EQ(table->contentInset(), (gfx::EdgeInsets{52, 0, 100, 0}));
    screen->stopLoading();
    // Checked without advancing the clock: the insets are back as soon as the loading stops.
    EXPECT_EQ(table->contentInset(), (gfx::EdgeInsets{0, 0, 100, 0}));
}

} // namespace pull_refresh_test
