/*
 * Makes an account screen from the factory registered for its kind, or from the settings
 * subsystem's own class when there is no factory or it answers null. The factories sit in one
 * array indexed by Kind, and a mutex guards both reading and replacing them.
 */
#include "Classes/shell/AccountScreens.h"

#include <array>
#include <mutex>

#include "Classes/settings/KRSettingsWizardViewController.h"
#include "Classes/settings/KRSignUpViewController.h"
#include "Classes/settings/KRUpdateAccountViewController.h"
#include "platform/ui/ViewController.h"

namespace {

std::mutex& accountScreensLock() {
    static std::mutex lock;
    return lock;
}

// Kind's value is the index, from SignUp at 0 to SettingsWizard at 2, so a further kind needs a
// larger array.
std::array<AccountScreens::Factory, 3>& accountScreenFactories() {
    static auto* factories = new std::array<AccountScreens::Factory, 3>();
    return *factories;
}

std::shared_ptr<ui::ViewController> makeSettingsAccountScreen(AccountScreens::Kind kind, bool dismissModal) {
    switch (kind) {
    case AccountScreens::Kind::SignUp: {
        auto form = KRSignUpViewController::init();
        if (dismissModal) {
            form->setDismissModal("1");
        }
        return form;
    }
    case AccountScreens::Kind::UpdateAccount:
        return KRUpdateAccountViewController::init();
    case AccountScreens::Kind::SettingsWizard:
        return KRSettingsWizardViewController::init();
    }
    return nullptr;
}

} // namespace

std::shared_ptr<ui::ViewController> AccountScreens::make(Kind kind, bool dismissModal) {
    Factory factory;
    {
        std::scoped_lock guard(accountScreensLock());
        // The factory is copied under the lock and called after its release; a factory that itself
        // calls make() or setFactory() would otherwise lock the non-recursive mutex twice.
        factory = accountScreenFactories()[static_cast<std::size_t>(kind)];
    }
    if (factory) {
        if (auto screen = factory(dismissModal)) {
            return screen;
        }
    }
    return makeSettingsAccountScreen(kind, dismissModal);
}

void AccountScreens::setFactory(Kind kind, Factory factory) {
    std::scoped_lock guard(accountScreensLock());
    accountScreenFactories()[static_cast<std::size_t>(kind)] = std::move(factory);
}
