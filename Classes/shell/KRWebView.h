#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/shell/KRWebViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class NavigationBar;
} // namespace ui
namespace web {
class WebView;
}
class KRNavigationItemBackground;

// A titled web page with a Back button. Its pages steer it through the
// addresses they navigate to: "velMora://closeWebView" closes it,
// "velMora://freeSignUp" closes it and opens the sign-up form for a guest,
// and the query keys "titleString", "backURL" and "backString" of any other
// address set the title and the Back button. Only the pages of the
// configured help and web hosts steer it (ConfiguredHosts); a page some link
// led to neither closes it nor sets its bar. Main thread only.
class KRWebView : public ui::ViewController, public web::WebViewDelegate {
public:
    KRWebView(fnd::Passkey, bool useNavController);
    // `useNavController`: the screen is pushed onto a navigation controller
    // rather than showing a bar of its own.
    static std::shared_ptr<KRWebView> initWithNavigationController(bool useNavController);

    void openURL(const std::string& url, const std::string& title, bool hugeTitleFont);
    void openURL(const std::string& url, const std::string& title) { openURL(url, title, true); }
    void openURL(const std::string& url);
    // The Back button.
    void cancelAction();

    std::shared_ptr<KRWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KRWebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<ui::BarButtonItem>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<KRNavigationItemBackground>& titelView() const { return titelView_; }
    const std::shared_ptr<web::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::NavigationBar>& navigationBar() const { return navigationBar_; }
    const std::optional<std::string>& backURL() const { return backURL_; }
    const std::shared_ptr<ui::ViewController>& signUpViewController() const { return signUpViewController_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    bool useNavController() const { return useNavController_; }

    bool webViewShouldStartLoadWithRequest(web::WebView& view,
                                           const web::NavigationRequest& request) override;
    void webViewDidFinishLoad(web::WebView& view) override;

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // The closing addresses, compared exactly.
    static constexpr const char* kCloseAddress = "velMora://closeWebView";
    static constexpr const char* kFreeSignUpAddress = "velMora://freeSignUp";

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void close();
    void showSignUpForm();
    void applyQuery(const std::string& url);

    std::shared_ptr<ui::BarButtonItem> cancelBtn_;
    std::shared_ptr<KRNavigationItemBackground> titelView_;
    std::shared_ptr<web::WebView> webView_;
    std::shared_ptr<ui::NavigationBar> navigationBar_;
    std::optional<std::string> backURL_;
    std::shared_ptr<ui::ViewController> signUpViewController_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::weak_ptr<KRWebViewDelegate> delegate_;
    bool useNavController_ = false;
};
