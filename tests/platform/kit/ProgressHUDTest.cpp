/*
 * Exercises a progress overlay that is driven through static calls and shared by the whole
 * process. Because its state, history and overlay outlive a single test, the fixture resets them
 * before and after each one. The tests follow a show through its stay, its dismissal and its fade,
 * moving the clock by hand, and look both at the reported state and at the overlay in the window.
 * Others cover calls from worker threads, touches, the bounded history and the rendered picture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SpinnerView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using kit::ProgressHUD;
using kit::ProgressHUDDisplay;
using kit::ProgressHUDMaskType;

namespace progress_hud_test {

// Puts one large button under the overlay, so that counting its taps tells whether a touch came
// through.
class ProgressHUDTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Clears what an earlier test may have left before this test's window is created.
        ProgressHUD::resetForTests();
        screen = fnd::make<ui::ViewController>();
        window = showWindow(screen);
        screen->view()->setBackgroundColor(Color::whiteColor());
        // Covers the screen from y 20 down, so a tap almost anywhere reaches it unless the overlay
        // takes the touch.
        button = fnd::make<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 20, 320, 548));
        button->addTarget([this](ui::Control&) { ++buttonTaps; }, ui::ControlEvent::TouchUpInside);
        screen->view()->addSubview(button);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the overlay goes before the base fixture is torn
        // down.
        ProgressHUD::resetForTests();
        UiTest::TearDown();
    }

    // Finding the text is not enough. During a fade the overlay is still in the window, so its
    // label can be present and yet invisible.
    bool shows(const std::string& text) const {
        auto found = ui::Driver(window).findByText(text);
        return found && ui::Driver(window).isVisible(*found);
    }
    bool spinnerVisible() const { return ui::Driver(window).findOfType<kit::SpinnerView>() != nullptr; }
    // Also copes with there being no overlay yet, which counts as not in the window.
    bool overlayInWindow() const {
        auto overlay = ProgressHUD::overlay();
        return overlay && overlay->superview() == window;
    }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Button> button;
    int buttonTaps = 0;
};

TEST_F(ProgressHUDTest, EachDisplayShowsItsSignAndTextAndOnlyTheResultsGoByThemselves) {
    // The show call is kept as a function so that it runs inside the loop, and the last field
    // tells whether the display ends without a dismissal.
    struct Case {
        const char* name;
        std::function<void()> show;
        ProgressHUDDisplay display;
        std::string status;
        bool spinner;
        bool goesByItself;
    };
    const Case cases[] = {
        {"plain", [] { ProgressHUD::show(); }, ProgressHUDDisplay::Progress, "", true, false},
        {"with status", [] { ProgressHUD::showWithStatus("Loading..."); }, ProgressHUDDisplay::Progress,
         "Loading...", true, false},
        {"success", [] { ProgressHUD::showSuccessWithStatus("Login Success"); }, ProgressHUDDisplay::Success,
         "Login Success", false, true},
        {"error", [] { ProgressHUD::showErrorWithStatus("Failed Login"); }, ProgressHUDDisplay::Error,
         "Failed Login", false, true},
        {"image",
         [] {
             ProgressHUD::showImage(gfx::Image::filled({40, 40}, Color::yellowColor()),
                                    "Saved added to Favorites");
         },
         ProgressHUDDisplay::Image, "Saved added to Favorites", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        EXPECT_TRUE(ProgressHUD::isVisible());
        EXPECT_EQ(ProgressHUD::state().display, c.display);
        EXPECT_EQ(ProgressHUD::state().status, c.status);
        EXPECT_TRUE(overlayInWindow());
        // The plain case has no text to look for.
        if (!c.status.empty()) {
            EXPECT_TRUE(shows(c.status)) << ui::Driver(window).dump();
        }
        EXPECT_EQ(spinnerVisible(), c.spinner);

        // Checks just before and just after the end of the stay. For "Login Success" that is 1.5
        // seconds: at 1.49 every display is still up, at 1.51 the results are gone and the two
        // progress cases remain.
        const double stays = ProgressHUD::displayDurationForStatus(c.status);
        advance(stays - 0.01);
        EXPECT_TRUE(ProgressHUD::isVisible());
        advance(0.02);
        EXPECT_EQ(ProgressHUD::isVisible(), !c.goesByItself);
        // Ends the progress cases; the results have already gone by themselves. The fade then has
        // to run out so that the next case starts without an overlay in the window.
        ProgressHUD::dismiss();
        advance(ProgressHUD::kFadeDuration);
        EXPECT_FALSE(overlayInWindow());
    }
}

TEST_F(ProgressHUDTest, DismissHidesAtOnceAndLeavesTheWindowWhenTheFadeEnds) {
    ProgressHUD::showWithStatus("Searching");
    ProgressHUD::dismiss();
    EXPECT_FALSE(ProgressHUD::isVisible());
    EXPECT_FALSE(shows("Searching")) << "faded out at once, as every animation ends";
    // Not visible and not in the window are two separate moments: the state changes with the call,
    // the removal waits for the fade.
    EXPECT_TRUE(overlayInWindow());
    advance(ProgressHUD::kFadeDuration);
    EXPECT_FALSE(overlayInWindow());

    // A show during the fade keeps the overlay; a second dismissal changes nothing.
    ProgressHUD::show();
    ProgressHUD::dismiss();
    // Comes while the fade of the dismissal above is still pending. Waiting twice the fade time
    // proves that the pending removal no longer takes the overlay away.
    ProgressHUD::showWithStatus("Loading");
    advance(ProgressHUD::kFadeDuration * 2);
    EXPECT_TRUE(overlayInWindow());
    EXPECT_TRUE(shows("Loading"));
    ProgressHUD::dismiss();
    // Dismissing what is already hidden must not add a record either.
    const auto records = ProgressHUD::history().size();
    ProgressHUD::dismiss();
    EXPECT_EQ(ProgressHUD::history().size(), records);

    // A new show replaces a result before it goes by itself, and does not go with it.
    ProgressHUD::showErrorWithStatus("Request Failed");
    // Less than the shortest stay of 1.5 seconds, so the error is still up when it is replaced.
    advance(1);
    ProgressHUD::showWithStatus("Obtaining Pro Forecasts");
    // Longer than the longest stay of 5 seconds, so a timer left over from the error would have
    // fired by now.
    advance(10);
    EXPECT_TRUE(ProgressHUD::isVisible());
    EXPECT_EQ(ProgressHUD::state().status, "Obtaining Pro Forecasts");
}

TEST_F(ProgressHUDTest, ShowsAskedForOnAnotherThreadArriveOnTheMainThread) {
    std::thread worker([] { ProgressHUD::showErrorWithStatus("Request Failed"); });
    // Once joined, the worker has made its request, so the check that follows shows that it waits
    // for the main loop and is not merely late.
    worker.join();
    EXPECT_FALSE(ProgressHUD::isVisible()) << "not before the main loop runs";
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(ProgressHUD::state().display, ProgressHUDDisplay::Error);
    EXPECT_TRUE(shows("Request Failed"));

    // Each thread is joined before the next one starts, which fixes the order of the requests. Run
    // the other way round, they would leave the loading display up.
    std::thread([] { ProgressHUD::showWithStatus("Loading..."); }).join();
    std::thread([] { ProgressHUD::dismiss(); }).join();
    fnd::MainLoop::main().runPending();
    EXPECT_FALSE(ProgressHUD::isVisible());
}

// A screen ends its own loading with a dismissal; a reply reaching a screen in
// the background must not take the user's message from another one.
TEST_F(ProgressHUDTest, ADismissalLeavesAMessageItsTime) {
    // The three displays that end by themselves. The image one passes no image, and its text must
    // show all the same.
    const std::function<void()> messages[] = {
        [] { ProgressHUD::showSuccessWithStatus("Login Success"); },
        [] { ProgressHUD::showErrorWithStatus("Failed Login"); },
        [] { ProgressHUD::showImage(nullptr, "Saved added to Favorites"); },
    };
    for (const auto& showMessage : messages) {
        showMessage();
        const std::string status = ProgressHUD::state().status;
        SCOPED_TRACE(status);
        // Unlike a loading display, a message ignores this call: after a full fade time its text
        // is still visible.
        ProgressHUD::dismiss();
        advance(ProgressHUD::kFadeDuration);
        EXPECT_TRUE(shows(status));
        // With the fade time already spent, this passes the end of the message's stay, so it goes
        // by its own timer.
        advance(ProgressHUD::displayDurationForStatus(status));
        EXPECT_FALSE(ProgressHUD::isVisible());
    }
}

TEST_F(ProgressHUDTest, OnlyAMaskTakesTheTouchesMeantForTheScreenBeneath) {
    // The number of taps the button should get while the overlay is up.
    struct Case {
        ProgressHUDMaskType mask;
        int taps;
    };
    const Case cases[] = {{ProgressHUDMaskType::None, 1},
                          {ProgressHUDMaskType::Clear, 0},
                          {ProgressHUDMaskType::Black, 0},
                          {ProgressHUDMaskType::Gradient, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mask));
        // The fixture lives through all the cases, so the count starts again for each.
        buttonTaps = 0;
        ProgressHUD::show(c.mask);
        EXPECT_EQ(ProgressHUD::state().maskType, c.mask);
        ui::Driver(window).tapPoint({40, 500});
        EXPECT_EQ(buttonTaps, c.taps);
        ProgressHUD::dismiss();
        ui::Driver(window).tapPoint({40, 500});
        // This second tap comes during the fade, with the overlay still in the window. Without a
        // mask the count goes from 1 to 2, with a mask from 0 to 1.
        EXPECT_EQ(buttonTaps, c.taps + 1) << "a dismissed overlay takes nothing";
        advance(ProgressHUD::kFadeDuration);
    }
}

TEST_F(ProgressHUDTest, TheHistoryKeepsTheNewestChangesOnly) {
    ProgressHUD::showWithStatus("first");
    // Together with the first show and the dismissal this makes 102 changes, more than the history
    // is expected to hold.
    for (int i = 0; i < 100; ++i) {
        ProgressHUD::showWithStatus("step " + std::to_string(i));
    }
    ProgressHUD::dismiss();
    const auto history = ProgressHUD::history();
    ASSERT_EQ(history.size(), ProgressHUD::kHistoryLimit);
    EXPECT_EQ(history[history.size() - 2].status, "step 99");
    EXPECT_EQ(history.back().display, ProgressHUDDisplay::Hidden);
    // The dismissal takes one place, which leaves the limit less one for the steps ending at 99.
    // With a limit of 10, for instance, the oldest kept would be step 91, that is 100 - 10 + 1.
    EXPECT_EQ(history.front().status, "step " + std::to_string(100 - ProgressHUD::kHistoryLimit + 1));

    // Without a window the state still changes; the overlay joins the next key window.
    ProgressHUD::resetForTests();
    window->removeFromSuperview();
    // Removing the window from its superview is followed by a reset of the application, so that no
    // key window is left for the overlay to join.
    ui::Application::shared().resetForTests();
    ProgressHUD::showSuccessWithStatus("Spot saved to active profile.");
    EXPECT_EQ(ProgressHUD::state().display, ProgressHUDDisplay::Success);
    EXPECT_EQ(ProgressHUD::overlay()->superview(), nullptr);
    // Held in a variable both to keep the window at hand and to compare it with the overlay's
    // superview after the next show.
    auto next = showWindow(fnd::make<ui::ViewController>());
    ProgressHUD::showErrorWithStatus("Unable to save spot to active profile.");
    EXPECT_EQ(ProgressHUD::overlay()->superview(), next);
}

TEST_F(ProgressHUDTest, ResultsStayLongerForLongerTexts) {
    struct Case {
        std::string status;
        double seconds;
    };
    // The values fit 0.5 seconds plus 0.06 per character, held between 1.5 and 5. Thirty
    // characters give 0.5 + 1.8 = 2.3; the 13 of "Login Success" give 1.28, raised to 1.5; 500
    // give 30.5, cut to 5.
    const Case cases[] = {
        {"", 1.5},
        {"Login Success", 1.5},
        {std::string(30, 'x'), 2.3},
        // Characters count, not bytes.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         2.0},
        {std::string(500, 'x'), 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A small tolerance, because sums of such decimal fractions are not exact in binary.
        EXPECT_NEAR(ProgressHUD::displayDurationForStatus(c.status), c.seconds, 1e-9);
    }
}

TEST_F(ProgressHUDTest, TheOverlayRendersItsMaskBoxAndSign) {
    ProgressHUD::showWithStatus("Logging In", ProgressHUDMaskType::Black);
    // The box frame read below and the picture both depend on a finished layout.
    window->layoutIfNeeded();
    auto image = ui::Renderer(1).render(*window);
    ASSERT_TRUE(image);
    const std::filesystem::path dir(testing::TempDir());
    image->writePng(dir / "progress-overlay-mask.png");
    const gfx::Rect box = ProgressHUD::overlay()->boxFrame();
    EXPECT_TRUE(velmora::test::pixelIs(*image, 20, 300, Color::withWhite(0.5), 2))
        << "half-black mask over the white screen: " << velmora::test::describePixel(*image, 20, 300);
    // Four points in from the left edge at half height: inside the box, but beside its text and
    // sign.
    const int boxX = static_cast<int>(box.minX()) + 4, boxY = static_cast<int>(box.midY());
    // The box lets a fifth of the background through: 0.2 of the mask's 0.5 grey gives 0.1 here,
    // and 0.2 of plain white gives the 0.2 expected for the success box below.
    EXPECT_TRUE(velmora::test::pixelIs(*image, boxX, boxY, Color::withWhite(0.1), 2))
        << "the box over the mask: " << velmora::test::describePixel(*image, boxX, boxY);

    // Replaces the masked display directly. No mask is given this time, so the earlier one must
    // not linger.
    ProgressHUD::showSuccessWithStatus("Login Success");
    window->layoutIfNeeded();
    image = ui::Renderer(1).render(*window);
    image->writePng(dir / "progress-overlay-success.png");
    RecordProperty("screenshot", (dir / "progress-overlay-success.png").string());
    // Read again, since the new text and sign may give the box another size.
    const gfx::Rect successBox = ProgressHUD::overlay()->boxFrame();
    EXPECT_TRUE(velmora::test::pixelIs(*image, 20, 300, Color::whiteColor()))
        << "no mask: " << velmora::test::describePixel(*image, 20, 300);
    // The tick's long stroke passes through (17.5, 14) of its 28-point sign,
    // which stands centred above the text.
    const double signLeft = successBox.midX() - 14;
    const auto tickX = static_cast<int>(signLeft + 17.5);
    bool white = false;
    // Only the column is known, so the scan goes down it until a white pixel turns up. It stops at
    // half height to keep the text below from being taken for the tick.
    for (int y = static_cast<int>(successBox.minY()); y < static_cast<int>(successBox.midY()) && !white;
         ++y) {
        white = velmora::test::pixelIs(*image, tickX, y, Color::whiteColor(), 20);
    }
    EXPECT_TRUE(white) << "the white tick in the box's upper half";
    EXPECT_TRUE(velmora::test::pixelIs(*image, static_cast<int>(successBox.minX()) + 4,
                                       static_cast<int>(successBox.midY()), Color::withWhite(0.2), 2))
        << "the box over white: "
        << velmora::test::describePixel(*image, static_cast<int>(successBox.minX()) + 4,
                                        static_cast<int>(successBox.midY()));
}

} // namespace progress_hud_test
