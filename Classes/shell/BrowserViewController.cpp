/*
 * Shows a web page above a toolbar with back, forward, stop or reload, and an action for opening
 * the page outside the application. The factories build the buttons first, loadView and
 * viewDidLoad then build the views and start the load, and the web view's callbacks drive the
 * rest. The activity indicator doubles as the loading state, so it has to change before
 * updateToolbar is called. Two addresses are kept apart: url_ is loaded here and may carry the
 * session token, while outsideUrl_ is the one handed to other applications.
 */
#include "Classes/shell/BrowserViewController.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/ConfiguredHosts.h"
#include "Classes/shell/MenuButton.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/foundation/WebAddress.h"
#include "platform/graphics/Image.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/ScriptResult.h"
#include "platform/web/WebView.h"

namespace {

constexpr const char* kBrowserInterfaceFile = "BrowserViewController";
constexpr double kBrowserIndicatorSize = 20;
// The hosts of the pages the application opens here; only they may close the screen.
constexpr std::array<std::string_view, 6> kBrowserHostKeys = {
    "web_host", "help_host", "help_center_host", "community_host", "classifieds_host", "survey_address"};
// The banner is removed once when the view loads and once more after this delay, which catches one
// that was put up in between.
constexpr double kBrowserBannerRetrySeconds = 1.5;
// HTTP statuses from 400 up are client and server errors, so 404 and 503 count while a 304 does
// not.
constexpr int kFirstErrorStatus = 400;

// The script adds the class only where it is absent, so running it at both the start and the end
// of a load leaves one class. A document without an html element is left alone.
constexpr const char* kMobileClassScript =
    "var htmlElements = document.getElementsByTagName('html');if (htmlElements.length > 0) {var htmlElement "
    "= "
    "htmlElements[0];var mobileClass = 'mobile-app';if (!htmlElement.classList.contains(mobileClass)) "
    "{htmlElement.classList.add(mobileClass);}}";

// The shared banner does not show over the browser.
void removeSharedBannerForBrowser() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->removeAdsFromView();
    }
}

// The screen's actions take no argument; a bar item hands itself to its action.
void bindBrowserAction(const std::shared_ptr<ui::BarButtonItem>& item,
                       const std::shared_ptr<BrowserViewController>& screen,
                       void (BrowserViewController::*method)()) {
    // The screen owns its bar items, so an action holding the screen strongly would make a cycle
    // and neither would be freed.
    std::weak_ptr<BrowserViewController> weakScreen = screen;
    item->setAction([weakScreen, method](ui::BarButtonItem&) {
        if (const auto target = weakScreen.lock()) {
            ((*target).*method)();
        }
    });
}

} // namespace

// The views do not exist yet after construction; the web view, the cover and the toolbar are made
// in loadView.
BrowserViewController::BrowserViewController(fnd::Passkey key, std::string url, std::string outsideUrl)
    : ui::ViewController(key), url_(std::move(url)), outsideUrl_(std::move(outsideUrl)) {
    setInterfaceFileName(kBrowserInterfaceFile);
}

BrowserViewController::~BrowserViewController() {
    // The web view may be held elsewhere for longer than this screen, so it is told to stop
    // calling back. It is null when the view was never loaded.
    if (webView_) {
        webView_->setDelegate({});
    }
}

std::shared_ptr<BrowserViewController> BrowserViewController::initWithUrls(const std::string& url) {
    // An address given this way carries no added token, so the same one serves inside and outside.
    return makeBrowser(url, url);
}

std::shared_ptr<BrowserViewController> BrowserViewController::initWithPage(const std::string& page,
                                                                           const std::string& sessionToken) {
    // Only the address loaded here gets the token. The plain page goes into outsideUrl_, so
    // opening it in another application does not pass the session on.
    return makeBrowser(addressWithSessionToken(page, sessionToken), page);
}

std::shared_ptr<BrowserViewController> BrowserViewController::makeBrowser(const std::string& url,
                                                                          const std::string& outsideUrl) {
    // The buttons are bound here and not in the constructor, because their actions need a weak
    // reference to the screen and that requires a shared_ptr that already owns it.
    auto screen = fnd::make<BrowserViewController>(url, outsideUrl);
    screen->activityIndicator_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    screen->activityIndicator_->setFrame({0, 0, kBrowserIndicatorSize, kBrowserIndicatorSize});
    // The indicator vanishes when stopped, and whether it is animating is what decides between the
    // stop and the reload button.
    screen->activityIndicator_->setHidesWhenStopped(true);

    screen->backButton_ =
        ui::BarButtonItem::withImage(gfx::Image::named("left.png"), ui::BarButtonItemStyle::Plain);
    screen->backButton_->setAccessibilityLabel("Back");
    bindBrowserAction(screen->backButton_, screen, &BrowserViewController::backButtonPressed);
    screen->forwardButton_ =
        ui::BarButtonItem::withImage(gfx::Image::named("right.png"), ui::BarButtonItemStyle::Plain);
    screen->forwardButton_->setAccessibilityLabel("Forward");
    bindBrowserAction(screen->forwardButton_, screen, &BrowserViewController::forwardButtonPressed);
    // Stop and reload share one action, which looks at the indicator to see which is meant. The
    // toolbar holds only one of them at a time.
    screen->stopButton_ = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Stop);
    bindBrowserAction(screen->stopButton_, screen, &BrowserViewController::stopReloadButtonPressed);
    screen->reloadButton_ = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Refresh);
    bindBrowserAction(screen->reloadButton_, screen, &BrowserViewController::stopReloadButtonPressed);
    screen->actionButton_ = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Action);
    bindBrowserAction(screen->actionButton_, screen, &BrowserViewController::actionButtonPressed);
    return screen;
}

std::string BrowserViewController::addressWithSessionToken(const std::string& page,
                                                           const std::string& token) {
    // The token becomes the first query parameter, so the page must be passed without a query of
    // its own. Escaping keeps characters such as & in a token from ending the value early.
    return fnd::format("%@?tl_token=%@", page, fnd::UrlEscape::escapeComponent(token));
}

std::string BrowserViewController::className() const {
    return "BrowserViewController";
}

// What the screen's interface file holds: the page above a toolbar.
void BrowserViewController::loadView() {
    const gfx::Rect frame = ui::Application::shared().applicationFrame();
    auto root = fnd::make<ui::View>(gfx::Rect{0, 0, frame.width(), frame.height()});
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);

    // The page takes what the toolbar leaves: if the frame were 480 high and the toolbar 44, the
    // page would get 436 and the toolbar would start there.
    const double pageHeight = frame.height() - ui::Toolbar::kHeight;
    webView_ = fnd::make<web::WebView>(gfx::Rect{0, 0, frame.width(), pageHeight});
    webView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    webView_->setDelegate(std::static_pointer_cast<BrowserViewController>(shared_from_this()));
    root->addSubview(webView_);

    // The cover has the page's frame and is added after it, so it hides the page but leaves the
    // toolbar within reach.
    errorPageCover_ = KRLoadFailureView::initWithFrame(webView_->frame());
    errorPageCover_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
    root->addSubview(errorPageCover_);

    toolbar_ = fnd::make<ui::Toolbar>(gfx::Rect{0, pageHeight, frame.width(), ui::Toolbar::kHeight});
    // With a flexible top margin and a fixed height the toolbar stays at the bottom edge when the
    // view changes size, while the page above it stretches.
    toolbar_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                  ui::AutoresizingMask::FlexibleTopMargin);
    root->addSubview(toolbar_);
    setView(root);
}

void BrowserViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Without the tile image both views keep their own backgrounds.
    if (const auto tile = gfx::Image::named("background-tile")) {
        webView_->setBackgroundColor(gfx::Color::withPatternImage(tile));
        errorPageCover_->setBackgroundColor(gfx::Color::withPatternImage(tile));
    }
    webView_->setScalesPageToFit(true);

    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(activityIndicator_));

    webView_->loadRequest(url_);
    // The toolbar has no items until this call, so it is filled at once rather than at the first
    // callback of the load.
    updateToolbar();

    // A modal screen gets a Done button as its way out. Otherwise the menu button is shown where
    // MenuButton says it belongs, and in the remaining case the left item is left untouched.
    if (isModal()) {
        if (const auto navigation = navigationController()) {
            navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
        }
        auto doneItem = ui::BarButtonItem::withTitle(fnd::LocalizedStrings::localizedString("Done"),
                                                     ui::BarButtonItemStyle::Plain);
        bindBrowserAction(doneItem, std::static_pointer_cast<BrowserViewController>(shared_from_this()),
                          &BrowserViewController::done);
        navigationItem()->setLeftBarButtonItem(doneItem);
    } else if (MenuButton::belongsOn(*this)) {
        showMenuButton();
    }

    removeSharedBannerForBrowser();
    // The delayed call captures nothing of the screen, so it does not depend on the screen still
    // being there.
    fnd::MainLoop::main().postAfter(kBrowserBannerRetrySeconds, [] { removeSharedBannerForBrowser(); });
}

void BrowserViewController::showMenuButton() {
    std::weak_ptr<BrowserViewController> weakSelf =
        std::static_pointer_cast<BrowserViewController>(shared_from_this());
    auto menuButton = MenuButton::make([weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->showMenu();
        }
    });
    // The screen's own item: it is the bar's top item whenever the screen
    // shows, also when the view loads before a push has finished.
    auto item = navigationItem();
    item->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(menuButton));
}

void BrowserViewController::updateToolbar() {
    // There is nothing to update until loadView has made the web view; the toolbar is made in the
    // same place.
    if (!webView_) {
        return;
    }
    backButton_->setEnabled(webView_->canGoBack());
    forwardButton_->setEnabled(webView_->canGoForward());
    // The choice follows the indicator, so callers start or stop it first and call this
    // afterwards; the other way round the button would show the previous state.
    const auto& stopOrReload = activityIndicator_->isAnimating() ? stopButton_ : reloadButton_;
    toolbar_->setItems({backButton_, ui::BarButtonItem::flexibleSpace(), forwardButton_,
                        ui::BarButtonItem::flexibleSpace(), stopOrReload, ui::BarButtonItem::flexibleSpace(),
                        actionButton_},
                       true);

    std::weak_ptr<BrowserViewController> weakSelf =
        std::static_pointer_cast<BrowserViewController>(shared_from_this());
    // The title arrives later through the callback, when the screen may be gone. An empty or
    // missing title leaves the one already shown.
    webView_->evaluateJavaScript("document.title", [weakSelf](const web::ScriptResult& result) {
        const auto self = weakSelf.lock();
        const auto title = result.string();
        if (self && title && !title->empty()) {
            self->setTitle(*title);
        }
    });
}

void BrowserViewController::backButtonPressed() {
    // The history is asked again at the press, since the button's enabled state dates from the
    // last updateToolbar.
    if (webView_ && webView_->canGoBack()) {
        webView_->goBack();
    }
}

void BrowserViewController::forwardButtonPressed() {
    if (webView_ && webView_->canGoForward()) {
        webView_->goForward();
    }
}

void BrowserViewController::stopReloadButtonPressed() {
    if (!webView_) {
        return;
    }
    if (activityIndicator_->isAnimating()) {
        webView_->stopLoading();
        // The indicator is stopped here as well, so that updateToolbar below puts the reload
        // button in at once without waiting for a callback.
        activityIndicator_->stopAnimating();
    } else {
        // Reloading starts from the address the screen was opened with, whichever page the user
        // has reached since.
        webView_->loadRequest(url_);
    }
    updateToolbar();
}

void BrowserViewController::actionButtonPressed() {
    auto sheet = fnd::make<ui::ActionSheet>(
        "", std::static_pointer_cast<BrowserViewController>(shared_from_this()), fnd::localized("Cancel"), "",
        std::vector<std::string>{fnd::localized(kOpenOutsideTitle)});
    sheet->showFromBarButtonItem(actionButton_, true);
}

void BrowserViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) {
    // Only the sheet's first other button, the one for opening outside, gets past this test.
    // Cancel and any other index end here.
    if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex != sheet.firstOtherButtonIndex()) {
        return;
    }
    // openURL can also start other applications through their own schemes, so anything but a web
    // address is refused before it gets there.
    if (!fnd::isWebAddress(outsideUrl_)) {
        fnd::Log::warning("browser: only web addresses are opened outside the application");
        return;
    }
    ui::Application::shared().openURL(outsideUrl_);
}

bool BrowserViewController::webViewShouldStartLoadWithRequest(web::WebView&,
                                                              const web::NavigationRequest& request) {
    fnd::Log::info(fnd::format("should start loading request: %@", request.url));
    // The close address is a command from the page and not a page to load, so both outcomes return
    // false. Every other request is let through.
    if (request.url == kCloseAddress) {
        // The host checked is that of the page making the request, since the close address itself
        // says nothing about who asked. A page the user reached by following links elsewhere
        // cannot close the screen.
        if (!ConfiguredHosts::contains(request.sourceUrl, kBrowserHostKeys)) {
            fnd::Log::warning("browser: a page of another host may not close the screen");
            return false;
        }
        fnd::Log::info("inside if");
        if (const auto navigation = navigationController()) {
            navigation->popToRootViewController(true);
        }
        return false;
    }
    return true;
}

void BrowserViewController::webViewDidStartLoad(web::WebView&) {
    // A new load takes away the cover of an earlier error, so a retry shows the page again.
    errorPageCover_->hide();
    // The indicator starts before the toolbar is updated, which is what brings up the stop button.
    activityIndicator_->startAnimating();
    updateToolbar();
    markPageForMobile();
}

void BrowserViewController::webViewDidFinishLoad(web::WebView&) {
    activityIndicator_->stopAnimating();
    updateToolbar();
    // At the start of a load the page on screen is still the old one; the
    // new page gets its class once it is there.
    markPageForMobile();
    // A page that answers with an error status still finishes loading as far as the web view is
    // concerned, so the status has to be looked at here.
    if (webView_->httpStatus() >= kFirstErrorStatus) {
        coverErrorPage();
    }
}

void BrowserViewController::coverErrorPage() {
    fnd::Log::warning(
        fnd::format("browser: the page %@ answered with HTTP %d", webView_->url(), webView_->httpStatus()));
    std::weak_ptr<BrowserViewController> weakSelf =
        std::static_pointer_cast<BrowserViewController>(shared_from_this());
    // The screen holds the cover and the cover is given this retry action, so the action refers to
    // the screen weakly. The retry loads url_, as the reload button does, and the cover goes once
    // that load starts.
    errorPageCover_->showWithText(fnd::LocalizedStrings::localizedString("This page could not be loaded."),
                                  [weakSelf] {
                                      if (const auto self = weakSelf.lock()) {
                                          self->webView_->loadRequest(self->url_);
                                          self->updateToolbar();
                                      }
                                  });
}

void BrowserViewController::webViewDidFailLoadWithError(web::WebView&, const web::WebError&) {
    updateToolbar();
}

void BrowserViewController::markPageForMobile() {
    webView_->evaluateJavaScript(kMobileClassScript);
}

void BrowserViewController::done() {
    dismissViewController(false);
}

std::shared_ptr<kit::SideMenuContainer> BrowserViewController::menuContainerViewController() const {
    // The menu container is found as the parent of the navigation controller. Without a navigation
    // controller, or with a parent of another type, the result is null and showMenu does nothing.
    const auto navigation = navigationController();
    if (!navigation) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<kit::SideMenuContainer>(navigation->parentViewController());
}

void BrowserViewController::showMenu() {
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu();
    }
}

// This and shouldAutorotateToInterfaceOrientation both answer which orientations are allowed, so a
// restriction has to be made in the two together.
ui::InterfaceOrientationMask BrowserViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

bool BrowserViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}
