/*
 * Pulls a scroll view past its edges through the driver and compares where the content stands when
 * the finger lifts with where it comes to rest. A recording delegate notes the vertical offset at
 * both moments, since the position at release is gone once the content has settled. A table of
 * cases varies content height and bounce settings, and a plain drag then checks how far the
 * content lags behind the finger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Driver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace scroll_view_bounce_test {

using gfx::Point;
using gfx::Rect;

// Where the content stood at each step of a drag.
class OffsetRecorder : public ui::ScrollViewDelegate {
public:
    void scrollViewDidEndDragging(ui::ScrollView& view, bool) override {
        atRelease.push_back(view.contentOffset().y);
    }
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override {
        settled.push_back(view.contentOffset().y);
    }
    std::vector<double> atRelease;
    std::vector<double> settled;
};

class ScrollViewBounceTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = showWindow();
        scroll = fnd::make<ui::ScrollView>(Rect(0, 20, 320, 400));
        // The fixture shares the recorder with the scroll view so that tests can clear and read
        // its lists.
        recorder = std::make_shared<OffsetRecorder>();
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<OffsetRecorder> recorder;
};

// A pull past an edge is seen where the finger lets go, then the content
// settles back inside; without room to bounce it never leaves the content.
TEST_F(ScrollViewBounceTest, APullPastAnEdgeIsSeenAtReleaseThenSettles) {
    struct Case {
        const char* name;
        double contentHeight;
        bool bounces;
        bool alwaysBounceVertical;
        // The offset asked of the driver, not the finger's travel. The view is 400 points high, so
        // content of 1000 can rest between 0 and 600, and a target of 700 is seen at release
        // before it settles at 600.
        double target;
        double atRelease;
        double settled;
    };
    const std::vector<Case> cases{
        {"tall content pulled down", 1000, true, false, -70, -70, 0},
        {"tall content pushed past its end", 1000, true, false, 700, 700, 600},
        {"short content that always bounces", 100, true, true, -60, -60, 0},
        {"short content without always-bounce", 100, true, false, -60, 0, 0},
        {"bouncing switched off", 1000, false, false, -70, 0, 0},
        {"no further than the view's height", 1000, true, false, -5000, -400, 0},
    };
    ui::Driver driver(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scroll view is reused, and an earlier case can leave it at another offset, such as
        // 600, so each case starts again from the top.
        scroll->setContentOffset({0, 0});
        scroll->setContentSize({320, c.contentHeight});
        scroll->setBounces(c.bounces);
        scroll->setAlwaysBounceVertical(c.alwaysBounceVertical);
        recorder->atRelease.clear();
        recorder->settled.clear();
        ASSERT_TRUE(driver.scroll(scroll, {0, c.target}));
        // Stops the test unless exactly one release was recorded, because the next line reads the
        // first entry.
        ASSERT_EQ(recorder->atRelease.size(), 1u);
        EXPECT_EQ(recorder->atRelease[0], c.atRelease);
        // One settled entry is expected in each case, even when the content never left its range.
        EXPECT_EQ(recorder->settled, std::vector<double>{c.settled});
        EXPECT_EQ(scroll->contentOffset(), Point(0, c.settled));
    }
}

TEST_F(ScrollViewBounceTest, AFingerPastTheTopMovesTheContentAtHalfItsPace) {
    scroll->setContentSize({320, 1000});
    ui::Driver driver(window);
    // The content starts at the top, so all 100 points of downward travel are past the edge and
    // count half, giving -50 at release.
    driver.drag({160, 100}, {160, 200}, 5);
    EXPECT_EQ(recorder->atRelease, std::vector<double>{-50});
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
}

} // namespace scroll_view_bounce_test
