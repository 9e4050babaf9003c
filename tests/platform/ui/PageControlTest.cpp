/*
 * Checks a page control twice over: first its page numbers as they are set out of range, then the
 * pixels it gives when rendered at scale 2. The drawing test sets three pages with the middle one
 * current and samples points on and beside the dots, then repeats the render with a single page.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Renderer.h"
#include "support/ui/UiTestSupport.h"

namespace page_control_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

class PageControlTest : public velmora::test::UiTest {};

TEST_F(PageControlTest, TheCurrentPageStaysAmongThePages) {
    auto control = fnd::make<ui::PageControl>(gfx::Rect(0, 0, 100, 20));
    EXPECT_EQ(control->numberOfPages(), 0);
    control->setCurrentPage(2);
    EXPECT_EQ(control->currentPage(), 0) << "no pages, no other page";
    control->setNumberOfPages(3);
    control->setCurrentPage(5);
    EXPECT_EQ(control->currentPage(), 2);
    control->setCurrentPage(-1);
    EXPECT_EQ(control->currentPage(), 0);
    control->setCurrentPage(2);
    // The current page was 2, the last of three; with two pages left the highest index is 1.
    control->setNumberOfPages(2);
    EXPECT_EQ(control->currentPage(), 1) << "fewer pages move the current one back";
    control->setNumberOfPages(-4);
    EXPECT_EQ(control->numberOfPages(), 0);
    EXPECT_EQ(ui::PageControl::sizeForNumberOfPages(3), gfx::Size(3 * 7 + 2 * 9, 7));
}

TEST_F(PageControlTest, TheCurrentDotIsDrawnInItsColour) {
    auto control = fnd::make<ui::PageControl>(gfx::Rect(0, 0, 100, 20));
    control->setBackgroundColor(gfx::Color::blackColor());
    control->setNumberOfPages(3);
    control->setCurrentPage(1);
    const auto image = ui::Renderer(2).render(*control);
    ASSERT_TRUE(image);
    // Three dots across 39 points centred in 100: centres at 34, 50 and 66 points.
    EXPECT_TRUE(pixelIs(*image, 100, 20, gfx::Color::whiteColor(), 4)) << describePixel(*image, 100, 20);
    // Pixel 68 is 34 points at scale 2, the centre of the first dot. It must be neither near white
    // nor black, so a missing dot fails as well as one as bright as the current.
    EXPECT_FALSE(pixelIs(*image, 68, 20, gfx::Color::whiteColor(), 40)) << describePixel(*image, 68, 20);
    EXPECT_FALSE(pixelIs(*image, 68, 20, gfx::Color::blackColor(), 4)) << "the other dots are dim";
    EXPECT_TRUE(pixelIs(*image, 20, 20, gfx::Color::blackColor(), 4)) << describePixel(*image, 20, 20);

    control->setHidesForSinglePage(true);
    control->setNumberOfPages(1);
    const auto single = ui::Renderer(2).render(*control);
    // A lone dot would be centred at 50 points, which is this pixel, so the black background here
    // shows that no dot was drawn.
    EXPECT_TRUE(pixelIs(*single, 100, 20, gfx::Color::blackColor(), 4)) << describePixel(*single, 100, 20);
}

} // namespace page_control_test
