/*
 * Keeps one table of replaceable hooks through which the settings screens reach a sign-in dialog,
 * an update-account form, a browser and a titled page. The setters fill the table, and each show,
 * make or open call looks its hook up at that moment, so a later registration affects the next
 * call. An empty hook leads to the built-in default, and so does a screen factory that answers
 * null.
 */
#include "Classes/settings/SettingsHooks.h"

#include "Classes/settings/KRUpdateAccountViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Passkey.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

namespace {

struct SettingsHookTable {
    SettingsHooks::Action signInView;
    SettingsHooks::ScreenFactory updateAccountScreen;
    SettingsHooks::BrowserFactory browser;
    SettingsHooks::ScreenFactory titledPage;
    SettingsHooks::PageOpener titledPageOpener;
};

SettingsHookTable& settingsHookTable() {
    // The table is allocated once and not deleted, so its hooks are not destroyed with the static
    // objects at exit.
    static auto* table = new SettingsHookTable();
    return *table;
}

// A page in a web view filling the screen, until the shell's web screens
// are registered.
std::shared_ptr<ui::ViewController> plainSettingsWebScreen() {
    auto screen = fnd::make<ui::ViewController>();
    screen->setView(fnd::make<web::WebView>());
    return screen;
}

void loadPlainSettingsWebScreen(ui::ViewController& screen, const std::string& url,
                                const std::string& title) {
    screen.setTitle(title);
    // A screen whose view is not a WebView gets the title and loads nothing.
    if (const auto page = std::dynamic_pointer_cast<web::WebView>(screen.view())) {
        page->setScalesPageToFit(true);
        page->loadRequest(url);
    }
}

} // namespace

void SettingsHooks::showSignInView() {
    if (const auto& action = settingsHookTable().signInView) {
        action();
        return;
    }
    fnd::Log::info("settings: no sign-in dialog is registered");
}

std::shared_ptr<ui::ViewController> SettingsHooks::makeUpdateAccountScreen() {
    if (const auto& factory = settingsHookTable().updateAccountScreen) {
        if (auto screen = factory()) {
            return screen;
        }
    }
    return KRUpdateAccountViewController::init();
}

std::shared_ptr<ui::ViewController> SettingsHooks::makeBrowser(const std::string& url) {
    if (const auto& factory = settingsHookTable().browser) {
        if (auto screen = factory(url)) {
            return screen;
        }
    }
    auto screen = plainSettingsWebScreen();
    // The default browser is loaded here, with an empty title; a default titled page comes back
    // unloaded and waits for openTitledPage().
    loadPlainSettingsWebScreen(*screen, url, "");
    return screen;
}

std::shared_ptr<ui::ViewController> SettingsHooks::makeTitledPage() {
    if (const auto& factory = settingsHookTable().titledPage) {
        if (auto screen = factory()) {
            return screen;
        }
    }
    return plainSettingsWebScreen();
}

void SettingsHooks::openTitledPage(ui::ViewController& page, const std::string& url, const std::string& title,
                                   bool hugeTitleFont) {
    if (const auto& opener = settingsHookTable().titledPageOpener) {
        opener(page, url, title, hugeTitleFont);
        return;
    }
    // A registered opener receives hugeTitleFont; the plain screen ignores it.
    loadPlainSettingsWebScreen(page, url, title);
}

void SettingsHooks::setSignInView(Action action) {
    settingsHookTable().signInView = std::move(action);
}

void SettingsHooks::setUpdateAccountScreen(ScreenFactory factory) {
    settingsHookTable().updateAccountScreen = std::move(factory);
}

void SettingsHooks::setBrowser(BrowserFactory factory) {
    settingsHookTable().browser = std::move(factory);
}

void SettingsHooks::setTitledPage(ScreenFactory factory, PageOpener opener) {
    // The two fall back separately: a factory set without an opener gives pages that
    // loadPlainSettingsWebScreen() fills, which needs their view to be a WebView.
    settingsHookTable().titledPage = std::move(factory);
    settingsHookTable().titledPageOpener = std::move(opener);
}
