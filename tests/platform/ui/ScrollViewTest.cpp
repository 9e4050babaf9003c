#include <gtest/gtest.h>

#include "platform/ui/Driver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace scroll_view_test {

class ScrollViewTest : public velmora::test::UiTest {};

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

} // namespace scroll_view_test
