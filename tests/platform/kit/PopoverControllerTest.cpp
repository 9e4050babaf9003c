/*
 * Presents a popover in a test window and checks where it stands, how it closes and what it
 * paints. The fixture's show() builds window, content and popover but presents nothing, so each
 * test first sets a content size and then presents. The content controller and the test share one
 * event log, whose order of entries is the order of appearance calls and taps. Time moves only
 * when a test calls advance(), which is how the state during an animation can be told from the
 * state after it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/kit/PopoverController.h"
#include "platform/kit/PopoverView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using gfx::Point;
using gfx::Size;
using kit::PopoverArrowDirection;
using kit::PopoverController;
using velmora::test::EventLog;

namespace popover_controller_test {

// Content for the popover that writes each appearance call and each tap on its button into the
// caller's log. It keeps a reference, so the log has to outlive it.
class Chooser : public ui::ViewController {
public:
    Chooser(fnd::Passkey key, EventLog& log) : ui::ViewController(key), log_(log) {}
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::greenColor());
        // Covers only the top left 60 by 30 points, which leaves the centre of the content plain
        // green for the pixel check.
        button = fnd::make<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 0, 60, 30));
        button->setTitle("Step 3", ui::ControlState::Normal);
        button->addTarget([this](ui::Control&) { log_.push_back("row chosen"); },
                          ui::ControlEvent::TouchUpInside);
        view()->addSubview(button);
    }
    void viewWillAppear(bool) override { log_.push_back("will appear"); }
    void viewDidAppear(bool) override { log_.push_back("did appear"); }
    void viewWillDisappear(bool) override { log_.push_back("will disappear"); }
    void viewDidDisappear(bool) override { log_.push_back("did disappear"); }

    std::shared_ptr<ui::Button> button;

private:
    EventLog& log_;
};

class PopoverControllerTest : public velmora::test::UiTest {
protected:
    // Builds everything anew without presenting it. The placement test calls this once per case,
    // after setting the idiom, so that window and popover are created under that idiom.
    void show() {
        screen = fnd::make<ui::ViewController>();
        window = showWindow(screen);
        screen->view()->setBackgroundColor(Color::whiteColor());
        chooser = fnd::make<Chooser>(log);
        popover = fnd::make<PopoverController>(chooser);
        popover->setTitle("Available Time Steps");
        popover->setCornerRadius(5);
        // The base colour that the rendering test expects in the arrow and the border.
        popover->setTintColor(Color::blackColor());
        popover->setGradient(true);
    }

    // Declared ahead of the chooser and therefore destroyed after it, since the chooser refers to
    // it.
    EventLog log;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Chooser> chooser;
    std::shared_ptr<PopoverController> popover;
};

TEST_F(PopoverControllerTest, StandsBelowOrAboveItsPointAndShrinksToTheWindow) {
    // The direction is that of the arrow: Down means the popover stands above its point, Up means
    // below. The last size is what the content really gets after any shrinking.
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        Point point;
        Size content;
        PopoverArrowDirection direction;
        Size shown;
    };
    const Case cases[] = {
        // Phone portrait: 300 points between the margins, so 288 for content.
        {"time steps from a bottom toolbar",
         fnd::DeviceIdiom::Phone,
         {160, 540},
         {320, 250},
         PopoverArrowDirection::Down,
         {288, 250}},
        {"room below", fnd::DeviceIdiom::Phone, {60, 80}, {200, 250}, PopoverArrowDirection::Up, {200, 250}},
        {"little room either way: the larger side, shortened",
         fnd::DeviceIdiom::Phone,
         {160, 300},
         {200, 400},
         PopoverArrowDirection::Down,
         {200, 222}},
        {"tablet keeps its size",
         fnd::DeviceIdiom::Tablet,
         {384, 980},
         {320, 400},
         PopoverArrowDirection::Down,
         {320, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before show(), which creates the window.
        fnd::Device::setIdiom(c.idiom);
        show();
        popover->setPopoverContentSize(c.content);
        // Presented without animation, so the frame can be measured at once. The assertion stops
        // the test here because the geometry below means nothing for a popover that is not up.
        ASSERT_TRUE(popover->presentPopoverFromPoint(c.point, window, false));
        EXPECT_TRUE(popover->isPopoverVisible());
        EXPECT_EQ(popover->arrowDirection(), c.direction);
        // The requested size is for the content alone; the title bar, border and arrow come on top
        // of it.
        EXPECT_EQ(chooser->view()->bounds().size, c.shown);

        const gfx::Rect frame = popover->popoverFrame();
        // The popover's whole frame, arrow included, must stay inside the window's content area
        // less the margin on each side.
        const gfx::Rect area =
            window->contentFrame().insetBy(PopoverController::kMargin, PopoverController::kMargin);
        EXPECT_GE(frame.minX(), area.minX());
        EXPECT_LE(frame.maxX(), area.maxX());
        EXPECT_GE(frame.minY(), area.minY());
        EXPECT_LE(frame.maxY(), area.maxY());
        // The arrow's tip is the point.
        EXPECT_DOUBLE_EQ(c.direction == PopoverArrowDirection::Up ? frame.minY() : frame.maxY(), c.point.y);
        // The arrow position counts from the popover's left edge. It must follow the point even
        // when the frame cannot be centred on it: at x 60, content 200 wide would start at 60 -
        // 100 = -40, so the frame moves right and the arrow sits left of its middle.
        EXPECT_DOUBLE_EQ(frame.minX() + popover->popoverView()->arrowPosition(), c.point.x);
        popover->dismissPopoverAnimated(false);
    }
}

TEST_F(PopoverControllerTest, ATapOutsideClosesItAndTellsTheOwnerWhileTheContentTakesItsOwnTaps) {
    show();
    int dismissedByUser = 0;
    popover->setOnDismissedByUser([&dismissedByUser] { ++dismissedByUser; });
    popover->setPopoverContentSize({200, 150});
    // Animated, so the content has only been told that it will appear; the second call comes once
    // the animation time has passed.
    popover->presentPopoverFromPoint({160, 540}, window, true);
    EXPECT_EQ(log, EventLog{"will appear"});
    advance(PopoverController::kAnimationDuration);
    EXPECT_EQ(log, (EventLog{"will appear", "did appear"}));

    ui::Driver driver(window);
    EXPECT_TRUE(driver.findByText("Available Time Steps"));
    EXPECT_TRUE(driver.tapText("Step 3"));
    // Converting to a null view gives window coordinates, which is what the driver taps in. A tap
    // on the title bar belongs to the popover and must not count as one outside.
    EXPECT_TRUE(driver.tapPoint(popover->popoverView()->convertPointToView({20, 10}, nullptr)))
        << "the title bar";
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(dismissedByUser, 0);

    // Content 200 wide around x 160 begins near x 60, so x 20 lies outside the popover. Visibility
    // and the owner's callback change on the tap itself, while the disappearance is complete only
    // after the fade.
    driver.tapPoint({20, 60});
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(dismissedByUser, 1);
    advance(PopoverController::kAnimationDuration);
    // The button's entry stands before the disappearance, and the popover was still visible after
    // it: choosing a row does not close the popover by itself.
    EXPECT_EQ(log, (EventLog{"will appear", "did appear", "row chosen", "will disappear", "did disappear"}));
    EXPECT_FALSE(driver.findByText("Available Time Steps"));

    // Closed by code: the completion runs after the fade, the owner hears nothing more.
    log.clear();
    // Without animation both appearance calls are logged before this returns, as the log checked
    // below shows.
    popover->presentPopoverFromPoint({160, 540}, window, false);
    int completions = 0;
    popover->dismissPopoverAnimated(true, [&completions] { ++completions; });
    EXPECT_EQ(completions, 0);
    advance(PopoverController::kAnimationDuration);
    EXPECT_EQ(completions, 1);
    // Still the one from the tap: a dismissal by code does not reach the user callback.
    EXPECT_EQ(dismissedByUser, 1);
    EXPECT_EQ(log, (EventLog{"will appear", "did appear", "will disappear", "did disappear"}));

    // Not shown: nothing to close, and the completion still runs.
    popover->dismissPopoverAnimated(true, [&completions] { ++completions; });
    // Runs what is due now without moving the clock, enough for a completion that has no fade to
    // wait for.
    advance(0);
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(popover->presentPopoverFromPoint({10, 10}, fnd::make<ui::View>(), false))
        << "a view in no window";
}

// Compares single pixels of a rendered window with the colours set in show(), so a change to the
// tint, the content size or the point also changes what the probes must expect.
TEST_F(PopoverControllerTest, RendersItsFrameTitleBarAndArrowInTheBaseColour) {
    show();
    popover->setPopoverContentSize({200, 150});
    popover->presentPopoverFromPoint({160, 540}, window, false);
    // At scale 1 a point is one pixel, so window coordinates serve directly as pixel positions.
    auto image = ui::Renderer(1).render(*window);
    ASSERT_TRUE(image);
    const std::filesystem::path png = std::filesystem::path(testing::TempDir()) / "popover.png";
    image->writePng(png);
    RecordProperty("screenshot", png.string());

    const gfx::Rect frame = popover->popoverFrame();
    // In window coordinates, like the popover's frame, so that both can place probes in the same
    // image.
    const gfx::Rect content = chooser->view()->convertRectToView(chooser->view()->bounds(), nullptr);
    struct Probe {
        const char* what;
        int x, y;
        Color color;
    };
    // The tip is at (160, 540). Four points higher, at y 536, the arrow is still narrow: x 160 is
    // inside it, while x 140 already shows the white screen. Two points in from the frame's left
    // edge falls within the border.
    const Probe probes[] = {
        {"outside", 20, 100, Color::whiteColor()},
        {"the arrow just above its tip", 160, 536, Color::blackColor()},
        {"beside the arrow", 140, 536, Color::whiteColor()},
        {"the border beside the content", static_cast<int>(frame.minX()) + 2,
         static_cast<int>(content.midY()), Color::blackColor()},
        {"the content", static_cast<int>(content.midX()), static_cast<int>(content.midY()),
         Color::greenColor()},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(velmora::test::pixelIs(*image, p.x, p.y, p.color, 8))
            << velmora::test::describePixel(*image, p.x, p.y);
    }
    // Eight points in and two down keeps clear of the corner, whose radius is 5. The tint is black
    // with a red part of 0, so a value above 0.15 can only come from the lightening.
    const Color titleTop =
        image->colorAtPixel(static_cast<int>(frame.minX()) + 8, static_cast<int>(frame.minY()) + 2);
    EXPECT_GT(titleTop.red(), 0.15) << "the gradient lightens the top of the title bar";
}

} // namespace popover_controller_test
