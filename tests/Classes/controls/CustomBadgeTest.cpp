/*
 * Checks the count badge and its arrow, chevron and emboss variants, both by their geometry and by
 * their rendered pixels. Setting a text measures it, sizes the badge around it, and lets the label
 * and the shadow path follow the new frame. The expected widths are worked out here with the same
 * font and rounding as the badge uses, so they hold for whatever the font measures. Rendering is
 * at scale 2, so pixel positions are twice the point positions.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/CustomBadge.h"
#include "Classes/controls/CustomBadgeArrow.h"
#include "Classes/controls/CustomBadgeChevron.h"
#include "Classes/controls/CustomBadgeEmboss.h"
#include "Classes/server/DebugOutput.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "support/app/ReportRecorder.h"
#include "support/ui/UiTestSupport.h"

namespace custom_badge_test {

using gfx::Color;
using gfx::Rect;
using gfx::Size;
using velmora::test::describePixel;
using velmora::test::pixelIs;

// The width a badge gives its text: measured in the label's font, rounded up.
double textWidth(const std::string& text) {
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystemFont(12);
    style.numberOfLines = 1;
    // The narrowing to float comes before the rounding up and can change the result: 20.00000001
    // becomes 20 as a float and stays 20, where the double would round up to 21.
    return std::ceil(static_cast<float>(gfx::TextLayout::measure(text, style).width));
}

class CustomBadgeTest : public velmora::test::UiTest {};

TEST_F(CustomBadgeTest, ANewBadgeHasItsDefaultsAndItsMinimumSize) {
    const auto badge = CustomBadge::init();
    EXPECT_EQ(badge->frame(), Rect(0, 0, 30, 22));
    EXPECT_FALSE(badge->isBadgeHidden());
    EXPECT_EQ(badge->backgroundColor(), Color::grayColor());
    EXPECT_FALSE(badge->strokeColor());
    EXPECT_EQ(badge->strokeWidth(), 2);
    EXPECT_EQ(badge->cornerRadius(), 4);
    EXPECT_EQ(badge->highlightAlpha(), 0.45);
    EXPECT_EQ(badge->shadowAlpha(), 0.1);
    EXPECT_EQ(badge->gradientAlpha(), 0.14);
    EXPECT_EQ(badge->shadowOffset(), Size(0, 1));
    EXPECT_EQ(badge->textSizePadding(), Size(16, 0));
    // The frame of 30 by 22 checked above is this minimum, as there is no text yet to ask for
    // more.
    EXPECT_EQ(badge->badgeMinimumSize(), Size(30, 22));
    EXPECT_FALSE(badge->isOpaque());
    const auto label = badge->textLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->superview(), badge);
    EXPECT_EQ(label->font(), gfx::Font::boldSystemFont(12));
    EXPECT_EQ(label->textColor(), Color::whiteColor());
    // A new label starts with a shadow alpha of 0.3. Setting a text colour, even white, replaces
    // it by 0.15, as the test of the label shadow shows.
    EXPECT_EQ(*label->shadowColor(), Color::withWhite(0, 0.3));
    EXPECT_EQ(label->shadowOffset(), Size(0, -1));
    EXPECT_EQ(badge->layer().shadowOpacity(), 0.1);
    EXPECT_EQ(badge->layer().shadowRadius(), 0);
    EXPECT_EQ(badge->layer().shadowOffset(), Size(0, 1));
    // The path is checked for presence first because a hidden badge has none, and the next line
    // dereferences it.
    ASSERT_TRUE(badge->layer().shadowPath());
    EXPECT_EQ(badge->layer().shadowPath()->boundingBox(), Rect(0, 0, 30, 22));
}

// Short texts keep the minimum size; longer ones get 16 points beside the text.
TEST_F(CustomBadgeTest, TheBadgeGrowsWithItsTextAndNeverBelowItsMinimum) {
    struct Case {
        const char* name;
        std::function<void(CustomBadge&)> setText;
        std::string shown;
    };
    // The number cases fix the conversion: 1234.9 is cut to 1234, not rounded to 1235, and a value
    // that is no number counts as 0.
    const std::vector<Case> cases{
        {"one digit", [](CustomBadge& b) { b.setTextWithIntegerValue(7); }, "7"},
        {"two digits", [](CustomBadge& b) { b.setTextWithIntegerValue(42); }, "42"},
        {"a number value", [](CustomBadge& b) { b.setTextWithNumber(fnd::Value(1234.9)); }, "1234"},
        {"a negative count", [](CustomBadge& b) { b.setTextWithIntegerValue(-3); }, "-3"},
        {"something that is no number", [](CustomBadge& b) { b.setTextWithNumber(fnd::Value("many")); }, "0"},
        {"a word", [](CustomBadge& b) { b.setText("Offshore"); }, "Offshore"},
        {"a long text", [](CustomBadge& b) { b.setText("Strong wind warning"); }, "Strong wind warning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto badge = CustomBadge::init();
        // The badge is moved away from the origin so that the jump back to (0, 0) on setting a
        // text can be seen.
        badge->setFrame({100, 50, 30, 22});
        c.setText(*badge);
        EXPECT_EQ(badge->textLabel()->text(), c.shown);
        // The 16 is the default text padding, 8 points on either side. A text 10 points wide would
        // need 26 and gets the minimum of 30; one 50 points wide gets 66.
        const double width = std::max(30.0, textWidth(c.shown) + 16);
        EXPECT_EQ(badge->frame(), Rect(0, 0, width, 22)) << "the origin goes back to the label offset";
        EXPECT_EQ(badge->textLabel()->frame(), Rect(0, 0, width, 22));
        EXPECT_EQ(badge->layer().shadowPath()->boundingBox(), Rect(0, 0, width, 22));
    }
    // Guards the table above: if the longest text also fitted the minimum, the cases would pass
    // without showing any growth.
    EXPECT_GT(textWidth("Strong wind warning") + 16, 100) << "the long text is not at the minimum";
}

TEST_F(CustomBadgeTest, TextWithoutResizingKeepsSizeAndPlace) {
    const auto badge = CustomBadge::init();
    badge->setText("3");
    // The frame is set after the first text, since that text has already sent the origin back to
    // (0, 0).
    badge->setFrame({200, 10, 30, 22});
    badge->setText("A much longer text", false);
    EXPECT_EQ(badge->textLabel()->text(), "A much longer text");
    EXPECT_EQ(badge->frame(), Rect(200, 10, 30, 22));
    // Skipping the resize holds only until the next layout. No explicit layout call follows, so
    // the pass must have run by the time the frame is read.
    badge->setNeedsLayout();
    EXPECT_EQ(badge->frame().origin, gfx::Point(0, 0)) << "a layout pass resizes it after all";
    EXPECT_GT(badge->frame().width(), 30);
}

TEST_F(CustomBadgeTest, TheLabelShadowFallsAwayFromDarkOrLightText) {
    struct Case {
        const char* name;
        Color color;
        Color shadow;
        Size offset;
    };
    // Bright text gets a dark shadow one point up, dark text a light one one point down. Dark blue
    // has a luminance of 0.0722 * 128 / 255, about 0.04; yellow has 0.2126 + 0.7152 = 0.9278.
    const std::vector<Case> cases{
        {"white", Color::whiteColor(), Color::withWhite(0, 0.15), {0, -1}},
        {"dark blue", Color::withRGB255(0, 0, 128), Color::withWhite(1, 0.2), {0, 1}},
        {"yellow", Color::withRGB(1, 1, 0), Color::withWhite(0, 0.15), {0, -1}},
        {"black counts as bright", Color::blackColor(), Color::withWhite(0, 0.15), {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto badge = CustomBadge::init();
        badge->setTextColor(c.color);
        EXPECT_EQ(badge->textLabel()->textColor(), c.color);
        EXPECT_EQ(*badge->textLabel()->shadowColor(), c.shadow);
        EXPECT_EQ(badge->textLabel()->shadowOffset(), c.offset);
    }
    // The weighted sum is 0.1063 + 0.14304 + 0.0722 = 0.32154. Three different components make
    // sure that swapped weights would be noticed.
    EXPECT_NEAR(CustomBadge::luminanceValueForColor(Color::withRGB(0.5, 0.2, 1)),
                0.2126 * 0.5 + 0.7152 * 0.2 + 0.0722, 1e-12);
    // A grey made with withWhite does not go through the weights: 0.1 yields 1.0. This agrees with
    // the black case above, which gets the shadow of bright text.
    EXPECT_EQ(CustomBadge::luminanceValueForColor(Color::withWhite(0.1)), 1.0);
}

TEST_F(CustomBadgeTest, AHiddenBadgeDrawsNothingAndCastsNoShadow) {
    const auto badge = CustomBadge::init();
    badge->setText("12");
    badge->setBadgeHidden(true);
    EXPECT_FALSE(badge->layer().shadowPath());
    EXPECT_FALSE(badge->accessoryPathInRect(badge->bounds()));
    // The label is a subview with its own drawing, so it is hidden separately; the scan below then
    // sees what the badge itself draws.
    badge->textLabel()->setHidden(true);
    const auto image = ui::Renderer(2).render(*badge);
    ASSERT_TRUE(image);
    // Every third pixel in both directions is enough to find a fill or rim, and the first visible
    // one ends the test.
    for (int y = 0; y < image->pixelHeight(); y += 3) {
        for (int x = 0; x < image->pixelWidth(); x += 3) {
            ASSERT_EQ(image->colorAtPixel(x, y).alpha(), 0) << describePixel(*image, x, y);
        }
    }
    // Showing the badge again must bring the shadow path back without a new text or size.
    badge->setBadgeHidden(false);
    EXPECT_TRUE(badge->layer().shadowPath());
}

TEST_F(CustomBadgeTest, TextWithoutALabelIsReportedAndChangesNothing) {
    // The recorder has to exist before the text is set, or the report would pass unseen.
    velmora::test::ReportRecorder reports;
    const auto badge = CustomBadge::init();
    // Holding the old label keeps it alive after the badge lets go of it, so the test can see that
    // the text did not reach it.
    const auto label = badge->textLabel();
    badge->setTextLabel({});
    badge->setText("5");
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(reports.countContaining("Must have a textlabel to set!"), 1u);
    EXPECT_EQ(badge->frame(), Rect(0, 0, 30, 22));
}

// The look at several counts: the fill in the middle, white text, clear
// corners, a lighter rim along the top from the inner highlight.
TEST_F(CustomBadgeTest, RenderedBadgesShowFillTextAndClearCorners) {
    for (const long count : {3L, 27L, 1250L}) {
        SCOPED_TRACE(count);
        const auto badge = CustomBadge::init();
        badge->setBackgroundColor(Color::withRGB255(200, 30, 30));
        badge->setTextWithIntegerValue(count);
        const auto image = ui::Renderer(2).render(*badge);
        ASSERT_TRUE(image);
        const int width = image->pixelWidth();
        const int height = image->pixelHeight();
        EXPECT_EQ(width, static_cast<int>(badge->frame().width() * 2));
        // The corner radius of 4 points is 8 pixels here, so the outermost pixel lies outside the
        // arc.
        EXPECT_EQ(image->colorAtPixel(0, 0).alpha(), 0) << "rounded corner";
        EXPECT_EQ(image->colorAtPixel(width - 1, height - 1).alpha(), 0);
        // Beside the text, half way down: the fill darkened a little by the gloss.
        const Color side = image->colorAtPixel(6, height / 2);
        // Pixel 6 is 3 points in, within the 8 points of padding and so clear of the text. The
        // 0.07 is half the default gradient alpha of 0.14; the expected red is about 0.784 * 0.93
        // = 0.73.
        EXPECT_NEAR(side.red(), 200 / 255.0 * (1 - 0.07), 0.03) << describePixel(*image, 6, height / 2);
        EXPECT_LT(side.green(), 40 / 255.0);
        // The top edge is lighter than the fill just below it.
        EXPECT_GT(image->colorAtPixel(width / 2, 2).green(), image->colorAtPixel(width / 2, 8).green());
        int whitePixels = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                whitePixels += pixelIs(*image, x, y, Color::whiteColor(), 12) ? 1 : 0;
            }
        }
        EXPECT_GT(whitePixels, 10) << "the count in white";
    }
}

TEST_F(CustomBadgeTest, TheVariantsShapeAndSizeTheirBadges) {
    const auto arrow = CustomBadgeArrow::init();
    arrow->setText("NW");
    // The arrow takes 10 points beyond the usual width for its point, and the label's centre moves
    // 2.5 points left to sit in the body. At the minimum that is a width of 40 and a centre at
    // 17.5.
    const double arrowWidth = std::max(30.0, textWidth("NW") + 16) + 10;
    EXPECT_EQ(arrow->frame(), Rect(0, 0, arrowWidth, 22));
    EXPECT_EQ(arrow->textLabel()->center(), gfx::Point(arrowWidth / 2 - 2.5, 11));
    const auto arrowPath = arrow->accessoryPathInRect(arrow->bounds());
    ASSERT_TRUE(arrowPath);
    // One point from the right end, the outline is there at half height but not near the top, so
    // the side really tapers.
    EXPECT_TRUE(arrowPath->contains({arrowWidth - 1, 11})) << "the point";
    EXPECT_FALSE(arrowPath->contains({arrowWidth - 1, 2}));
    arrow->setBadgeHidden(true);
    // The plain badge gives no path while hidden; code that handles both must not take a path as a
    // sign that the badge shows.
    EXPECT_TRUE(arrow->accessoryPathInRect(arrow->bounds())) << "the arrow keeps its outline while hidden";

    const auto chevron = CustomBadgeChevron::init();
    chevron->setText("5");
    EXPECT_EQ(chevron->chevronStrokeWidth(), 4);
    // The chevron has its own minimum of 22 and a padding of 12, plus 18 points for the stroke
    // beside the shape. At the minimum the frame is 40 wide and the shape 40 - 17 = 23.
    EXPECT_EQ(chevron->frame(), Rect(0, 0, std::max(22.0, textWidth("5") + 12) + 18, 22));
    const auto shape = chevron->accessoryPathInRect(chevron->bounds());
    EXPECT_EQ(shape->boundingBox(), Rect(0, 0, chevron->frame().width() - 17, 22));
    chevron->setBackgroundColor(Color::withRGB255(0, 120, 255));
    const auto image = ui::Renderer(2).render(*chevron);
    // The chevron's tip right of the shape, in the fill colour.
    const int tipX = static_cast<int>((chevron->frame().width() - 4) * 2) - 2;
    EXPECT_TRUE(pixelIs(*image, tipX, 22, Color::withRGB255(0, 120, 255), 20))
        << describePixel(*image, tipX, 22);

    const auto emboss = CustomBadgeEmboss::init();
    emboss->setText("8");
    // The body is still the minimum of 30 by 22; the label, outline and shadow path all sit in it,
    // moved in by 2 points.
    EXPECT_EQ(emboss->frame(), Rect(0, 0, 34, 26)) << "the rim adds two points on every side";
    EXPECT_EQ(emboss->textLabel()->frame(), Rect(2, 2, 30, 22));
    EXPECT_EQ(emboss->accessoryPathInRect(emboss->bounds())->boundingBox(), Rect(2, 2, 30, 22));
    EXPECT_EQ(emboss->layer().shadowPath()->boundingBox(), Rect(2, 2, 30, 22));
    const auto embossed = ui::Renderer(2).render(*emboss);
    // Row 1 lies above the body, which starts at row 4, so any alpha there comes from the rim.
    EXPECT_GT(embossed->colorAtPixel(34, 1).alpha(), 0.05) << "the rim above the badge";
}

} // namespace custom_badge_test
