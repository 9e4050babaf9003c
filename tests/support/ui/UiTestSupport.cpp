/*
 * Keeps UI cases independent by putting the process-wide device, application, animator, keyboard
 * and bar appearance back to a known start before and after each one. It also offers a window
 * helper, a clock to move by hand, and pixel checks with a readable description for failure
 * messages.
 */
#include "support/ui/UiTestSupport.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Recording.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace velmora::test {

namespace {

void resetUi() {
    fnd::MainLoop::main().reset();
    fnd::Device::resetForTests();
    // The scale is set after the device reset so that the reset cannot undo it.
    fnd::Device::setScale(2);
    ui::Application::shared().resetForTests();
    // The clock goes on from case to case: an animation of the last case
    // must not still be running in the next.
    ui::Animator::shared().resetForTests();
    // The focused view is process-wide state as well. Editing ends before the keyboard reset, so
    // whatever that does to the keyboard is cleared too.
    if (auto responder = ui::View::firstResponder()) {
        responder->endEditing(true);
    }
    ui::Keyboard::resetForTests();
    // What a launch sets for every bar stays with the process otherwise.
    ui::NavigationBar::setAppearanceTitleTextAttributes({});
    for (const auto metrics : {ui::BarMetrics::Default, ui::BarMetrics::LandscapePhone}) {
        ui::NavigationBar::setAppearanceBackgroundImage(nullptr, metrics);
        ui::Toolbar::setAppearanceBackgroundImage(nullptr, metrics);
    }
    ui::SearchBar::setAppearanceBackgroundImage(nullptr);
}

} // namespace

void UiTest::SetUp() {
    resetUi();
    ui::Recording::setOn(true);
}

void UiTest::TearDown() {
    resetUi();
    ui::Recording::setOn(false);
}

HeldDevice::HeldDevice(fnd::DeviceIdiom idiom, fnd::InterfaceOrientation orientation) {
    fnd::Device::setIdiom(idiom);
    fnd::Device::setStatusBarOrientation(orientation);
}

HeldDevice::~HeldDevice() {
    // The earlier state is not saved: leaving an inner holder gives a portrait phone even while an
    // outer one lives.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Phone);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
}

std::shared_ptr<ui::Window> UiTest::showWindow(std::shared_ptr<ui::ViewController> root) {
    auto window = fnd::make<ui::Window>();
    if (root) {
        window->setRootViewController(std::move(root));
    }
    window->makeKeyAndVisible();
    // Layout is forced here so that tests can read frames without first running the loop.
    window->layoutIfNeeded();
    return window;
}

void UiTest::advance(double seconds) {
    fnd::MainLoop::main().advance(seconds);
}

bool pixelIs(const gfx::Image& image, int x, int y, const gfx::Color& color, int tolerance) {
    const gfx::Color pixel = image.colorAtPixel(x, y);
    // Channels run from 0 to 1 and the tolerance from 0 to 255. With a tolerance of 3, 0.50 and
    // 0.51 match (2.55), while 0.50 and 0.52 do not (5.1).
    auto near = [&](double a, double b) { return std::abs(a - b) * 255 <= tolerance; };
    // A fully transparent pixel shows no colour, so only its alpha is compared.
    if (color.alpha() == 0) {
        return near(pixel.alpha(), 0);
    }
    return near(pixel.red(), color.red()) && near(pixel.green(), color.green()) &&
           near(pixel.blue(), color.blue()) && near(pixel.alpha(), color.alpha());
}

std::string describePixel(const gfx::Image& image, int x, int y) {
    const gfx::Color p = image.colorAtPixel(x, y);
    char text[96];
    // Colour channels print as 0 to 255 but alpha as 0 to 1: opaque red at (3,4) reads "pixel
    // (3,4) is rgba(255,0,0,1.00)". The size limit cuts longer text instead of overrunning the
    // buffer.
    std::snprintf(text, sizeof text, "pixel (%d,%d) is rgba(%.0f,%.0f,%.0f,%.2f)", x, y, p.red() * 255,
                  p.green() * 255, p.blue() * 255, p.alpha());
    return text;
}

} // namespace velmora::test
