#pragma once

namespace ui {

class NavigationController;
class ViewController;

// Told when a navigation controller shows another screen on top. Every
// callback is optional.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;

    virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&,
                                                            bool animated) {
        (void)animated;
    }
    virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&,
                                                           bool animated) {
        (void)animated;
    }
};

} // namespace ui
