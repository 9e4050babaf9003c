/*
 * Lends out one kept station page after detaching it from its present parent. takeForShowing gets
 * the page from page(), which makes it on the first request, hands it to takeOut, and then tells
 * it to take up the current spot. Detaching has to come before the caller places the page, because
 * a screen has one parent at a time.
 */
#include "Classes/station/SharedStationPage.h"

#include <algorithm>
#include <vector>

#include "Classes/shell/AppDelegate.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<ui::ViewController> SharedStationPage::page(const Factory& make) {
    const auto made = [&make]() -> std::shared_ptr<ui::ViewController> {
        if (make) {
            return make();
        }
        return StationDetailViewController::initWithNibName(StationDetailViewController::kInterfaceFileName);
    };
    const auto app = AppDelegate::sharedDelegate();
    if (!app) {
        return made();
    }
    if (!app->stationDetailViewController()) {
        app->setStationDetailViewController(made());
    }
    return app->stationDetailViewController();
}

std::shared_ptr<ui::ViewController> SharedStationPage::takeForShowing(const Factory& make) {
    auto shown = page(make);
    if (shown) {
        takeOut(*shown);
    }
    // A factory may supply a screen of another class; the cast then gives null and this step is
    // passed over.
    if (const auto station = std::dynamic_pointer_cast<StationDetailViewController>(shown)) {
        station->takeCurrentSpotWhenShown();
    }
    return shown;
}

void SharedStationPage::takeOut(ui::ViewController& screen) {
    const auto parent = screen.parentViewController();
    if (!parent) {
        return;
    }
    const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(parent);
    if (!navigation) {
        if (const auto view = screen.viewIfLoaded()) {
            view->removeFromSuperview();
        }
        screen.removeFromParentViewController();
        return;
    }
    auto stack = navigation->viewControllers();
    // Works on a copy of the stack, so nothing changes until it is set back. With [list, page,
    // graph] and the page as `screen`, [list] remains. If the screen is not found, `at` is the end
    // and nothing is erased.
    const auto at = std::find_if(stack.begin(), stack.end(),
                                 [&screen](const auto& each) { return each.get() == &screen; });
    stack.erase(at, stack.end());
    navigation->setViewControllers(std::move(stack), false);
}
