/*
 * Checks turning, cropping, scaling, tinting and PNG storage of images by looking at single pixels
 * of the result. Most tests start from plain colour bands, so that a pixel's colour tells which
 * part of the source landed there. Sizes and drawing are in points while pixel lookups and crops
 * are in pixels, so at scale 2 each coordinate doubles. Sample points lie away from the band edges
 * where resampling could mix two colours.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "support/TempHome.h"

using gfx::Color;
using gfx::Image;
using gfx::Rect;
using gfx::Size;
using velmora::test::colorNear;

namespace {

// Vertical bands of colour, left to right, each `bandWidth` points wide.
std::shared_ptr<Image> bands(const std::vector<Color>& colors, double bandWidth, double height,
                             double scale = 1) {
    // The canvas is exactly as wide as all bands together: two bands of 50 points give 100 points,
    // or 200 pixels at scale 2.
    gfx::ImageContext canvas({bandWidth * static_cast<double>(colors.size()), height}, scale);
    for (size_t i = 0; i < colors.size(); ++i) {
        canvas.context().setFillColor(colors[i]);
        canvas.context().fillRect(Rect(bandWidth * static_cast<double>(i), 0, bandWidth, height));
    }
    return canvas.makeImage();
}

TEST(ImageOperationsTest, QuarterTurnSwapsWidthAndHeight) {
    const auto image = bands({Color::redColor(), Color::blueColor()}, 50, 50);
    const auto turned = image->rotatedByDegrees(90);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pixelWidth(), 50);
    EXPECT_EQ(turned->pixelHeight(), 100);
    // Clockwise on screen: the left band ends up on top.
    EXPECT_TRUE(colorNear(turned->colorAtPixel(25, 10), {255, 0, 0}));
    EXPECT_TRUE(colorNear(turned->colorAtPixel(25, 90), {0, 0, 255}));

    // The second argument is the scale of the result: 100 x 50 points at scale 2 give 200 x 100
    // pixels.
    const auto halfTurn = image->rotatedByDegrees(180, 2);
    ASSERT_TRUE(halfTurn);
    EXPECT_EQ(halfTurn->size(), Size(100, 50));
    EXPECT_EQ(halfTurn->pixelWidth(), 200) << "drawn at the scale asked for";
    // Pixel (10, 50) is point (5, 25), near the left edge, where the half turn has brought the
    // blue band.
    EXPECT_TRUE(colorNear(halfTurn->colorAtPixel(10, 50), {0, 0, 255}));
}

TEST(ImageOperationsTest, CropTakesPixelsAndKeepsTheScale) {
    // Three bands of 1 point at scale 2 make 6 x 4 pixels, with green in columns 2 and 3.
    const auto image = bands({Color::redColor(), Color::greenColor(), Color::blueColor()}, 1, 2, 2);
    const auto middle = image->croppedToPixelRect(Rect(2, 0, 2, 4));
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->pixelWidth(), 2);
    EXPECT_EQ(middle->pixelHeight(), 4);
    EXPECT_EQ(middle->scale(), 2);
    EXPECT_EQ(middle->colorAtPixel(0, 0), Color::greenColor());
    EXPECT_EQ(middle->colorAtPixel(1, 3), Color::greenColor());

    // The part outside the image is cut off: columns 4 to 13 leave 4 and 5, rows 2 to 11 leave 2
    // and 3. A rectangle wholly outside gives null instead of an empty image.
    const auto overhanging = image->croppedToPixelRect(Rect(4, 2, 10, 10));
    ASSERT_TRUE(overhanging);
    EXPECT_EQ(overhanging->pixelWidth(), 2);
    EXPECT_EQ(overhanging->pixelHeight(), 2);
    EXPECT_EQ(image->croppedToPixelRect(Rect(10, 10, 5, 5)), nullptr);
}

TEST(ImageOperationsTest, ScalingToASize) {
    // 200 x 100: red, green, green, blue in 50-point bands.
    const auto image =
        bands({Color::redColor(), Color::greenColor(), Color::greenColor(), Color::blueColor()}, 50, 100);

    const auto stretched = image->scaledToSize({100, 10});
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->size(), Size(100, 10));
    // At half the width red covers x 0 to 25 and blue 75 to 100; the proportions are not kept.
    EXPECT_TRUE(colorNear(stretched->colorAtPixel(5, 5), {255, 0, 0}));
    EXPECT_TRUE(colorNear(stretched->colorAtPixel(95, 5), {0, 0, 255}));

    // Fitted: 100 x 50 at y = 25, transparent above and below.
    const auto fitted = image->scaledProportionallyToSize({100, 100});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->size(), Size(100, 100));
    EXPECT_TRUE(colorNear(fitted->colorAtPixel(50, 20), {0, 0, 0}, 0));
    EXPECT_TRUE(colorNear(fitted->colorAtPixel(5, 30), {255, 0, 0}));
    EXPECT_TRUE(colorNear(fitted->colorAtPixel(50, 70), {0, 255, 0}));
    EXPECT_TRUE(colorNear(fitted->colorAtPixel(50, 80), {0, 0, 0}, 0));

    // Filled: 200 x 100 at x = -50, so only the green middle shows.
    const auto filled = image->scaledProportionallyToMinimumSize({100, 100});
    ASSERT_TRUE(filled);
    EXPECT_TRUE(colorNear(filled->colorAtPixel(1, 50), {0, 255, 0}));
    EXPECT_TRUE(colorNear(filled->colorAtPixel(98, 50), {0, 255, 0}));

    // A size without area gives no image.
    EXPECT_EQ(image->scaledToSize({0, 10}), nullptr);
}

TEST(ImageOperationsTest, TintFillsTheShapeOnly) {
    // The left 10 of 20 points are filled, which at scale 2 are pixel columns 0 to 19. Column 5 is
    // therefore inside the shape and column 30 outside.
    gfx::ImageContext canvas({20, 20}, 2);
    canvas.context().setFillColor(Color::withWhite(0.25));
    canvas.context().fillRect(Rect(0, 0, 10, 20));
    const auto shape = canvas.makeImage();

    const auto tinted = shape->tinted(Color::redColor());
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->scale(), 2);
    EXPECT_TRUE(colorNear(tinted->colorAtPixel(5, 20), {255, 0, 0}));
    EXPECT_TRUE(colorNear(tinted->colorAtPixel(30, 20), {0, 0, 0}, 0));

    // Over a dark grey (64) the overlay mode darkens the red: 2 × 1 × 0.25.
    const auto overlaid = shape->tinted(Color::redColor(), true);
    // The product 0.5 is 128 as a byte; green and blue stay 0, as the tint has none.
    EXPECT_TRUE(colorNear(overlaid->colorAtPixel(5, 20), {128, 0, 0}, 255, 3));
    EXPECT_TRUE(colorNear(overlaid->colorAtPixel(30, 20), {0, 0, 0}, 0));
}

TEST(ImageOperationsTest, PngBytesAndFilesRoundTrip) {
    velmora::test::TempHome home;
    const auto image = bands({Color::redColor(), Color::withRGB255(27, 41, 200, 0.5)}, 3, 2);
    // Nothing here creates the directory `out`, so writing the file has to.
    const std::filesystem::path file = home.path() / "out" / "bands.png";
    ASSERT_TRUE(image->writePng(file));
    const auto bytes = fnd::AtomicFile::read(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, image->pngData());
    const auto back = Image::fromFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 6);
    // An opaque colour must come back exactly, while the half-transparent one below may be off by
    // a rounding step or two.
    EXPECT_TRUE(colorNear(back->colorAtPixel(0, 0), {255, 0, 0}, 255, 0));
    EXPECT_TRUE(colorNear(back->colorAtPixel(5, 1), {27, 41, 200}, 128, 2));

    // Only the scale changes, not the pixels: the same 6 x 2 pixels now measure 3 x 1 points.
    const auto retina = image->withScale(2);
    EXPECT_EQ(retina->size(), Size(3, 1));
    EXPECT_EQ(retina->colorAtPixel(0, 0), image->colorAtPixel(0, 0));
}

} // namespace
