/*
 * Draws small two-colour pictures, passes them through the image helpers and probes single pixels
 * of what comes back. The fixtures supply sources whose colours tell left from right and top from
 * bottom, and a tolerant colour comparison judges each probe. The log is captured around each
 * test, so that refused scalings can be read back as lines. The device's scale, which one test
 * changes, is reset after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Classes/server/UIImage.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

namespace ui_image_editing_test {

using gfx::Color;
using gfx::Rect;
using gfx::Size;

const Color kRed = Color::withRGB(1, 0, 0);
const Color kBlue = Color::withRGB(0, 0, 1);

// 100 x 50 pixels of blue with a red 10 x 10 corner at the top left: every
// turn and cut shows where that corner went.
std::shared_ptr<gfx::Image> cornerFixture() {
    // At scale 1 a point is a pixel, so the rectangles drawn here and the pixels probed later use
    // the same coordinates.
    gfx::ImageContext canvas({100, 50}, 1);
    canvas.context().setFillColor(kBlue);
    canvas.context().fillRect({0, 0, 100, 50});
    // The red square has to come after the blue fill, which covers the whole canvas and would
    // paint over it.
    canvas.context().setFillColor(kRed);
    canvas.context().fillRect({0, 0, 10, 10});
    return canvas.makeImage();
}

// 200 x 100: red left half, blue right half.
std::shared_ptr<gfx::Image> halvesFixture() {
    gfx::ImageContext canvas({200, 100}, 1);
    canvas.context().setFillColor(kRed);
    canvas.context().fillRect({0, 0, 100, 100});
    canvas.context().setFillColor(kBlue);
    canvas.context().fillRect({100, 0, 100, 100});
    return canvas.makeImage();
}

// Alpha is compared as well, so a clear pixel does not pass for opaque black. The tolerance of
// 0.02 is about five steps of an 8-bit channel (0.02 x 255 = 5.1), enough for rounding and
// smoothing but far from confusing the test colours.
bool near(const Color& a, const Color& b) {
    auto close = [](double x, double y) { return std::abs(x - y) < 0.02; };
    return close(a.red(), b.red()) && close(a.green(), b.green()) && close(a.blue(), b.blue()) &&
           close(a.alpha(), b.alpha());
}

class UIImageEditingTest : public testing::Test {
protected:
    void SetUp() override {
        // Lines captured earlier are dropped here, because the scaling test compares the complete
        // list of lines and not just its end.
        fnd::Log::captureForTests(true);
        fnd::Log::clearCaptured();
    }
    void TearDown() override {
        fnd::Log::captureForTests(false);
        // The device's scale is shared state: without the reset the scale of 2 set by the tinting
        // test would carry over into later tests.
        fnd::Device::resetForTests();
    }
};

TEST_F(UIImageEditingTest, TurningMovesTheCornerWhereTheTurnTakesIt) {
    const auto image = cornerFixture();
    struct Case {
        const char* name;
        std::shared_ptr<gfx::Image> turned;
        int width;
        int height;
        int redX;
        int redY;
    };
    // The red corner's middle is (5, 5). A quarter turn takes (x, y) of the 100 x 50 picture to
    // (50 - y, x), here (45, 5); the turn back takes it to (y, 100 - x), here (5, 95); a half turn
    // gives (100 - 5, 50 - 5) = (95, 45). Positive angles therefore turn clockwise on screen.
    const std::vector<Case> cases{
        {"90 degrees", UIImage::imageRotatedByDegrees(*image, 90), 50, 100, 45, 5},
        {"a quarter turn in radians", UIImage::imageRotatedByRadians(*image, std::numbers::pi / 2), 50, 100,
         45, 5},
        {"180 degrees", UIImage::imageRotatedByDegrees(*image, 180), 100, 50, 95, 45},
        {"-90 degrees", UIImage::imageRotatedByDegrees(*image, -90), 50, 100, 5, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.turned);
        EXPECT_EQ(c.turned->scale(), 1);
        // A side may be off by one pixel through rounding. The probe for red sits in the middle of
        // the 10 x 10 corner, so such a shift does not move it off the red.
        EXPECT_NEAR(c.turned->pixelWidth(), c.width, 1);
        EXPECT_NEAR(c.turned->pixelHeight(), c.height, 1);
        EXPECT_TRUE(near(c.turned->colorAtPixel(c.redX, c.redY), kRed))
            << c.turned->colorAtPixel(c.redX, c.redY);
        EXPECT_TRUE(near(c.turned->colorAtPixel(c.width / 2, c.height / 2), kBlue));
    }
    // A slanted turn needs a bigger canvas: the bounding box of the turned image.
    const auto slanted = UIImage::imageRotatedByDegrees(*image, 45);
    // The box around a 100 x 50 picture at 45 degrees measures 100 cos 45 + 50 sin 45 in both
    // directions: 150 / 1.414, about 106.07. With a tolerance of 1, both 106 and 107 pass.
    const double side = (100 + 50) / std::numbers::sqrt2;
    EXPECT_NEAR(slanted->pixelWidth(), side, 1);
    EXPECT_NEAR(slanted->pixelHeight(), side, 1);
    // The canvas corner lies outside the slanted picture, so nothing may have been painted there.
    EXPECT_EQ(slanted->colorAtPixel(0, 0).alpha(), 0);
}

TEST_F(UIImageEditingTest, CuttingAndScalingPlaceTheImageAsAsked) {
    // The cut matches the red square exactly; its last pixel, (9, 9), would be blue if the cut
    // were shifted right or down by one.
    const auto corner = UIImage::imageAtRect(*cornerFixture(), {0, 0, 10, 10});
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->pixelWidth(), 10);
    EXPECT_TRUE(near(corner->colorAtPixel(9, 9), kRed));
    // The rectangle starts beyond the 100 x 50 picture, so the two share no pixel and the result
    // is a null pointer.
    EXPECT_FALSE(UIImage::imageAtRect(*cornerFixture(), {200, 200, 10, 10})) << "nothing left";

    const auto halves = halvesFixture();
    struct Probe {
        int x;
        int y;
        Color color;
    };
    struct Case {
        const char* name;
        std::shared_ptr<gfx::Image> scaled;
        std::vector<Probe> probes;
    };
    const Color clear = Color::withRGB(0, 0, 0, 0);
    // Fitting takes the smaller ratio, min(100/200, 100/100) = 0.5; filling takes the larger, 1,
    // and loses 50 columns on each side. The colour border at source x = 100 then lands at x = 50
    // either way, which the probes at 48 and 52 bracket. Stretching to 50 x 80 puts it at x = 25,
    // between the probes at 10 and 40.
    const std::vector<Case> cases{
        // Fitted: 100 x 50 at y = 25, clear above and below.
        {"fitted into a square",
         UIImage::imageByScalingProportionallyToSize(*halves, {100, 100}),
         {{25, 50, kRed}, {75, 50, kBlue}, {50, 10, clear}, {50, 90, clear}, {40, 26, kRed}}},
        // Filling: 200 x 100 at x = -50, so the middle of the source fills the square.
        {"filling a square",
         UIImage::imageByScalingProportionallyToMinimumSize(*halves, {100, 100}),
         {{2, 50, kRed}, {48, 5, kRed}, {52, 95, kBlue}, {97, 50, kBlue}}},
        {"stretched", UIImage::imageByScalingToSize(*halves, {50, 80}), {{10, 70, kRed}, {40, 10, kBlue}}},
        {"same size",
         UIImage::imageByScalingProportionallyToSize(*halves, {200, 100}),
         {{0, 0, kRed}, {199, 99, kBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.scaled);
        for (const Probe& probe : c.probes) {
            EXPECT_TRUE(near(c.scaled->colorAtPixel(probe.x, probe.y), probe.color))
                << probe.x << "," << probe.y << ": " << c.scaled->colorAtPixel(probe.x, probe.y);
        }
    }
    // One zero side is enough to refuse a target size, whichever helper is asked.
    EXPECT_FALSE(UIImage::imageByScalingToSize(*halves, {0, 10}));
    EXPECT_FALSE(UIImage::imageByScalingProportionallyToSize(*halves, {10, 0}));
    EXPECT_FALSE(UIImage::imageByScalingProportionallyToMinimumSize(*halves, {0, 0}));
    // One line for each of the three refusals. As the whole list is compared, this also shows that
    // the good scalings and the empty cut above logged nothing.
    EXPECT_EQ(fnd::Log::capturedLines(), (std::vector<std::string>(3, "could not scale image")));
}

TEST_F(UIImageEditingTest, TintingFillsTheNamedImagesShapeAtTheScreensScale) {
    // Set before either picture is loaded, as both are expected at two pixels to the point: 30
    // pixels stand for 15 points.
    fnd::Device::setScale(2);
    const auto original = gfx::Image::named("table_checkmark.png");
    ASSERT_TRUE(original);
    const Color orange = Color::withRGB255(255, 128, 0);
    const auto tinted = UIImage::imageNamed("table_checkmark.png", orange, false);
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->scale(), 2);
    EXPECT_EQ(tinted->pixelWidth(), 30);
    // Counts the pixels whose colour was really compared, so that an empty or faint picture cannot
    // pass the loop unnoticed.
    int shapePixels = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const Color before = original->colorAtPixel(x, y);
            const Color after = tinted->colorAtPixel(x, y);
            EXPECT_NEAR(after.alpha(), before.alpha(), 0.02) << x << "," << y;
            // Colour is judged on nearly opaque pixels only, and with alpha set to 1, so that the
            // soft edges of the mark, whose alpha is checked above, do not disturb the comparison.
            if (before.alpha() > 0.9) {
                ++shapePixels;
                EXPECT_TRUE(near(after.withAlpha(1), orange)) << x << "," << y << ": " << after;
            }
        }
    }
    EXPECT_GT(shapePixels, 30);

    // As an overlay the colour blends with the light grey mark instead.
    const auto overlaid = UIImage::imageNamed("table_checkmark.png", orange, true);
    ASSERT_TRUE(overlaid);
    bool blended = false;
    for (int y = 0; y < 30 && !blended; ++y) {
        for (int x = 0; x < 30; ++x) {
            const Color pixel = overlaid->colorAtPixel(x, y);
            // A blended pixel is no longer the pure orange but still leans to red, which a plain
            // grey pixel would not. One such pixel is enough; the outer loop's condition ends the
            // search, since the break leaves only the inner loop.
            if (original->colorAtPixel(x, y).alpha() > 0.9 && !near(pixel.withAlpha(1), orange) &&
                pixel.red() > pixel.blue()) {
                blended = true;
                break;
            }
        }
    }
    EXPECT_TRUE(blended);
    EXPECT_FALSE(UIImage::imageNamed("no-such-image", orange, false));
}

} // namespace ui_image_editing_test
