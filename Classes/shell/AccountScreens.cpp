#include "Classes/shell/AccountScreens.h"

#include <array>
#include <mutex>

#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Passkey.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

namespace {

std::mutex& accountScreensLock() {
    static std::mutex lock;
    return lock;
}

std::array<AccountScreens::Factory, 3>& accountScreenFactories() {
    static auto* factories = new std::array<AccountScreens::Factory, 3>();
    return *factories;
}

const char* accountScreenTitle(AccountScreens::Kind kind) {
    switch (kind) {
    case AccountScreens::Kind::SignUp:
        return "Sign Up";
    case AccountScreens::Kind::UpdateAccount:
        return "Update Account";
    case AccountScreens::Kind::SettingsWizard:
        return "Settings";
    }
    return "";
}

} // namespace

std::shared_ptr<ui::ViewController> AccountScreens::make(Kind kind, bool dismissModal) {
    Factory factory;
    {
        std::scoped_lock guard(accountScreensLock());
        factory = accountScreenFactories()[static_cast<std::size_t>(kind)];
    }
    if (factory) {
        if (auto screen = factory(dismissModal)) {
            return screen;
        }
    }
    auto screen = fnd::make<ui::ViewController>();
    screen->setTitle(fnd::LocalizedStrings::localizedString(accountScreenTitle(kind)));
    // The stand-in is shown over other screens (the first-run wizard over the
    // map): without a way out it would cover them for good.
    std::weak_ptr<ui::ViewController> weakScreen = screen;
    screen->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle(fnd::LocalizedStrings::localizedString("Done"),
                                     ui::BarButtonItemStyle::Done, [weakScreen](ui::BarButtonItem&) {
                                         if (const auto shown = weakScreen.lock()) {
                                             shown->dismissViewController(false);
                                         }
                                     }));
    return screen;
}

void AccountScreens::setFactory(Kind kind, Factory factory) {
    std::scoped_lock guard(accountScreensLock());
    accountScreenFactories()[static_cast<std::size_t>(kind)] = std::move(factory);
}
