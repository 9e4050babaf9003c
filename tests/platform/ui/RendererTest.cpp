/*
 * Renders small view trees to images and checks single pixels, so that each drawing feature is
 * seen in its result. Most trees are built from plain coloured views and sampled through a helper
 * that takes points and reports its own failures. Where a feature depends on a setting or a cached
 * picture, the same tree is rendered again after one change and the same spot is compared.
 * Expected spots lie where a right and a wrong drawing would differ in colour.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using gfx::Rect;
using ui::View;
using velmora::test::describePixel;
using velmora::test::pixelIs;

namespace renderer_test {

std::shared_ptr<View> coloured(Rect frame, Color color) {
    auto view = fnd::make<View>(frame);
    view->setBackgroundColor(color);
    return view;
}

class RendererTest : public velmora::test::UiTest {
protected:
    // At scale 2 a point (x, y) is the pixel (2x + 1, 2y + 1) well inside it.
    static bool at(const gfx::Image& image, double x, double y, const Color& color, int tolerance = 3) {
        // Assumes an image rendered at scale 2; tests that render at scale 1 call pixelIs with
        // plain pixel coordinates instead.
        const int px = static_cast<int>(x * 2) + 1, py = static_cast<int>(y * 2) + 1;
        const bool matches = pixelIs(image, px, py, color, tolerance);
        if (!matches) {
            // The failure is recorded here without ending the test, so callers can ignore the
            // result and further points are still checked.
            ADD_FAILURE() << describePixel(image, px, py) << " at point (" << x << "," << y << ")";
        }
        return matches;
    }
};

TEST_F(RendererTest, DrawsATreeAtTwiceTheScale) {
    auto root = coloured({0, 0, 100, 80}, Color::whiteColor());
    auto red = coloured({10, 10, 30, 20}, Color::redColor());
    auto hidden = coloured({0, 60, 100, 20}, Color::greenColor());
    hidden->setHidden(true);
    auto faint = coloured({50, 10, 20, 20}, Color::blackColor());
    faint->setAlpha(0.5);
    root->addSubview(red);
    root->addSubview(hidden);
    root->addSubview(faint);

    const auto image = ui::Renderer(2).render(*root);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 200);
    EXPECT_EQ(image->pixelHeight(), 160);
    at(*image, 5, 5, Color::whiteColor());
    at(*image, 20, 15, Color::redColor());
    // The red view covers pixels 20 to 79 across and 20 to 59 down. This point is pixel (79, 59),
    // its last one, and the next point falls just outside.
    at(*image, 39, 29, Color::redColor());
    at(*image, 40, 30, Color::whiteColor());
    // The hidden green view would cover this point if it were drawn.
    at(*image, 50, 70, Color::whiteColor());
    // Black at half alpha over white gives a middle grey.
    at(*image, 60, 20, Color::withWhite(0.5), 2);
}

TEST_F(RendererTest, RoundedCornersLeaveTheCornersTransparent) {
    auto card = coloured({0, 0, 60, 40}, Color::blueColor());
    card->layer().setCornerRadius(12);
    const auto image = ui::Renderer(2).render(*card);
    EXPECT_TRUE(pixelIs(*image, 0, 0, Color::clearColor())) << describePixel(*image, 0, 0);
    EXPECT_TRUE(pixelIs(*image, 119, 79, Color::clearColor())) << describePixel(*image, 119, 79);
    at(*image, 30, 20, Color::blueColor());
    // Rounding ends 12 points from each corner, so the middle of the top edge is still filled.
    at(*image, 30, 0, Color::blueColor());
}

TEST_F(RendererTest, MaskingClipsSubviewsToTheRoundedBounds) {
    auto root = coloured({0, 0, 100, 100}, Color::whiteColor());
    auto frame = coloured({20, 20, 40, 40}, Color::blueColor());
    frame->layer().setCornerRadius(10);
    // In the root's coordinates this covers 10 to 90 across and 10 to 40 down, past the blue frame
    // on three sides.
    auto overflow = coloured({-10, -10, 80, 30}, Color::redColor());
    frame->addSubview(overflow);
    root->addSubview(frame);

    auto image = ui::Renderer(2).render(*root);
    at(*image, 15, 15, Color::redColor());
    at(*image, 21, 21, Color::redColor());

    frame->setClipsToBounds(true);
    image = ui::Renderer(2).render(*root);
    at(*image, 15, 15, Color::whiteColor());
    // This point lies inside the frame's rectangle but outside its 10-point corner arc, so white
    // here means the clip follows the rounding and not just the rectangle.
    at(*image, 20.5, 20.5, Color::whiteColor());
    at(*image, 30, 30, Color::redColor());
    at(*image, 40, 50, Color::blueColor());
}

// A view that punches a clear hole into its own drawing: with a layer of
// its own the views below show through the hole; without one the hole goes
// through them too.
class HolePuncher : public View {
public:
    explicit HolePuncher(fnd::Passkey key, Rect frame) : View(key, frame) { setOpaque(false); }
    void drawRect(gfx::DrawingContext& context, const Rect&) override {
        context.setFillColor(Color::blackColor());
        context.fillRect(bounds());
        context.setBlendMode(gfx::BlendMode::Clear);
        context.fillRect({10, 10, 20, 20});
        // Puts the blend mode back so that later drawing in the same context does not go on
        // erasing.
        context.setBlendMode(gfx::BlendMode::Normal);
    }
};

TEST_F(RendererTest, ARasterizedLayerClearsOnlyItsOwnDrawing) {
    auto root = coloured({0, 0, 60, 60}, Color::redColor());
    auto cover = fnd::make<HolePuncher>(Rect(5, 5, 40, 40));
    root->addSubview(cover);
    auto image = ui::Renderer(2).render(*root);
    // The hole covers 15 to 35 points of the root. Without a layer of its own the cover erases the
    // red root as well, leaving the pixel transparent.
    at(*image, 20, 20, Color::clearColor());
    cover->layer().setShouldRasterize(true);
    image = ui::Renderer(2).render(*root);
    at(*image, 20, 20, Color::redColor());
    at(*image, 8, 8, Color::blackColor());
    at(*image, 50, 50, Color::redColor());
}

// Keeps its picture under a key set from outside, so that a change the key
// does not name shows whether the kept picture was painted.
class KeyedView : public View {
public:
    KeyedView(fnd::Passkey key, const Rect& frame) : View(key, frame) {}
    std::string pictureKey() const override { return key; }
    std::string key;
};

TEST_F(RendererTest, AKeptPictureIsDrawnAfreshOnlyWhenItsKeyOrTheScaleChanges) {
    auto root = coloured({0, 0, 100, 80}, Color::whiteColor());
    // Off the pixel grid, with a subview that reaches past the bounds.
    auto marker = fnd::make<KeyedView>(Rect(10.25, 10.25, 20, 20));
    marker->setBackgroundColor(Color::redColor());
    marker->addSubview(coloured({15, 5, 20, 10}, Color::blueColor()));
    marker->key = "red";
    root->addSubview(marker);

    auto image = ui::Renderer(2).render(*root);
    at(*image, 15, 18, Color::redColor());
    // The subview past the bounds is in the picture.
    at(*image, 40, 20, Color::blueColor());
    at(*image, 5, 5, Color::whiteColor());

    marker->setBackgroundColor(Color::greenColor());
    image = ui::Renderer(2).render(*root);
    // A change the key does not name leaves the kept picture.
    at(*image, 15, 18, Color::redColor());

    marker->key = "green";
    image = ui::Renderer(2).render(*root);
    at(*image, 15, 18, Color::greenColor());
    at(*image, 40, 20, Color::blueColor());

    marker->setBackgroundColor(Color::blackColor());
    // The key is still "green", so only the new scale can bring out the black. At scale 1 points
    // and pixels coincide, hence the direct pixel check.
    image = ui::Renderer(1).render(*root);
    EXPECT_TRUE(pixelIs(*image, 15, 18, Color::blackColor(), 3)) << describePixel(*image, 15, 18);

    // Turned, the view is drawn as a tree every time, whatever its key.
    marker->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
    // Neither the key nor the scale changes here, so yellow can only come from drawing without the
    // kept picture. A quarter turn about the centre leaves the square where it was, and pixel (20,
    // 20) is near that centre.
    marker->setBackgroundColor(Color::yellowColor());
    image = ui::Renderer(1).render(*root);
    EXPECT_TRUE(pixelIs(*image, 20, 20, Color::yellowColor(), 3)) << describePixel(*image, 20, 20);
}

TEST_F(RendererTest, LabelTextStaysInsideTheLabel) {
    auto root = coloured({0, 0, 120, 60}, Color::whiteColor());
    auto label = fnd::make<ui::Label>(Rect(10, 20, 60, 24));
    label->setText("WWWWWWWWWWWWWWW");
    root->addSubview(label);
    const auto image = ui::Renderer(2).render(*root);
    int inside = 0, outside = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const bool dark = image->colorAtPixel(x, y).red() < 0.5;
            // The label's frame in pixels at scale 2: 20 to 140 across and 40 to 88 down.
            const bool inLabel = x >= 20 && x < 140 && y >= 40 && y < 88;
            (inLabel ? inside : outside) += dark ? 1 : 0;
        }
    }
    // Enough dark pixels must be found inside, or the zero outside would also hold for a label
    // that drew nothing.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, BordersTransformsAndShadows) {
    auto root = coloured({0, 0, 100, 100}, Color::whiteColor());
    auto bordered = coloured({10, 10, 30, 30}, Color::whiteColor());
    bordered->layer().setBorderWidth(2);
    bordered->layer().setBorderColor(Color::redColor());
    auto bar = coloured({50, 20, 40, 4}, Color::blueColor());
    // The bar's centre is (70, 22), so once turned it spans 68 to 72 across and 2 to 42 down. The
    // point (60, 21) was covered only before the turn.
    bar->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
    auto lifted = coloured({10, 60, 30, 20}, Color::whiteColor());
    lifted->layer().setShadowOpacity(1);
    // With no blur and full opacity the shadow is a solid black copy 6 points lower, reaching y
    // 86. Below the view's own edge at 80 it shows alone, as at y 83.
    lifted->layer().setShadowRadius(0);
    lifted->layer().setShadowOffset({0, 6});
    root->addSubview(bordered);
    root->addSubview(bar);
    root->addSubview(lifted);

    const auto image = ui::Renderer(2).render(*root);
    at(*image, 10.5, 25, Color::redColor());
    at(*image, 25, 25, Color::whiteColor());
    // Turned upright about its centre.
    at(*image, 70, 5, Color::blueColor());
    at(*image, 60, 21, Color::whiteColor());
    at(*image, 25, 83, Color::blackColor());
    // The view covers its own shadow.
    at(*image, 25, 70, Color::whiteColor());
}

TEST_F(RendererTest, PatternBackgroundsTile) {
    gfx::ImageContext tile({2, 2}, 1);
    tile.context().setFillColor(Color::blackColor());
    tile.context().fillRect({0, 0, 1, 1});
    tile.context().fillRect({1, 1, 1, 1});
    auto root = coloured({0, 0, 8, 8}, Color::withPatternImage(tile.makeImage()));
    const auto image = ui::Renderer(1).render(*root);
    // The tile is a checkerboard of two pixels a side, so pixel (4, 4) repeats its (0, 0) and (5,
    // 4) its (1, 0), which was never filled.
    EXPECT_TRUE(pixelIs(*image, 4, 4, Color::blackColor()));
    EXPECT_TRUE(pixelIs(*image, 5, 4, Color::clearColor()));
    EXPECT_TRUE(pixelIs(*image, 5, 5, Color::blackColor()));
}

TEST_F(RendererTest, NavigationBarsUseTheInstalledDrawingHook) {
    auto screen = fnd::make<ui::ViewController>();
    screen->setTitle("Map");
    auto navigation = fnd::make<ui::NavigationController>(screen);
    auto window = showWindow(navigation);
    // The lambda runs at once and limits the hook to this one render; the hook is static, and left
    // installed it would also paint the later render and other tests' bars.
    auto image = [&] {
        ui::NavigationBar::setAppearanceDrawHook(
            [](ui::NavigationBar&, gfx::DrawingContext& context, const Rect& rect) {
                context.setFillColor(Color::redColor());
                context.fillRect(rect);
            });
        fnd::ScopeGuard uninstall([] { ui::NavigationBar::setAppearanceDrawHook(nullptr); });
        return ui::Renderer(2).render(*window);
    }();
    // The bar sits below the 20-point status bar; its left end has no title.
    at(*image, 2, 30, Color::redColor());
    // The window shows through the status bar.
    at(*image, 2, 10, Color::blackColor());

    navigation->navigationBar()->setTintColor(Color::greenColor());
    image = ui::Renderer(2).render(*window);
    // With the hook gone the bar shows its tint. The sample is just below the bar's top edge at y
    // 20, with a wider tolerance than the flat colours need.
    at(*image, 2, 21, Color::greenColor(), 10);
}

TEST_F(RendererTest, AVisibleAlertIsABoxOverADimmedWindow) {
    auto window = showWindow();
    window->setBackgroundColor(Color::whiteColor());
    auto alert = fnd::make<ui::AlertView>("Saved", "", std::weak_ptr<ui::AlertViewDelegate>(), "OK");
    alert->show();
    const auto image = ui::Renderer(2).render(*window);
    at(*image, 5, 5, Color::withWhite(0.6), 2);
    const Rect box = alert->frame();
    // The box is centred at (160, 284), the middle of 320 by 568 points.
    EXPECT_NEAR(box.midX(), 160, 1e-9);
    EXPECT_NEAR(box.midY(), 284, 1e-9);
    at(*image, box.minX() + 4, box.midY(), Color::withWhite(0.97), 3);
}

TEST_F(RendererTest, WritesPng) {
    auto root = coloured({0, 0, 10, 10}, Color::redColor());
    const auto path = std::filesystem::temp_directory_path() / "velmora-renderer-test.png";
    ASSERT_TRUE(ui::Renderer(2).writePng(*root, path));
    const auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 20);
    std::filesystem::remove(path);

    // A view made without a frame has no area, and the renderer answers with null instead of an
    // empty image, so callers must check before using the result.
    auto empty = fnd::make<View>();
    EXPECT_EQ(ui::Renderer(2).render(*empty), nullptr);
}

} // namespace renderer_test
