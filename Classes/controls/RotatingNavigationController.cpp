/*
 * Answers the rotation questions put to a navigation controller, whatever screen it is showing.
 */
#include "Classes/controls/RotatingNavigationController.h"

RotatingNavigationController::RotatingNavigationController(
    fnd::Passkey key, std::shared_ptr<ui::ViewController> rootViewController)
    : ui::NavigationController(key, std::move(rootViewController)) {}

std::shared_ptr<RotatingNavigationController> RotatingNavigationController::initWithRootViewController(
    std::shared_ptr<ui::ViewController> rootViewController) {
    return fnd::make<RotatingNavigationController>(std::move(rootViewController));
}

std::string RotatingNavigationController::className() const {
    return "RotatingNavigationController";
}

// Permits turning as such; the mask below says which orientations it may turn to.
bool RotatingNavigationController::shouldAutorotate() const {
    return true;
}

ui::InterfaceOrientationMask RotatingNavigationController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

// The argument is not looked at, so a caller that relies on this question alone is refused even
// the current orientation.
bool RotatingNavigationController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return false;
}
