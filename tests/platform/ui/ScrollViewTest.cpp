#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/Driver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace scroll_view_test {

class ScrollViewTest : public velmora::test::UiTest {};

// Counts the delegate's did-scroll calls.
struct DidScrollCounter : ui::ScrollViewDelegate {
    explicit DidScrollCounter(int& count) : count(count) {}
    void scrollViewDidScroll(ui::ScrollView&) override { ++count; }
    int& count;
};

// A screen that gives its list a top inset after building it means room
// above the first row: content at rest at its start stays at its start.
TEST_F(ScrollViewTest, ContentAtItsStartKeepsToItWhenTheInsetChanges) {
    auto list = fnd::make<ui::ScrollView>(gfx::Rect{0, 0, 320, 400});
    list->setContentSize({320, 1000});
    list->setContentInset({15, 0, 100, 0});
    EXPECT_EQ(list->contentOffset(), gfx::Point(0, -15));
    list->setContentInset({0, 0, 100, 0});
    EXPECT_EQ(list->contentOffset(), gfx::Point(0, 0));

    // Content scrolled elsewhere stays where the user left it.
    list->setContentOffset({0, 200});
    list->setContentInset({15, 0, 100, 0});
    EXPECT_EQ(list->contentOffset(), gfx::Point(0, 200));
}

// A pager as wide as the screen, phone or tablet held either way: a swipe of
// a few hundred points turns the page its way, one page only, as a flick
// does; a short nudge, or a swipe past either end, leaves the page shown.
TEST_F(ScrollViewTest, ASwipeTurnsOnePageItsWayAndANudgeDoesNot) {
    struct Case {
        const char* name;
        double pageWidth;
        int startPage;
        double fingerMoves; // to the right is positive
        int endPage;
    };
    const Case cases[] = {
        {"phone, 300 to the left", 320, 0, -300, 1},
        {"tablet, 300 to the left", 768, 0, -300, 1},
        {"turned tablet, 300 to the left", 1024, 0, -300, 1},
        {"turned tablet, 300 to the right", 1024, 2, 300, 1},
        {"tablet, a nudge of 40", 768, 1, -40, 1},
        {"phone, most of a page", 320, 0, -250, 1},
        {"phone, a nudge of 40", 320, 1, 40, 1},
        {"tablet, past the last page", 768, 2, -300, 2},
        {"tablet, before the first page", 768, 0, 300, 0},
    };
    const auto window = showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pager = fnd::make<ui::ScrollView>(gfx::Rect{0, 100, c.pageWidth, 44});
        pager->setPagingEnabled(true);
        pager->setContentSize({3 * c.pageWidth, 44});
        pager->setContentOffset({c.startPage * c.pageWidth, 0});
        window->addSubview(pager);
        const double fromX = c.fingerMoves < 0 ? 310 : 10;
        ui::Driver(window).drag({fromX, 120}, {fromX + c.fingerMoves, 120}, 10);
        EXPECT_EQ(pager->contentOffset(), gfx::Point(c.endPage * c.pageWidth, 0));
        pager->removeFromSuperview();
    }
}

// A list that drops its later pages while scrolled into them must not be
// left showing nothing past its new end; content that shrinks elsewhere, or
// grows, leaves the view where it is.
TEST_F(ScrollViewTest, ShrinkingContentBringsAnOffsetPastItsEndBackToTheEnd) {
    struct Case {
        const char* name;
        gfx::Point offset;
        gfx::Size content;
        gfx::Point kept;
    };
    // The view is 320 by 400 with a bottom inset of 50, over content 320 by 3000.
    const std::vector<Case> cases{
        {"the later pages go", {0, 2500}, {320, 1000}, {0, 650}},
        {"less than a view's height is left", {0, 2500}, {320, 200}, {0, 0}},
        {"the end is still below", {0, 300}, {320, 1000}, {0, 300}},
        {"pulled down to refresh", {0, -52}, {320, 1000}, {0, -52}},
        {"the content grows", {0, 2500}, {320, 5000}, {0, 2500}},
        {"narrower content", {500, 0}, {600, 3000}, {280, 0}},
    };
    int scrolls = 0;
    const auto counter = std::make_shared<DidScrollCounter>(scrolls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = fnd::make<ui::ScrollView>(gfx::Rect{0, 0, 320, 400});
        list->setContentInset({0, 0, 50, 0});
        list->setContentSize({c.content.width > 320 ? 1200.0 : 320.0, 3000});
        list->setContentOffset(c.offset);
        list->setDelegate(counter);
        scrolls = 0;
        list->setContentSize(c.content);
        EXPECT_EQ(list->contentOffset(), c.kept);
        EXPECT_EQ(scrolls, c.kept == c.offset ? 0 : 1) << "the delegate hears the move";
    }
}

// A list scrolled to its end on a phone held sideways and then turned
// upright must show its last rows down to its end, not empty space past it;
// a view that grows while it shows the middle of its content, or a pulled
// header above it, stays where it is.
TEST_F(ScrollViewTest, AViewThatChangesSizeKeepsItsOffsetWithinItsContent) {
    struct Case {
        const char* name;
        gfx::Rect before;
        gfx::Size content;
        gfx::Point offset;
        gfx::Rect after;
        gfx::Point kept;
    };
    // Sideways a list is 568 by 276 under its bar; upright, 320 by 504.
    const gfx::Rect sideways{0, 44, 568, 276};
    const gfx::Rect upright{0, 64, 320, 504};
    const std::vector<Case> cases{
        {"at its end, turned upright", sideways, {568, 880}, {0, 604}, upright, {0, 376}},
        {"at the end of rows that fit upright", sideways, {568, 400}, {0, 124}, upright, {0, 0}},
        {"in the middle", sideways, {568, 880}, {0, 100}, upright, {0, 100}},
        {"pulled down to refresh", sideways, {568, 880}, {0, -52}, upright, {0, -52}},
        {"at its end, turned sideways", upright, {320, 880}, {0, 376}, sideways, {0, 376}},
        {"a graph at its right end, widened",
         {0, 100, 320, 200},
         {1000, 200},
         {680, 0},
         {0, 100, 568, 200},
         {432, 0}},
    };
    int scrolls = 0;
    const auto counter = std::make_shared<DidScrollCounter>(scrolls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = fnd::make<ui::ScrollView>(c.before);
        list->setContentSize(c.content);
        list->setContentOffset(c.offset);
        list->setDelegate(counter);
        scrolls = 0;
        list->setFrame(c.after);
        EXPECT_EQ(list->contentOffset(), c.kept);
        EXPECT_EQ(list->frame(), c.after) << "the view keeps its place";
        EXPECT_EQ(scrolls, c.kept == c.offset ? 0 : 1) << "the delegate hears the move";
    }
}

// While a finger drags the content, what shrinks under it waits for the
// drag to end: then the content settles within its new end.
TEST_F(ScrollViewTest, ContentThatShrinksDuringADragSettlesWhenTheDragEnds) {
    struct Shrinker : ui::ScrollViewDelegate {
        void scrollViewDidScroll(ui::ScrollView& view) override {
            if (view.isDragging() && !shrunk && view.contentOffset().y > 1500) {
                shrunk = true;
                view.setContentSize({320, 1000});
                offsetAfterShrink = view.contentOffset().y;
            }
        }
        bool shrunk = false;
        double offsetAfterShrink = 0;
    };
    const auto window = showWindow();
    auto list = fnd::make<ui::ScrollView>(gfx::Rect{0, 20, 320, 400});
    window->addSubview(list);
    list->setContentSize({320, 3000});
    list->setContentOffset({0, 1400});
    const auto shrinker = std::make_shared<Shrinker>();
    list->setDelegate(shrinker);
    ui::Driver driver(window);
    driver.drag({160, 300}, {160, 100}, 10);
    ASSERT_TRUE(shrinker->shrunk);
    EXPECT_GT(shrinker->offsetAfterShrink, 1500) << "the finger keeps its content";
    EXPECT_EQ(list->contentOffset(), gfx::Point(0, 600));
}

// A graph that scrolls sideways in a list that scrolls up and down (a
// phone held sideways, where the graph fills the list): a finger dragging
// up on the graph moves the list, one dragging sideways moves the graph,
// and one dragging up on a list that cannot move leaves both.
TEST_F(ScrollViewTest, ADragTheInnerContentCannotFollowMovesTheListAroundIt) {
    const auto window = showWindow();
    auto list = fnd::make<ui::ScrollView>(gfx::Rect{0, 20, 320, 300});
    list->setContentSize({320, 600});
    window->addSubview(list);
    auto graph = fnd::make<ui::ScrollView>(gfx::Rect{0, 0, 320, 270});
    graph->setContentSize({1000, 270});
    list->addSubview(graph);
    ui::Driver driver(window);

    driver.drag({160, 250}, {160, 100}, 10);
    EXPECT_EQ(list->contentOffset().y, 150);
    EXPECT_EQ(graph->contentOffset().x, 0);
    EXPECT_FALSE(list->isTracking());

    driver.drag({300, 100}, {100, 100}, 10);
    EXPECT_EQ(graph->contentOffset().x, 200);
    EXPECT_EQ(list->contentOffset().y, 150);

    list->setContentSize({320, 300});
    list->setContentOffset({0, 0});
    driver.drag({160, 250}, {160, 100}, 10);
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_EQ(graph->contentOffset().x, 200);
}

// Between the graph and the list may lie other scroll views that cannot
// take an upward drag (a pager that turns sideways, one switched off): the
// drag passes over them to the list, and they stay where they were.
TEST_F(ScrollViewTest, ADragPassesOverScrollViewsBetweenThatCannotTakeIt) {
    struct Case {
        const char* name;
        gfx::Size betweenContent;
        bool betweenEnabled;
    };
    const Case cases[] = {
        {"a pager that turns sideways", {960, 270}, true},
        {"a scroll view switched off", {320, 800}, false},
    };
    const auto window = showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = fnd::make<ui::ScrollView>(gfx::Rect{0, 20, 320, 300});
        list->setContentSize({320, 600});
        window->addSubview(list);
        auto between = fnd::make<ui::ScrollView>(gfx::Rect{0, 0, 320, 270});
        between->setContentSize(c.betweenContent);
        between->setScrollEnabled(c.betweenEnabled);
        list->addSubview(between);
        auto row = fnd::make<ui::View>(gfx::Rect{0, 0, 320, 270});
        between->addSubview(row);
        auto graph = fnd::make<ui::ScrollView>(gfx::Rect{0, 0, 320, 270});
        graph->setContentSize({1000, 270});
        row->addSubview(graph);

        ui::Driver(window).drag({160, 250}, {160, 100}, 10);
        EXPECT_EQ(list->contentOffset().y, 150) << "the list takes the drag";
        EXPECT_EQ(between->contentOffset(), gfx::Point(0, 0)) << "the one between stays";
        EXPECT_EQ(graph->contentOffset(), gfx::Point(0, 0)) << "the graph stays";
        list->removeFromSuperview();
    }
}

} // namespace scroll_view_test
