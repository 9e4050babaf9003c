/*
 * Gives picker screens a common navigation bar and a common warning box, without keeping any
 * state. Callers pass untranslated texts, which are looked up as localization keys here.
 */
#include "Classes/alerts/KRPickerScreenStyle.h"

#include <memory>

#include "Classes/controls/KRNavigationItemBackground.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

void KRPickerScreenStyle::styleNavigationBar(ui::ViewController& screen, double titleWidth,
                                             const std::string& title, bool hugeFont) {
    // The bar belongs to the navigation controller, so its colours also apply to other screens
    // under it. Without such a controller the bar is skipped, but the title view is still set.
    if (const auto navigation = screen.navigationController()) {
        const auto& bar = navigation->navigationBar();
        bar->setTintColor(fnd::Device::systemMajorVersion() >= 7 ? gfx::Color::whiteColor()
                                                                 : gfx::Color::blackColor());
        bar->setBarStyle(ui::BarStyle::Black);
    }
    screen.navigationItem()->setTitleView(KRNavigationItemBackground::initWithFrame(
        {0, 0, titleWidth, 44}, fnd::LocalizedStrings::localizedString(title), hugeFont));
}

void KRPickerScreenStyle::showWarning(const std::string& message) {
    // The empty delegate means nobody is told when the box is dismissed, so callers can't wait for
    // an answer.
    auto alert = fnd::make<ui::AlertView>(fnd::LocalizedStrings::localizedString(kWarningTitle),
                                          fnd::LocalizedStrings::localizedString(message),
                                          std::weak_ptr<ui::AlertViewDelegate>(),
                                          fnd::LocalizedStrings::localizedString(kWarningButton));
    alert->show();
}
