#include <gtest/gtest.h>

#include "platform/ui/ScrollView.h"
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

} // namespace scroll_view_test
