#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

// What the settings screens open that other parts of the application own:
// the application delegate's sign-in dialog, the update-account form, the
// in-app browser and the titled web page. The shell registers its own
// screens here; until it has, the sign-in does nothing (a console line), the
// update-account form is this subsystem's own, and both web screens are a
// plain screen showing the page in a web view. Main thread only.
class SettingsHooks {
public:
    using Action = std::function<void()>;
    using ScreenFactory = std::function<std::shared_ptr<ui::ViewController>()>;
    using BrowserFactory = std::function<std::shared_ptr<ui::ViewController>(const std::string& url)>;
    using PageOpener = std::function<void(ui::ViewController& page, const std::string& url,
                                          const std::string& title, bool hugeTitleFont)>;

    // The user-name and password dialog that signs in.
    static void showSignInView();
    // The form that turns a generated account into an e-mail account.
    static std::shared_ptr<ui::ViewController> makeUpdateAccountScreen();
    // The in-app browser on one address, to be pushed.
    static std::shared_ptr<ui::ViewController> makeBrowser(const std::string& url);
    // The titled web page screen, made once and pushed; openTitledPage loads
    // an address into it.
    static std::shared_ptr<ui::ViewController> makeTitledPage();
    static void openTitledPage(ui::ViewController& page, const std::string& url, const std::string& title,
                               bool hugeTitleFont);

    // None restores the default.
    static void setSignInView(Action action);
    static void setUpdateAccountScreen(ScreenFactory factory);
    static void setBrowser(BrowserFactory factory);
    static void setTitledPage(ScreenFactory factory, PageOpener opener);
};
