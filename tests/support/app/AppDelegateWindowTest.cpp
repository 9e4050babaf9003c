/*
 * Gives delegate tests a key window, a plain root screen and a recording side menu on top of the
 * base fixture's data home and server. The platform singletons are reset both before and after a
 * case, because they outlive the fixture. The lookup helpers read the results back from the root
 * screen and the application's alert panels.
 */
#include "support/app/AppDelegateWindowTest.h"

#include "platform/foundation/Device.h"
#include "platform/kit/PushNotifications.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Recording.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace velmora::test {

namespace {

void resetWindowTestPlatform() {
    ui::Application::shared().resetForTests();
    kit::PushNotifications::shared().resetForTests();
    fnd::Device::resetForTests();
    fnd::Device::setScale(2);
}

} // namespace

void AppDelegateWindowTest::SetUp() {
    AppDelegateTest::SetUp();
    // The reset has to precede the lines below, or it would clear what they install.
    resetWindowTestPlatform();
    ui::Recording::setOn(true);
    ui::Application::shared().setDelegate(app);
    menu = std::make_shared<MapCommandSideMenu>();
    app->setLeftSideMenuController(menu);
    root = fnd::make<ui::ViewController>();
    window = fnd::make<ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    app->setWindow(window);
}

void AppDelegateWindowTest::TearDown() {
    resetWindowTestPlatform();
    ui::Recording::setOn(false);
    window.reset();
    root.reset();
    AppDelegateTest::TearDown();
}

std::shared_ptr<ui::ViewController> AppDelegateWindowTest::presentedScreen() const {
    // The cast gives null both when nothing is presented and when the presented screen is not a
    // navigation controller, so callers get nullptr either way.
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    return navigation ? navigation->topViewController() : nullptr;
}

std::vector<std::shared_ptr<ui::AlertView>> AppDelegateWindowTest::alertsWithTag(int tag) const {
    std::vector<std::shared_ptr<ui::AlertView>> alerts;
    // Panels of another type fail the cast and are skipped; the rest keep the application's order.
    for (const auto& panel : ui::Application::shared().alertPanels()) {
        if (const auto alert = std::dynamic_pointer_cast<ui::AlertView>(panel);
            alert && alert->tag() == tag) {
            alerts.push_back(alert);
        }
    }
    return alerts;
}

} // namespace velmora::test
