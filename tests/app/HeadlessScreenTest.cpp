/*
 * Loads a page from a test server into a web view and checks that host::HeadlessScreen gets its
 * frames drawn with no real window to show them. Each test creates the screen first, then the
 * window and the page, and then starts the load. Settling waits for the page, for up to 60
 * seconds, before the pixels or the page's frame state are checked.
 */
#include <gtest/gtest.h>

#include "app/HeadlessScreen.h"
#include "app/Settling.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "support/StandinServerFixture.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using velmora::test::describePixel;
using velmora::test::pixelIs;

namespace headless_screen_test {

class HeadlessScreenTest : public velmora::test::UiTest {
protected:
    velmora::test::StandinServer standin_;
};

// Without a window nobody shows the frames a web page renders; the screen
// still draws them as they come, so the engine goes on to the next one and
// the page appears without anything else being drawn over it.
TEST_F(HeadlessScreenTest, AWebPageShowsOnceItHasSettled) {
    host::HeadlessScreen screen;
    auto window = showWindow();
    auto page = fnd::make<web::WebView>(gfx::Rect(0, 0, 320, 480));
    // Black differs from the probed colours, so a view that shows just its own background fails
    // the checks.
    page->setBackgroundColor(Color::blackColor());
    window->addSubview(page);
    page->loadRequest(standin_.server().baseAddress() + "pages/test/first.html");

    ASSERT_TRUE(host::Settling::waitUntilSettled(60));
    EXPECT_FALSE(page->isLoading());
    const auto image = ui::Renderer(2).render(*window);
    ASSERT_TRUE(image);
    struct Probe {
        const char* what;
        int x;
        int y;
        Color color;
    };
    // The probes are in pixels at scale 2, so (600, 800) is point (300, 400), inside the 320 by
    // 480 page.
    for (const Probe& probe : {Probe{"next link", 300, 40, Color::withRGB255(0x10, 0x40, 0xd0)},
                               Probe{"close link", 300, 300, Color::withRGB255(0xd0, 0x20, 0x20)},
                               Probe{"background", 600, 800, Color::withRGB255(0x1e, 0x8c, 0x3c)}}) {
        SCOPED_TRACE(probe.what);
        EXPECT_TRUE(pixelIs(*image, probe.x, probe.y, probe.color))
            << describePixel(*image, probe.x, probe.y);
    }
}

TEST_F(HeadlessScreenTest, DrawsOnlyWhileAViewWaitsToBeDrawn) {
    host::HeadlessScreen screen;
    auto window = showWindow();
    auto page = fnd::make<web::WebView>(gfx::Rect(0, 0, 320, 480));
    window->addSubview(page);
    // A page that has loaded nothing must not count as waiting, so this comes before the load.
    EXPECT_FALSE(window->hasViewAwaitingDrawing());
    page->loadRequest(standin_.server().baseAddress() + "pages/test/first.html");
    ASSERT_TRUE(host::Settling::waitUntilSettled(60));
    // Without this check the two below would also pass for a page that never produced a frame.
    EXPECT_GT(page->frameCount(), 0u);
    EXPECT_FALSE(page->hasUndrawnFrame()) << "every frame that came was drawn";
    EXPECT_FALSE(window->hasViewAwaitingDrawing());
}

} // namespace headless_screen_test
