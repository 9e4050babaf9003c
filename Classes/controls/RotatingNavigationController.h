#pragma once

#include <memory>
#include <string>

#include "platform/ui/NavigationController.h"

// The navigation controller at the centre of the side-menu container: it
// turns with the device to every orientation. Systems before 6 asked each
// orientation separately; that rule answers no.
class RotatingNavigationController : public ui::NavigationController {
public:
    explicit RotatingNavigationController(fnd::Passkey,
                                          std::shared_ptr<ui::ViewController> rootViewController = nullptr);

    static std::shared_ptr<RotatingNavigationController>
    initWithRootViewController(std::shared_ptr<ui::ViewController> rootViewController);

    std::string className() const override;

    bool shouldAutorotate() const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
};
