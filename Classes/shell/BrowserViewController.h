#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"

namespace kit {
class SideMenuContainer;
}
namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class Toolbar;
} // namespace ui
namespace web {
class WebView;
}
class KRLoadFailureView;

// A small browser for outside pages: a web view with a toolbar (back,
// forward, reload or stop, action), a spinner in the navigation bar and the
// page's title as the screen's title. Every page it loads gets the class
// "mobile-app" on its root element; a page of one of the configured hosts
// (ConfiguredHosts) that navigates to "velmora://closeWebView" returns the
// navigation controller to its root.
// Reload and the outside browser use the start page, not the page on screen;
// the outside browser gets it without the session token. A page whose server
// answers with an error status is covered by a message saying it could not
// be loaded, with "Retry".
// Main thread only.
class BrowserViewController : public ui::ViewController,
                              public web::WebViewDelegate,
                              public ui::ActionSheetDelegate {
public:
    BrowserViewController(fnd::Passkey, std::string url, std::string outsideUrl);
    ~BrowserViewController() override;

    // The screen for one start page.
    static std::shared_ptr<BrowserViewController> initWithUrls(const std::string& url);
    // The screen for `page` with the session token (addressWithSessionToken);
    // the outside browser gets `page` itself. The token is another program's
    // to see only as long as the address is built without it, whatever `page`
    // holds: taking it out again afterwards would depend on the page's query.
    static std::shared_ptr<BrowserViewController> initWithPage(const std::string& page,
                                                               const std::string& sessionToken);
    // `page` with the session token as its "tl_token" query field, the
    // token escaped as a query value.
    static std::string addressWithSessionToken(const std::string& page, const std::string& token);

    std::string className() const override;

    const std::string& url() const { return url_; }
    // What "Open in Browser" hands over.
    const std::string& outsideUrl() const { return outsideUrl_; }
    // The views and buttons exist once the view has loaded.
    const std::shared_ptr<web::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::Toolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::shared_ptr<ui::BarButtonItem>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::BarButtonItem>& forwardButton() const { return forwardButton_; }
    const std::shared_ptr<ui::BarButtonItem>& stopButton() const { return stopButton_; }
    const std::shared_ptr<ui::BarButtonItem>& reloadButton() const { return reloadButton_; }
    const std::shared_ptr<ui::BarButtonItem>& actionButton() const { return actionButton_; }

    void updateToolbar();
    void backButtonPressed();
    void forwardButtonPressed();
    void stopReloadButtonPressed();
    void actionButtonPressed();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;

    bool webViewShouldStartLoadWithRequest(web::WebView& view,
                                           const web::NavigationRequest& request) override;
    void webViewDidStartLoad(web::WebView& view) override;
    void webViewDidFinishLoad(web::WebView& view) override;
    void webViewDidFailLoadWithError(web::WebView& view, const web::WebError& error) override;

    void done();
    // The side-menu container around the screen's navigation controller.
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    // Opens or closes the container's left menu.
    void showMenu();

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;

    // The address that closes the screen, compared exactly.
    static constexpr const char* kCloseAddress = "velmora://closeWebView";
    // The one button of the action sheet besides "Cancel".
    static constexpr const char* kOpenOutsideTitle = "Open in Browser";

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    static std::shared_ptr<BrowserViewController> makeBrowser(const std::string& url,
                                                              const std::string& outsideUrl);
    void markPageForMobile();
    void showMenuButton();
    // A page its server answered with an error (its raw reply, often no
    // page for people at all) is covered by a message with "Retry".
    void coverErrorPage();

    std::string url_;
    std::string outsideUrl_;
    std::shared_ptr<web::WebView> webView_;
    std::shared_ptr<KRLoadFailureView> errorPageCover_;
    std::shared_ptr<ui::Toolbar> toolbar_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<ui::BarButtonItem> backButton_;
    std::shared_ptr<ui::BarButtonItem> forwardButton_;
    std::shared_ptr<ui::BarButtonItem> stopButton_;
    std::shared_ptr<ui::BarButtonItem> reloadButton_;
    std::shared_ptr<ui::BarButtonItem> actionButton_;
};
