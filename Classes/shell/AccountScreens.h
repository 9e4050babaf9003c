#pragma once

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

// The account screens of the settings subsystem that the application shell
// opens: the sign-up form, the update-account form and the first-run
// wizard, each a new instance. A factory set here (tests, a host) takes the
// place of the settings subsystem's screen.
class AccountScreens {
public:
    enum class Kind { SignUp, UpdateAccount, SettingsWizard };
    // `dismissModal` is the sign-up form's "shown over the window, closes
    // itself" flag; the other screens ignore it.
    using Factory = std::function<std::shared_ptr<ui::ViewController>(bool dismissModal)>;

    static std::shared_ptr<ui::ViewController> make(Kind kind, bool dismissModal = false);
    // None restores the settings subsystem's screen.
    static void setFactory(Kind kind, Factory factory);
};
