/*
 * Checks that a navigation controller allows rotation through the mask of supported orientations
 * while it turns down the older question asked per orientation. The answers are read directly
 * first, then put to use by rotating the application with the controller on screen.
 */
#include <gtest/gtest.h>

#include "Classes/controls/RotatingNavigationController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

namespace rotating_navigation_test {

using RotatingNavigationControllerTest = velmora::test::UiTest;

TEST_F(RotatingNavigationControllerTest, ItTurnsToEveryOrientationButRefusesTheOldPerOrientationRule) {
    const auto navigation =
        RotatingNavigationController::initWithRootViewController(fnd::make<ui::ViewController>());
    EXPECT_TRUE(navigation->shouldAutorotate());
    // 30 is 2 + 4 + 8 + 16, four bits for the four orientations this test names.
    EXPECT_EQ(static_cast<unsigned>(navigation->supportedInterfaceOrientations()), 30u);
    EXPECT_FALSE(navigation->shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation::Portrait));

    auto window = showWindow(navigation);
    EXPECT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::PortraitUpsideDown));

    // Systems before 6 asked the old rule, which says no.
    fnd::Device::setSystemVersion("5.1");
    // The window stands upside down by now, so this asks for a real turn, and only the lowered
    // system version makes it fail.
    EXPECT_FALSE(ui::Application::shared().rotateTo(fnd::InterfaceOrientation::LandscapeRight));
}

} // namespace rotating_navigation_test
