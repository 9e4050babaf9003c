/*
 * Exercises drawing by painting small shapes and reading back single pixels. An ImageContext takes
 * a size in points and a scale, its DrawingContext receives state such as colour, clip, transform
 * and blend mode and then the drawing calls, and makeImage turns the canvas into an image. State
 * must be set before the call it should affect and stays until changed or restored. Coordinates
 * passed to drawing are points, while colorAtPixel takes device pixels, so at scale 2 the expected
 * positions are doubled.
 */
#include <cmath>
#include <numbers>
#include <utility>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

using gfx::BlendMode;
using gfx::Color;
using gfx::CornerRadii;
using gfx::DrawingContext;
using gfx::FillRule;
using gfx::Gradient;
using gfx::GradientExtend;
using gfx::Image;
using gfx::ImageContext;
using gfx::Path;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using velmora::test::colorNear;
using velmora::test::Rgb;

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};
// Has the same components as black. Expectations tell the two apart by the alpha passed along with
// them, 0 for an unpainted pixel.
constexpr Rgb kNothing{0, 0, 0};

TEST(DrawingContextTest, DrawsInPointsAtTheCanvasScale) {
    ImageContext canvas({20, 10}, 2);
    DrawingContext& context = canvas.context();
    context.setFillColor(Color::withWhite(27 / 255.0));
    context.fillRect(Rect(0, 0, 20, 10));
    context.setStrokeColor(Color::withWhite(41 / 255.0));
    context.setLineWidth(1);
    // A stroke lies half on either side of its path: at y = 5 with width 1 it covers 4.5 to 5.5
    // points, which are pixel rows 9 and 10.
    context.strokeLine(Point(0, 5), Point(20, 5));
    context.setFillColor(Color::redColor());
    // Covers points 2 to 5 across and 1 to 3 down, so pixels 4 to 9 and 2 to 5. The checks below
    // sample its first and last pixel and the neighbours just outside.
    context.fillRect(Rect(2, 1, 3, 2));

    const auto image = canvas.makeImage();
    ASSERT_EQ(image->pixelWidth(), 40);
    ASSERT_EQ(image->pixelHeight(), 20);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), Size(20, 10));
    EXPECT_TRUE(colorNear(image->colorAtPixel(30, 8), {27, 27, 27}, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(30, 9), {41, 41, 41}, 255, 0)) << "a 1-point line is 2 pixels";
    EXPECT_TRUE(colorNear(image->colorAtPixel(30, 10), {41, 41, 41}, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(30, 11), {27, 27, 27}, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(4, 2), kRed, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(9, 5), kRed, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(10, 5), {27, 27, 27}, 255, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(3, 2), {27, 27, 27}, 255, 0));
}

TEST(DrawingContextTest, FillRules) {
    // Two squares wound the same way: non-zero fills the inner one, even-odd leaves a hole.
    Path frame = Path::rect(Rect(0, 0, 20, 20));
    frame.addRect(Rect(5, 5, 10, 10));
    // The point (10, 10) lies inside both squares. Its winding number is 2, which non-zero fills,
    // and the even count of crossings leaves it empty under even-odd.
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        ImageContext canvas({20, 20}, 1);
        canvas.context().setFillColor(Color::blueColor());
        canvas.context().fill(frame, rule);
        const auto image = canvas.makeImage();
        const bool hole = rule == FillRule::EvenOdd;
        EXPECT_TRUE(colorNear(image->colorAtPixel(2, 2), kBlue));
        EXPECT_TRUE(colorNear(image->colorAtPixel(10, 10), hole ? kNothing : kBlue, hole ? 0 : 255));
        // Hit testing must agree with painting under the same rule.
        EXPECT_EQ(frame.contains(Point(10, 10), rule), !hole);
    }
}

TEST(DrawingContextTest, RoundedCornersAreTransparent) {
    ImageContext canvas({20, 20}, 2);
    canvas.context().setFillColor(Color::redColor());
    // The first and third radii belong to the top left and bottom right corners, and the other two
    // corners stay square.
    canvas.context().fill(Path::roundedRect(Rect(0, 0, 20, 20), CornerRadii{8, 0, 8, 0}));
    const auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(image->colorAtPixel(0, 0), kNothing, 0)) << "top left is rounded";
    EXPECT_TRUE(colorNear(image->colorAtPixel(39, 0), kRed)) << "top right is square";
    EXPECT_TRUE(colorNear(image->colorAtPixel(39, 39), kNothing, 0)) << "bottom right is rounded";
    EXPECT_TRUE(colorNear(image->colorAtPixel(0, 39), kRed));
    EXPECT_TRUE(colorNear(image->colorAtPixel(0, 20), kRed));
    // Pixel (5, 5) has its centre at 2.75 points, about 7.4 from the arc's centre at (8, 8), which
    // is just within the radius of 8.
    EXPECT_TRUE(colorNear(image->colorAtPixel(5, 5), kRed)) << "inside the arc";

    // A radius of 100 does not fit a 10 x 6 box. The outline must still fill the box exactly, from
    // x = 3 and down to y = 4 + 6 = 10.
    const Rect box = Path::roundedRect(Rect(3, 4, 10, 6), 100).boundingBox();
    EXPECT_NEAR(box.minX(), 3, 1e-6);
    EXPECT_NEAR(box.maxY(), 10, 1e-6) << "a radius beyond half the side is limited";
}

TEST(DrawingContextTest, LinearGradientEndsAndExtensions) {
    const Gradient gradient({Color::withRGB255(35, 35, 35), Color::withRGB255(4, 4, 4)}, {0, 1});
    struct Case {
        GradientExtend extend;
        bool paintsBefore, paintsAfter;
    };
    const Case cases[] = {{GradientExtend::None, false, false},
                          {GradientExtend::BeforeStart, true, false},
                          {GradientExtend::AfterEnd, false, true},
                          {GradientExtend::Both, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.extend));
        ImageContext canvas({10, 100}, 1);
        // The colours run from y = 20 to y = 80, so row 50 is about halfway between 35 and 4. Rows
        // 5 and 95 lie outside that stretch and are painted when the extension for their side is
        // on.
        canvas.context().drawLinearGradient(gradient, Point(0, 20), Point(0, 80), c.extend);
        const auto image = canvas.makeImage();
        EXPECT_TRUE(colorNear(image->colorAtPixel(5, 20), {35, 35, 35}, 255, 1));
        EXPECT_TRUE(colorNear(image->colorAtPixel(5, 50), {20, 20, 20}, 255, 2));
        EXPECT_TRUE(colorNear(image->colorAtPixel(5, 79), {4, 4, 4}, 255, 1));
        EXPECT_TRUE(colorNear(image->colorAtPixel(5, 5), {35, 35, 35}, c.paintsBefore ? 255 : 0, 1));
        EXPECT_TRUE(colorNear(image->colorAtPixel(5, 95), {4, 4, 4}, c.paintsAfter ? 255 : 0, 1));
    }
}

TEST(DrawingContextTest, ClipLimitsDrawingUntilRestored) {
    ImageContext canvas({20, 20}, 1);
    DrawingContext& context = canvas.context();
    context.setFillColor(Color::redColor());
    {
        // The returned object restores the state when it is destroyed at the closing brace. It
        // needs a name: a discarded temporary would restore at once, and the clip would not apply
        // to the fill.
        auto saved = context.savedState();
        context.clipToRect(Rect(5, 5, 10, 10));
        EXPECT_EQ(context.clipBoundingBox(), Rect(5, 5, 10, 10));
        // The fill asks for the whole canvas, but just pixels 5 to 14 in both directions may
        // change.
        context.fillRect(Rect(0, 0, 20, 20));
        context.setFillColor(Color::blueColor());
    }
    EXPECT_EQ(context.fillColor(), Color::redColor()) << "colours are part of the saved state";
    const auto clipped = canvas.makeImage();
    EXPECT_TRUE(colorNear(clipped->colorAtPixel(4, 10), kNothing, 0));
    EXPECT_TRUE(colorNear(clipped->colorAtPixel(5, 5), kRed));
    EXPECT_TRUE(colorNear(clipped->colorAtPixel(15, 10), kNothing, 0));

    // This clip is set outside a saved state, so it stays for the rest of the canvas. The corner
    // pixel lies outside the ellipse and remains empty.
    context.clipToPath(Path::ellipse(Rect(0, 0, 20, 20)));
    context.setFillColor(Color::blueColor());
    context.fillRect(Rect(0, 0, 20, 20));
    const auto round = canvas.makeImage();
    EXPECT_TRUE(colorNear(round->colorAtPixel(10, 1), kBlue));
    EXPECT_TRUE(colorNear(round->colorAtPixel(0, 0), kNothing, 0));
}

TEST(DrawingContextTest, BlendModes) {
    struct Case {
        const char* name;
        BlendMode mode;
        Color source;
        Rgb expected;
        int expectedAlpha;
    };
    // Drawn over opaque grey 128.
    const Case cases[] = {
        {"normal", BlendMode::Normal, Color::redColor().withAlpha(0.5), {191, 64, 64}, 255},
        {"multiply", BlendMode::Multiply, Color::redColor(), {128, 0, 0}, 255},
        {"copy", BlendMode::Copy, Color::redColor().withAlpha(0.5), {255, 0, 0}, 128},
        {"clear", BlendMode::Clear, Color::redColor(), {0, 0, 0}, 0},
        {"screen", BlendMode::Screen, Color::redColor(), {255, 128, 128}, 255},
        {"destination out", BlendMode::DestinationOut, Color::redColor(), {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageContext canvas({4, 4}, 1);
        DrawingContext& context = canvas.context();
        context.setFillColor(Color::withRGB255(128, 128, 128));
        context.fillRect(Rect(0, 0, 4, 4));
        // Set after the grey is down, so that the background is painted in the normal mode.
        context.setBlendMode(c.mode);
        context.setFillColor(c.source);
        // Fills the left half only. Pixel 3 must keep its grey even for Copy and Clear, which may
        // not reach beyond the shape.
        context.fillRect(Rect(0, 0, 2, 4));
        const auto image = canvas.makeImage();
        EXPECT_TRUE(colorNear(image->colorAtPixel(1, 1), c.expected, c.expectedAlpha, 2));
        EXPECT_TRUE(colorNear(image->colorAtPixel(3, 1), {128, 128, 128}, 255, 0)) << "outside the shape";
    }
}

TEST(DrawingContextTest, ClearRectIgnoresTheBlendModeAndAlpha) {
    ImageContext canvas({4, 4}, 1);
    DrawingContext& context = canvas.context();
    context.setFillColor(Color::redColor());
    context.fillRect(Rect(0, 0, 4, 4));
    context.setBlendMode(BlendMode::Multiply);
    context.setAlpha(0.5);
    // With these settings an ordinary fill would leave some red behind. Clearing goes past both
    // and leaves alpha 0 in the left two columns.
    context.clearRect(Rect(0, 0, 2, 4));
    const auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(image->colorAtPixel(1, 1), kNothing, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(2, 1), kRed));
}

TEST(DrawingContextTest, GlobalAlphaAppliesToEverythingDrawn) {
    const auto tile = Image::filled({1, 1}, Color::blueColor());
    ImageContext canvas({30, 10}, 1);
    DrawingContext& context = canvas.context();
    context.setAlpha(0.5);
    context.setFillColor(Color::redColor());
    context.fillRect(Rect(0, 0, 10, 10));
    // The one-point tile is stretched over ten points, so this checks the alpha for scaled images
    // as well as for the fill before it and the stroke after it.
    context.drawImage(*tile, Rect(10, 0, 10, 10));
    context.setStrokeColor(Color::redColor());
    context.setLineWidth(4);
    // Four points wide around y = 5, the line covers rows 3 to 6, so the sampled row 5 is fully
    // inside and its alpha of 128 comes from the global alpha alone.
    context.strokeLine(Point(20, 5), Point(30, 5));
    const auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(image->colorAtPixel(5, 5), kRed, 128, 1));
    EXPECT_TRUE(colorNear(image->colorAtPixel(15, 5), kBlue, 128, 1));
    EXPECT_TRUE(colorNear(image->colorAtPixel(25, 5), kRed, 128, 1));
}

TEST(DrawingContextTest, ImagesAreScaledIntoTheirRect) {
    // A 2 x 2 point image at scale 2: red on the left, blue on the right.
    ImageContext source({2, 2}, 2);
    source.context().setFillColor(Color::redColor());
    source.context().fillRect(Rect(0, 0, 1, 2));
    source.context().setFillColor(Color::blueColor());
    source.context().fillRect(Rect(1, 0, 1, 2));
    const auto image = source.makeImage();

    ImageContext canvas({30, 20}, 1);
    // The picture grows tenfold, which puts the border between red and blue at x = 10. The samples
    // at 2 and 17 keep clear of the blending around it.
    canvas.context().drawImage(*image, Rect(0, 0, 20, 20));
    // Given a point instead of a rectangle, the image takes its size in points: 4 x 4 pixels at
    // scale 2 cover 2 x 2 pixels on this canvas of scale 1.
    canvas.context().drawImage(*image, Point(25, 0));
    const auto result = canvas.makeImage();
    EXPECT_TRUE(colorNear(result->colorAtPixel(2, 10), kRed));
    EXPECT_TRUE(colorNear(result->colorAtPixel(0, 19), kRed)) << "edges stay opaque when scaled";
    EXPECT_TRUE(colorNear(result->colorAtPixel(17, 10), kBlue));
    EXPECT_TRUE(colorNear(result->colorAtPixel(22, 10), kNothing, 0));
    EXPECT_TRUE(colorNear(result->colorAtPixel(25, 0), kRed)) << "at its own size: 2 x 2 points";
    EXPECT_TRUE(colorNear(result->colorAtPixel(26, 1), kBlue));
    EXPECT_TRUE(colorNear(result->colorAtPixel(25, 2), kNothing, 0));
}

// A turned image with a clear border of two device pixels or more is painted
// plainly instead of through a padded fill: it must look the same as the
// padded fill of the same picture with less border.
TEST(DrawingContextTest, ATurnedImageWithAClearBorderLooksAsThePaddedFillOfItsPicture) {
    ImageContext source({30, 30}, 2);
    source.context().setFillColor(Color::redColor());
    // An inset of 1.5 points at scale 2 leaves the clear border of 3 pixels that is expected
    // below.
    source.context().fillRect(Rect(1.5, 1.5, 27, 27));
    source.context().setFillColor(Color::blueColor());
    source.context().fillRect(Rect(1.5, 1.5, 10, 20));
    const auto image = source.makeImage();
    EXPECT_EQ(image->transparentBorder(), 3);
    // Takes 2 pixels off each side of the 60-pixel image, which leaves 56 pixels and a border of 3
    // - 2 = 1.
    const auto cropped = image->croppedToPixelRect(Rect(2, 2, 56, 56));
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->transparentBorder(), 1);
    EXPECT_EQ(Image::filled({4, 4}, Color::redColor())->transparentBorder(), 0);
    // Measuring stops at a limit: a wholly clear image reports kMeasuredBorder, not half its
    // width.
    EXPECT_EQ(Image::filled({40, 40}, Color::clearColor())->transparentBorder(), Image::kMeasuredBorder);

    auto turned = [](const Image& picture, const Rect& rect) {
        ImageContext canvas({60, 60}, 2);
        // Moving to the centre, turning by 0.5 radians and moving back rotates the drawing about
        // the canvas's middle instead of its corner.
        canvas.context().translate(30, 30);
        canvas.context().rotate(0.5);
        canvas.context().translate(-30, -30);
        canvas.context().drawImage(picture, rect);
        return canvas.makeImage();
    };
    const auto plain = turned(*image, Rect(15, 15, 30, 30));
    // The crop took 2 pixels, or 1 point, off each side. Placing it 1 point further in and 2
    // points smaller puts the same picture on the same spot as the full image.
    const auto padded = turned(*cropped, Rect(16, 16, 28, 28));
    int differing = 0;
    int painted = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            const Color a = plain->colorAtPixel(x, y);
            const Color b = padded->colorAtPixel(x, y);
            // Counts pixels that were really painted. Without the check on this count, two empty
            // canvases would pass as equal.
            painted += a.alpha() > 0.5 ? 1 : 0;
            // Red and blue are weighted by alpha before they are compared. At the nearly clear
            // edge pixels the plain components mean little, and a large difference there would not
            // be visible.
            const bool same = std::abs(a.alpha() - b.alpha()) <= 3 / 255.0 &&
                              std::abs(a.red() * a.alpha() - b.red() * b.alpha()) <= 3 / 255.0 &&
                              std::abs(a.blue() * a.alpha() - b.blue() * b.alpha()) <= 3 / 255.0;
            differing += same ? 0 : 1;
        }
    }
    EXPECT_GT(painted, 2000);
    EXPECT_EQ(differing, 0);
}

TEST(DrawingContextTest, PatternColorsTileFromTheOrigin) {
    // A 2 x 1 point tile at the canvas's scale: red then blue.
    ImageContext tileCanvas({2, 1}, 2);
    tileCanvas.context().setFillColor(Color::redColor());
    tileCanvas.context().fillRect(Rect(0, 0, 1, 1));
    tileCanvas.context().setFillColor(Color::blueColor());
    tileCanvas.context().fillRect(Rect(1, 0, 1, 1));
    const auto tile = tileCanvas.makeImage();

    ImageContext canvas({10, 4}, 2);
    canvas.context().setFillColor(Color::withPatternImage(tile));
    // The fill starts at x = 3, but the pattern is anchored at 0 and repeats every 2 points. Point
    // 3 is therefore the second column of a tile, which is blue, and point 4 begins the next tile
    // with red.
    canvas.context().fillRect(Rect(3, 0, 7, 2));
    canvas.context().drawTiledImage(*tile, Rect(0, 2, 10, 2));
    const auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(image->colorAtPixel(2, 1), kNothing, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(6, 1), kBlue)) << "point 3 is a blue column: tiles start at 0";
    EXPECT_TRUE(colorNear(image->colorAtPixel(8, 1), kRed));
    EXPECT_TRUE(colorNear(image->colorAtPixel(19, 1), kBlue));
    EXPECT_TRUE(colorNear(image->colorAtPixel(0, 5), kRed));
    EXPECT_TRUE(colorNear(image->colorAtPixel(2, 5), kBlue));
}

TEST(DrawingContextTest, ShadowFallsAtItsOffset) {
    ImageContext canvas({20, 20}, 2);
    DrawingContext& context = canvas.context();
    context.setShadow(Size(3, 4), 0, Color::blackColor().withAlpha(0.5));
    context.setFillColor(Color::redColor());
    // The shape spans points 2 to 8, so its shadow spans 5 to 11 across and 6 to 12 down: pixels
    // 10 to 21 and 12 to 23. The samples below take its last pixels and the ones just past them.
    context.fillRect(Rect(2, 2, 6, 6));
    const auto sharp = canvas.makeImage();
    EXPECT_TRUE(colorNear(sharp->colorAtPixel(8, 8), kRed)) << "the shape covers its own shadow";
    EXPECT_TRUE(colorNear(sharp->colorAtPixel(20, 22), kBlack, 128, 1)) << "shadow offset is in points";
    EXPECT_TRUE(colorNear(sharp->colorAtPixel(20, 24), kNothing, 0));
    EXPECT_TRUE(colorNear(sharp->colorAtPixel(21, 23), kBlack, 128, 1));
    EXPECT_TRUE(colorNear(sharp->colorAtPixel(22, 20), kNothing, 0));

    ImageContext blurred({20, 20}, 1);
    blurred.context().setShadow(Size(0, 0), 4, Color::blackColor());
    blurred.context().setFillColor(Color::redColor());
    blurred.context().fillRect(Rect(5, 5, 10, 10));
    const auto soft = blurred.makeImage();
    EXPECT_TRUE(colorNear(soft->colorAtPixel(10, 10), kRed));
    // Row 3 lies two pixels above the square, which begins at row 5. The wide limits accept
    // different blur methods but not a missing or a solid shadow.
    const double outside = soft->colorAtPixel(10, 3).alpha();
    EXPECT_GT(outside, 0.05) << "the blur reaches beyond the shape";
    EXPECT_LT(outside, 0.6);
    EXPECT_GT(outside, soft->colorAtPixel(10, 1).alpha()) << "and fades with distance";
}

// The blur of a shadow is worked out only around the shape that casts it,
// not over the whole canvas: it still fades alike on every side, to nothing
// at the blur's reach, and a shape at the canvas's edge keeps its shadow.
TEST(DrawingContextTest, ASoftShadowFadesAlikeOnEverySideWhereverItFalls) {
    ImageContext canvas({300, 200}, 1);
    DrawingContext& context = canvas.context();
    context.setShadow(Size(20, 20), 4, Color::blackColor());
    context.setFillColor(Color::redColor());
    context.fillRect(Rect(150, 100, 10, 10));
    // This shape ends at x = -15, off the canvas. Skipping it for that reason would lose the
    // shadow, which the offset of 20 brings back into view.
    context.fillRect(Rect(-25, 170, 10, 10));
    const auto image = canvas.makeImage();
    // The first shadow's square spans pixels 170 to 179 across and 120 to
    // 129 down, clear of its shape.
    const auto alphaAt = [&](int x, int y) { return image->colorAtPixel(x, y).alpha(); };
    bool faded = false;
    for (int distance = 0; distance < 12; ++distance) {
        SCOPED_TRACE(distance);
        // The square's centre lies between pixels 174 and 175, so 169 - distance mirrors 180 +
        // distance, and columns 174 and 175 mirror each other in the vertical check.
        const double left = alphaAt(169 - distance, 125);
        EXPECT_DOUBLE_EQ(alphaAt(180 + distance, 125), left) << "right";
        EXPECT_DOUBLE_EQ(alphaAt(174, 119 - distance), alphaAt(175, 130 + distance)) << "above and below";
        faded = faded || left == 0;
    }
    EXPECT_GT(alphaAt(169, 125), 0.3);
    // Alpha must reach exactly 0 within twelve pixels. The symmetry checks alone would also pass
    // for a blur that has no end.
    EXPECT_TRUE(faded) << "the blur has a reach";
    // The second shape lies off the canvas; its shadow, spanning -5 to 4
    // across and 190 to 199 down, is the first one's where the canvas shows it.
    for (const auto& [x, y] : {std::pair{0, 188}, std::pair{4, 186}, std::pair{2, 195}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        // The two shadows have the same size and lie 170 - (-5) = 175 pixels apart across and 120
        // - 190 = -70 down, so (0, 188) corresponds to (175, 118).
        EXPECT_DOUBLE_EQ(alphaAt(x, y), alphaAt(x + 175, y - 70));
    }
    EXPECT_GT(alphaAt(0, 188), 0.05);
}

TEST(DrawingContextTest, TransformsMoveWhatIsDrawn) {
    ImageContext canvas({20, 20}, 1);
    DrawingContext& context = canvas.context();
    context.setFillColor(Color::redColor());
    {
        auto saved = context.savedState();
        context.translate(10, 10);
        // The y axis points down, so a positive quarter turn is clockwise on screen. After the
        // move, (x, y) lands at (10 - y, 10 + x), which takes (1, 0) to (10, 11).
        context.rotate(std::numbers::pi / 2);
        const gfx::AffineTransform t = context.currentTransform();
        EXPECT_NEAR(t.apply(Point(1, 0)).x, 10, 1e-9);
        EXPECT_NEAR(t.apply(Point(1, 0)).y, 11, 1e-9);
        context.fillRect(Rect(0, 0, 10, 2)); // now a vertical bar at x 8..10, y 10..20
    }
    // Leaving the block has undone both the move and the turn, so the scaling below starts from
    // the identity.
    EXPECT_TRUE(context.currentTransform().isIdentity());
    context.concat(gfx::AffineTransform::scaling(2, 2));
    context.setFillColor(Color::blueColor());
    context.fillRect(Rect(0, 0, 2, 2));
    const auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(image->colorAtPixel(9, 15), kRed));
    // An unrotated bar would have covered this pixel.
    EXPECT_TRUE(colorNear(image->colorAtPixel(12, 11), kNothing, 0));
    EXPECT_TRUE(colorNear(image->colorAtPixel(3, 3), kBlue));
    EXPECT_TRUE(colorNear(image->colorAtPixel(4, 4), kNothing, 0));
}

TEST(DrawingContextTest, DegenerateTransformDrawsNothingUntilRestored) {
    ImageContext canvas({10, 10}, 1);
    DrawingContext& context = canvas.context();
    context.setFillColor(Color::redColor());
    context.save();
    // A zero scale squeezes shapes to no width and cannot be inverted. The fill must leave no
    // mark, and neither may the one after the NaN matrix.
    context.scale(0, 1);
    context.fillRect(Rect(0, 0, 10, 10));
    context.concat(gfx::AffineTransform(NAN, 0, 0, 1, 0, 0));
    context.fillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(colorNear(canvas.makeImage()->colorAtPixel(5, 5), kNothing, 0));
    // Restoring is what makes the context usable again: the saved transform replaces the
    // degenerate one, and the red fill colour set before save still holds.
    context.restore();
    context.fillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(colorNear(canvas.makeImage()->colorAtPixel(5, 5), kRed)) << "the context still works";

    // This would be 200000 x 200000 pixels, or 40 billion. A canvas that is too large or has no
    // area can still be constructed, but makeImage returns null, so callers with computed sizes
    // must check for it.
    EXPECT_EQ(ImageContext({100000, 100000}, 2).makeImage(), nullptr) << "no canvas of gigabytes";
    EXPECT_EQ(ImageContext({0, 10}, 2).makeImage(), nullptr);
}

TEST(DrawingContextTest, DashedStrokes) {
    ImageContext canvas({16, 2}, 1);
    DrawingContext& context = canvas.context();
    context.setStrokeColor(Color::blackColor());
    context.setLineWidth(2);
    context.setLineDash({2, 2});
    // Centred on y = 1 with width 2, the line covers both rows of the canvas, so a dash is fully
    // opaque in the sampled row.
    context.strokeLine(Point(0, 1), Point(16, 1));
    const auto image = canvas.makeImage();
    for (int x = 0; x < 16; ++x) {
        // Dashes and gaps of two pixels alternate, starting with a dash: x = 0 and 1 are painted,
        // 2 and 3 are clear. Line ends that reached past the dash would show up in the gaps.
        const bool on = (x / 2) % 2 == 0;
        EXPECT_TRUE(colorNear(image->colorAtPixel(x, 1), kBlack, on ? 255 : 0)) << "x = " << x;
    }
}

TEST(DrawingContextTest, PathsAndArcs) {
    Path pie;
    // Starting at the centre joins the arc to it by a straight line, and closing the path adds the
    // other side of the slice.
    pie.moveTo(Point(10, 10));
    pie.addArc(Point(10, 10), 10, 0, std::numbers::pi / 2,
               true); // clockwise on screen: through the lower right
    pie.closePath();
    EXPECT_TRUE(pie.contains(Point(15, 15)));
    EXPECT_FALSE(pie.contains(Point(5, 5)));
    // The box fits the quarter from (10, 10) to (20, 20), not the full circle the arc is taken
    // from.
    const Rect box = pie.boundingBox();
    EXPECT_NEAR(box.minX(), 10, 1e-6);
    EXPECT_NEAR(box.maxX(), 20, 1e-6);
    EXPECT_NEAR(box.maxY(), 20, 1e-6);

    Path other;
    // The same angles with the flag off run through the other three quarters, which takes in the
    // upper left.
    other.addArc(Point(10, 10), 10, 0, std::numbers::pi / 2, false); // the long way round
    EXPECT_TRUE(other.contains(Point(5, 5)));

    // transformed returns a new path, and pie itself keeps its place for the fill below.
    const Path moved = pie.transformed(gfx::AffineTransform::translation(100, 0));
    EXPECT_TRUE(moved.contains(Point(115, 15)));
    EXPECT_FALSE(moved.contains(Point(15, 15)));
    // A path without points has a null box, which a caller can tell from a box at the origin.
    EXPECT_TRUE(Path().boundingBox().isNull());

    ImageContext canvas({20, 20}, 1);
    canvas.context().setFillColor(Color::redColor());
    canvas.context().fill(pie);
    const auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(image->colorAtPixel(14, 14), kRed));
    EXPECT_TRUE(colorNear(image->colorAtPixel(5, 14), kNothing, 0));
}

} // namespace
