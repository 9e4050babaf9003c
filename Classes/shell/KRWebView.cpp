/*
 * Shows web pages under a title with a way back, and lets the pages steer the screen through the
 * addresses they load. viewDidLoad builds the web view, indicator and title, and a bar of its own
 * when no navigation controller is used. A load passes through webViewShouldStartLoadWithRequest,
 * which refuses it to close the screen or offer the sign-up form, or lets it run and takes title,
 * back label and back address from its query. cancelAction later reads that back address, and
 * webViewDidFinishLoad reveals the page.
 */
#include "Classes/shell/KRWebView.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/ConfiguredHosts.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/foundation/WebAddress.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/web/WebView.h"

namespace {

constexpr double kTitledPageBarHeight = 44;
// Where the screen's pages come from: the settings screen's help pages.
constexpr std::array<std::string_view, 2> kTitledPageHostKeys = {"help_host", "web_host"};
// Height withheld from the web view, and the distance the indicator is raised above the middle: in
// a view 568 high the page gets 480 and the indicator's top is at 284 - 88 = 196.
constexpr double kTitledPageChrome = 88;

// The value of exactly the query key `key`, up to the next "&" (or the end).
std::optional<std::string> titledPageQueryValue(const std::string& query, const std::string& key) {
    std::size_t start = 0;
    while (start <= query.size()) {
        // Without a further "&", find gives npos and min turns it into the query's length, so the
        // last pair ends there.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        // The name must match in full: for the key "backURL", neither "back=x" nor "backURL2=x" is
        // taken. A pair without "=" is skipped, and the first match wins.
        if (equals != std::string::npos && pair.compare(0, equals, key) == 0 && equals == key.size()) {
            return pair.substr(equals + 1);
        }
        // After the last pair this is one past the query's length, which ends the loop.
        start = end + 1;
    }
    return std::nullopt;
}

std::string trimmedAddress(const std::string& url) {
    const char* space = " \t\r\n";
    const auto first = url.find_first_not_of(space);
    if (first == std::string::npos) {
        return {};
    }
    return url.substr(first, url.find_last_not_of(space) - first + 1);
}

// The web engine hands every address over with its scheme in lower case (as
// the URL standard has it), so the scheme compares without regard to case
// and the rest of the address exactly.
bool isTitledPageAddress(const std::string& url, const char* expected) {
    // The expected address must contain a colon, since the comparison below starts at its
    // position.
    const std::string wanted(expected);
    const std::size_t colon = wanted.find(':');
    // The lengths are compared first, so the colon's position is sure to lie within url when the
    // rest is compared.
    if (url.size() != wanted.size() || url.compare(colon, std::string::npos, wanted, colon) != 0) {
        return false;
    }
    return fnd::TextCase::equalIgnoringCase(std::string_view(url).substr(0, colon),
                                            std::string_view(wanted).substr(0, colon));
}

} // namespace

KRWebView::KRWebView(fnd::Passkey key, bool useNavController)
    : ui::ViewController(key), useNavController_(useNavController) {}

std::shared_ptr<KRWebView> KRWebView::initWithNavigationController(bool useNavController) {
    return fnd::make<KRWebView>(useNavController);
}

void KRWebView::loadView() {
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    auto root = fnd::make<ui::View>(gfx::Rect{0, 0, screen.size.width, screen.size.height});
    const auto tile = gfx::Image::named("background-tile");
    // Without the tile image the background is a plain dark grey.
    root->setBackgroundColor(tile ? gfx::Color::withPatternImage(tile) : gfx::Color::withWhite(27.0 / 255));
    root->setMultipleTouchEnabled(false);
    setView(root);
}

void KRWebView::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto root = view();
    const gfx::Rect bounds = root->bounds();

    activityIndicator_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    activityIndicator_->setHidesWhenStopped(true);
    activityIndicator_->setFrame({bounds.size.width / 2, bounds.size.height / 2 - kTitledPageChrome, 37, 37});

    webView_ =
        fnd::make<web::WebView>(gfx::Rect{0, 0, bounds.size.width, bounds.size.height - kTitledPageChrome});
    // Not opaque and with a clear background, so that the root's tile can show through behind the
    // page.
    webView_->setOpaque(false);
    webView_->setBackgroundColor(gfx::Color::clearColor());
    webView_->setDelegate(std::static_pointer_cast<web::WebViewDelegate>(
        std::static_pointer_cast<KRWebView>(shared_from_this())));
    root->addSubview(webView_);
    // Added after the web view, so that it lies above it.
    root->addSubview(activityIndicator_);
    activityIndicator_->startAnimating();

    const double titleWidth = fnd::Device::isTablet() ? 432 : 180;
    titelView_ = KRNavigationItemBackground::initWithFrame({0, 0, titleWidth, kTitledPageBarHeight});

    // The controller keeps the button and the button keeps this handler; a strong pointer here
    // would close a cycle and neither would be freed.
    std::weak_ptr<KRWebView> weakSelf = std::static_pointer_cast<KRWebView>(shared_from_this());
    // Only this branch makes navigationBar_ and cancelBtn_. With a navigation controller both stay
    // null, which is why the other methods test them before use.
    if (!useNavController_) {
        navigationBar_ =
            fnd::make<ui::NavigationBar>(gfx::Rect{0, 20, bounds.size.width, kTitledPageBarHeight});
        navigationBar_->setBarStyle(ui::BarStyle::Black);
        navigationBar_->setTintColor(gfx::Color::blackColor());
        cancelBtn_ =
            ui::BarButtonItem::withTitle(fnd::LocalizedStrings::localizedString("Back"),
                                         ui::BarButtonItemStyle::Done, [weakSelf](ui::BarButtonItem&) {
                                             if (auto self = weakSelf.lock()) {
                                                 self->cancelAction();
                                             }
                                         });
        auto item = fnd::make<ui::NavigationItem>();
        item->setTitleView(titelView_);
        item->setLeftBarButtonItem(cancelBtn_);
        navigationBar_->setItems({item});
        root->addSubview(navigationBar_);
        return;
    }
    navigationItem()->setTitleView(titelView_);
    if (const auto navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    }
}

void KRWebView::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The web view does not exist until viewDidLoad has run. Once hidden here, it is shown again
    // by the next webViewDidFinishLoad.
    if (webView_) {
        webView_->setHidden(true);
    }
}

void KRWebView::openURL(const std::string& url, const std::string& title, bool hugeTitleFont) {
    // Asking for the view makes it load if it has not yet, and viewDidLoad creates the indicator,
    // title and web view used below.
    view();
    activityIndicator_->startAnimating();
    if (navigationBar_) {
        navigationBar_->setHidden(false);
    }
    const gfx::Rect bounds = view()->bounds();
    // The screen's own bar spans 20 to 64, so the page starts at 63, one point beneath the bar's
    // lower edge. Inside a navigation controller it starts at the top of the view.
    webView_->setFrame(
        {0, useNavController_ ? 0.0 : 63.0, bounds.size.width, bounds.size.height - kTitledPageChrome});
    titelView_->setTitle(title, hugeTitleFont);
    webView_->loadRequest(url);
}

// The form without a title hides the screen's own bar, and the page starts at 20, where that bar
// would have begun. As above, view() must come first.
void KRWebView::openURL(const std::string& url) {
    view();
    activityIndicator_->startAnimating();
    if (navigationBar_) {
        navigationBar_->setHidden(true);
    }
    const gfx::Rect bounds = view()->bounds();
    webView_->setFrame({0, 20, bounds.size.width, bounds.size.height - kTitledPageChrome});
    webView_->loadRequest(url);
}

// A web address left by the page is loaded and the screen stays open. With no back address, the
// close address, or one that is not a web address, the screen closes; the last case is also
// logged.
void KRWebView::cancelAction() {
    const bool backCloses = backURL_ && isTitledPageAddress(*backURL_, kCloseAddress);
    if (backURL_ && !backCloses && fnd::isWebAddress(*backURL_)) {
        webView_->loadRequest(*backURL_);
        return;
    }
    if (backURL_ && !backCloses) {
        fnd::Log::warning("titled page: a back address that is not a web address is not followed");
    }
    if (const auto delegate = delegate_.lock()) {
        delegate->krWebViewClose();
    }
    view()->removeFromSuperview();
}

// On a navigation stack the page leaves it: its view alone would leave the
// controller's bar over an empty screen.
void KRWebView::close() {
    // The page is popped only while it is on top. After showSignUpForm has put the form in the
    // page's place, this test keeps the form from being popped in its stead.
    const auto navigation = navigationController();
    if (navigation && navigation->topViewController().get() == this) {
        navigation->popViewController(true);
    } else {
        view()->removeFromSuperview();
    }
    if (const auto delegate = delegate_.lock()) {
        delegate->krWebViewClose();
    }
}

// On a navigation stack the form takes the page's place, so that the
// controller's back button leads back from it and a sign-up returns to the
// controller's root; otherwise its view joins the page's superview.
void KRWebView::showSignUpForm() {
    // The form is made on first need and kept, so a later request shows the same one.
    if (!signUpViewController_) {
        signUpViewController_ = AccountScreens::make(AccountScreens::Kind::SignUp);
    }
    if (const auto navigation = navigationController()) {
        auto stack = navigation->viewControllers();
        // Works on a copy of the stack, which takes effect only through setViewControllers; the
        // entries below the page keep their order.
        std::replace(stack.begin(), stack.end(), shared_from_this(), signUpViewController_);
        navigation->setViewControllers(std::move(stack), true);
        return;
    }
    if (const auto superview = view()->superview()) {
        // The form is added beside the page's view, not inside it, so it stays when close()
        // removes that view.
        superview->addSubview(signUpViewController_->view());
    }
}

bool KRWebView::webViewShouldStartLoadWithRequest(web::WebView&, const web::NavigationRequest& request) {
    // The label and the back address belong to one page. Both are reset for each request, so that
    // a page which names neither does not inherit those of the page before.
    if (cancelBtn_) {
        cancelBtn_->setTitle(fnd::LocalizedStrings::localizedString("Back"));
    }
    backURL_.reset();
    fnd::Log::info(fnd::format("should start loading request: %@", request.url));

    // Judged by the page that asks, not by the address asked for: only pages of the configured
    // hosts may close the screen, open the form or set the title and back address.
    const bool ownPage = ConfiguredHosts::contains(request.sourceUrl, kTitledPageHostKeys);
    const bool closes = isTitledPageAddress(request.url, kCloseAddress);
    // Blanks around the sign-up address are ignored, whereas the close address must match without
    // trimming.
    const bool signsUp = isTitledPageAddress(trimmedAddress(request.url), kFreeSignUpAddress);
    if ((closes || signsUp) && !ownPage) {
        fnd::Log::warning("titled page: a page of another host may not close the screen");
        return false;
    }
    if (closes) {
        close();
        return false;
    }
    if (signsUp) {
        fnd::Log::info("in free sign up block");
        // At any other access level the form is left out and the screen just closes.
        if (KRAPI::sharedKRAPI()->accessLevel() == 0) {
            // Must come before close(): it needs the page's place in the stack or its superview,
            // and close() gives up both.
            showSignUpForm();
        }
        close();
        return false;
    }
    if (ownPage) {
        applyQuery(request.url);
    }
    // Hides the old page behind the indicator until webViewDidFinishLoad shows the new one.
    webView_->setHidden(true);
    activityIndicator_->startAnimating();
    return true;
}

void KRWebView::applyQuery(const std::string& url) {
    const std::size_t mark = url.find('?');
    if (mark == std::string::npos) {
        return;
    }
    std::string query = url.substr(mark + 1);
    // Cuts off the fragment; without a "#" the whole query stays. From
    // "page?titleString=Help&backString=Menu#top" this leaves "titleString=Help&backString=Menu".
    query = query.substr(0, query.find('#'));
    if (const auto title = titledPageQueryValue(query, "titleString")) {
        titelView_->setTitle(*title, true);
    }
    if (const auto back = titledPageQueryValue(query, "backURL")) {
        // Unescaped only after the query has been split, so an "&" written as "%26" inside the
        // back address does not end its value early.
        backURL_ = fnd::UrlEscape::unescape(*back);
    }
    if (const auto label = titledPageQueryValue(query, "backString")) {
        // With a navigation controller there is no button of the screen's own, and the label has
        // no effect.
        if (cancelBtn_) {
            cancelBtn_->setTitle(*label);
        }
    }
}

void KRWebView::webViewDidFinishLoad(web::WebView&) {
    activityIndicator_->stopAnimating();
    webView_->setHidden(false);
}

ui::InterfaceOrientationMask KRWebView::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

bool KRWebView::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

void KRWebView::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    ui::ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // A turn before the view has loaded finds no web view to resize.
    if (!webView_) {
        return;
    }
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    webView_->setFrame({0, 20, screen.size.width, screen.size.height - kTitledPageChrome});
}
