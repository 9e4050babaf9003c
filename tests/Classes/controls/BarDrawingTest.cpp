/*
 * Checks the bars' look by rendering them at scale 2 and reading single pixels. The fixture
 * installs the application's drawing for navigation bars and toolbars before a test and removes it
 * afterwards. One shared helper compares a rendered image with the expected mix of gradient and
 * bottom line, and the tests differ in which bar they draw and which mix they ask for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRHeaderView.h"
#include "Classes/controls/UINavigationBar.h"
#include "Classes/controls/UIToolbar.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toolbar.h"
#include "support/ui/UiTestSupport.h"

namespace bar_drawing_test {

using gfx::Color;
using velmora::test::describePixel;
using velmora::test::pixelIs;

const Color kBarTop = Color::withRGB255(35, 35, 35);
const Color kBarBottom = Color::withRGB255(4, 4, 4);
const Color kBlack = Color::blackColor();

// Every bar of the test draws the application's way, and the platform's
// way again afterwards.
class BarDrawingTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Installing is a static call that reaches bars made later without their knowing, so
        // TearDown has to undo it or later tests would draw with it too.
        UINavigationBar::installAppearance();
        UIToolbar::installAppearance();
    }
    void TearDown() override {
        UINavigationBar::removeAppearance();
        UIToolbar::removeAppearance();
        UiTest::TearDown();
    }
    // The 44-point bar at scale 2: rows 0 and 86 are the gradient's ends,
    // row 87 the bottom line's half inside the bar.
    static void expectBarLook(const gfx::Image& image, bool gradient, bool line) {
        // 44 points at scale 2 give 88 rows. A failed ASSERT leaves just this helper, not the test
        // that called it.
        ASSERT_EQ(image.pixelHeight(), 88);
        for (const int x : {0, 319, 639}) {
            SCOPED_TRACE("x " + std::to_string(x));
            if (gradient) {
                EXPECT_TRUE(pixelIs(image, x, 0, kBarTop, 2)) << describePixel(image, x, 0);
                EXPECT_TRUE(pixelIs(image, x, 86, kBarBottom, 2)) << describePixel(image, x, 86);
                // Row 43 is half way between rows 0 and 86: 35 - 31 * 43 / 86 = 19.5, so 20 within
                // the tolerance of 2.
                EXPECT_TRUE(pixelIs(image, x, 43, Color::withRGB255(20, 20, 20), 2))
                    << describePixel(image, x, 43);
            } else {
                EXPECT_TRUE(pixelIs(image, x, 43, Color::clearColor())) << describePixel(image, x, 43);
            }
            if (line) {
                EXPECT_TRUE(pixelIs(image, x, 87, kBlack, 1)) << describePixel(image, x, 87);
            } else if (!gradient) {
                // With a gradient but no line, row 87 is left unchecked; no case here asks for
                // that mix.
                EXPECT_TRUE(pixelIs(image, x, 87, Color::clearColor())) << describePixel(image, x, 87);
            }
        }
    }
};

TEST_F(BarDrawingTest, NavigationBarsWearTheGradientAndTheBottomLine) {
    auto bar = fnd::make<ui::NavigationBar>();
    bar->setBarStyle(ui::BarStyle::Default);
    const auto image = ui::Renderer(2).render(*bar);
    ASSERT_TRUE(image);
    expectBarLook(*image, true, true);
    // The gradient ends at 4, not 0, so a tolerance of 1 still tells row 86 from the black line in
    // row 87.
    EXPECT_FALSE(pixelIs(*image, 10, 86, kBlack, 1)) << "the line is one pixel at scale 2";

    // The same bar is drawn again, so the look has to be decided when drawing, not when the bar is
    // made. TearDown removes the appearance once more, which means removal must bear being
    // repeated.
    UINavigationBar::removeAppearance();
    const auto platform = ui::Renderer(2).render(*bar);
    EXPECT_FALSE(pixelIs(*platform, 10, 0, kBarTop, 2)) << "the platform's own look again";
}

TEST_F(BarDrawingTest, AToolbarsTagPicksGradientLineOrNeither) {
    struct Case {
        int tag;
        bool gradient;
        bool line;
    };
    // Tag 0 gives both, 1 the line alone and 2 neither; -1 ends up like 1.
    for (const Case& c :
         std::vector<Case>{{0, true, true}, {1, false, true}, {2, false, false}, {-1, false, true}}) {
        SCOPED_TRACE("tag " + std::to_string(c.tag));
        auto toolbar = fnd::make<ui::Toolbar>();
        toolbar->setTag(c.tag);
        const auto image = ui::Renderer(2).render(*toolbar);
        ASSERT_TRUE(image);
        expectBarLook(*image, c.gradient, c.line);
    }
}

TEST_F(BarDrawingTest, AHeaderViewWearsTheBarLookOnlyWhenAsked) {
    auto header = KRHeaderView::initWithFrame({0, 0, 320, 44});
    EXPECT_FALSE(header->gradient());
    expectBarLook(*ui::Renderer(2).render(*header), false, false);
    // The flag is changed on a header that has already been drawn, and it brings the gradient and
    // the line together.
    header->setGradient(true);
    expectBarLook(*ui::Renderer(2).render(*header), true, true);
}

} // namespace bar_drawing_test
