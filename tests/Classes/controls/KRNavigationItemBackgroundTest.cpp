/*
 * Checks the title view of a navigation bar and the shared colours and tile used behind cells.
 * Properties are compared directly where that is enough, while wrapping and tiling are judged from
 * rendered pixels. The fixture captures the log around each test, because setting a title is
 * expected to write a line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/controls/UIColor.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "support/ui/UiTestSupport.h"

namespace kr_navigation_item_background_test {

using gfx::Color;

class KRNavigationItemBackgroundTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Capture is switched on first and then emptied, so the log comparison in a test starts
        // from nothing.
        fnd::Log::captureForTests(true);
        fnd::Log::clearCaptured();
    }
    void TearDown() override {
        // Capture is turned off again before the base class tears down, so it does not outlast the
        // test.
        fnd::Log::captureForTests(false);
        UiTest::TearDown();
    }
};

TEST_F(KRNavigationItemBackgroundTest, TheTitleIsLargeWithAShadowOrSmallerWithout) {
    const gfx::Rect frame(0, 0, 200, 44);
    struct Case {
        const char* title;
        bool huge;
        double size;
        double shadowAlpha;
    };
    // The flag picks both size and shadow: true gives 20 points with a half-opaque black shadow,
    // false gives 16 points with an alpha of 0.
    for (const Case& c :
         std::vector<Case>{{"Lake Garda", true, 20, 0.5}, {"Hood River, Oregon", false, 16, 0}}) {
        SCOPED_TRACE(c.title);
        const auto view = KRNavigationItemBackground::initWithFrame(frame, c.title, c.huge);
        const auto& label = view->titleLabel();
        EXPECT_EQ(label->superview(), view);
        EXPECT_EQ(label->frame(), frame);
        EXPECT_EQ(label->text(), c.title);
        EXPECT_EQ(label->font(), gfx::Font::boldSystemFont(c.size));
        // The small title still has a shadow colour, merely a fully transparent one, so this must
        // hold in both cases before the value is read.
        ASSERT_TRUE(label->shadowColor());
        EXPECT_EQ(*label->shadowColor(), Color::withWhite(0, c.shadowAlpha));
        EXPECT_EQ(label->textColor(), Color::whiteColor());
        EXPECT_EQ(label->textAlignment(), gfx::TextAlignment::Center);
        EXPECT_EQ(label->numberOfLines(), 2);
        EXPECT_EQ(label->lineBreakMode(), gfx::LineBreakMode::WordWrap);
        EXPECT_EQ(label->autoresizingMask(), ui::AutoresizingMask::FlexibleWidth);
    }
    // One line for each view made, in the order of the cases; a title set twice would add a third
    // line and fail here.
    EXPECT_EQ(fnd::Log::capturedLines(),
              (std::vector<std::string>{"set title: Lake Garda", "set title: Hood River, Oregon"}));
}

TEST_F(KRNavigationItemBackgroundTest, ALongTitleWrapsOntoASecondLine) {
    const auto view = KRNavigationItemBackground::initWithFrame(
        {0, 0, 180, 44}, "Strong westerly at the north end of the lake", false);
    view->layoutIfNeeded();
    const auto image = ui::Renderer(2).render(*view);
    ASSERT_TRUE(image);
    // Counts pixel rows that hold at least one nearly opaque pixel, and leaves a row at the first
    // hit so it counts once. The 0.8 limit keeps out faint glyph edges.
    auto whiteRows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                if (image->colorAtPixel(x, y).alpha() > 0.8) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // At two pixels to the point the 44-point view is 88 pixels high, so 0 to 44 and 44 to 88 are
    // its upper and lower halves, one for each line of text.
    EXPECT_GT(whiteRows(0, 44), 10) << "first line";
    EXPECT_GT(whiteRows(44, 88), 10) << "second line";
}

TEST_F(KRNavigationItemBackgroundTest, CellBackgroundsAreTiledAndTheNonEditableColourIsFixed) {
    const auto background = KRSpotTableCellBackgroundView::initWithFrame({0, 0, 64, 32});
    EXPECT_EQ(background->backgroundColor(), KRRowStyle::backgroundTile());
    ASSERT_TRUE(background->backgroundColor().isPattern());
    const auto image = ui::Renderer(1).render(*background);
    const auto tile = gfx::Image::named("background-tile");
    ASSERT_TRUE(image && tile);
    // The pattern repeats every tile width.
    for (const int x : {0, 5, 11}) {
        // At scale 1 a point is a pixel, and the tile is 16 wide. The next check moves three tiles
        // right (48) and one down (3 to 19), so it covers the vertical repeat too; the largest x,
        // 11 + 48 = 59, still lies inside the 64-point view.
        EXPECT_EQ(image->colorAtPixel(x, 3), image->colorAtPixel(x + 16, 3));
        EXPECT_EQ(image->colorAtPixel(x, 3), image->colorAtPixel(x + 48, 19));
    }
    EXPECT_LT(image->colorAtPixel(7, 7).white(), 40 / 255.0) << "a dark tile";

    const Color& color = UIColor::tableCellNonEditableTextColor();
    EXPECT_EQ(color, Color::withRGB255(81, 102, 145));
    // Compares addresses, not values, so color above must stay a reference: a copy would have an
    // address of its own.
    EXPECT_EQ(&color, &UIColor::tableCellNonEditableTextColor()) << "made once";
}

} // namespace kr_navigation_item_background_test
