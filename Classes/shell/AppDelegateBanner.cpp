// The shared advertising banner: which host may show it, how often it
// reloads, where it sits, and what a tap on it does.
#include <algorithm>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "Classes/server/Utils.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/KRDFPAdGetBanner.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/WebAddress.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/View.h"
#include "platform/web/WebError.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

namespace {

constexpr double kBannerReloadSeconds = 15;
constexpr double kBannerNewerSystemVersion = 993;

// Hands the banner's web-view callbacks to the application delegate, which
// it does not keep alive.
class BannerWebViewDelegate : public web::WebViewDelegate {
public:
    explicit BannerWebViewDelegate(std::weak_ptr<AppDelegate> app) : app_(std::move(app)) {}

    bool webViewShouldStartLoadWithRequest(web::WebView& view,
                                           const web::NavigationRequest& request) override {
        const auto app = app_.lock();
        return !app || app->webViewShouldStartLoadWithRequest(view, request);
    }
    void webViewDidFinishLoad(web::WebView& view) override {
        if (const auto app = app_.lock()) {
            app->webViewDidFinishLoad(view);
        }
    }
    void webViewDidFailLoadWithError(web::WebView& view, const web::WebError& error) override {
        if (const auto app = app_.lock()) {
            app->webViewDidFailLoadWithError(view, error);
        }
    }

private:
    std::weak_ptr<AppDelegate> app_;
};

bool bannerOnNewerSystem() {
    return fnd::Device::foundationVersionNumber() > kBannerNewerSystemVersion;
}

} // namespace

std::vector<std::shared_ptr<ui::ViewController>> AppDelegate::excludedViewControllersForAds() {
    std::vector<std::shared_ptr<ui::ViewController>> hosts;
    if (containerViewController_) {
        hosts.push_back(containerViewController_);
    }
    return hosts;
}

std::vector<std::string> AppDelegate::excludedControllerClassesForAdsAlways() {
    return {"HomeViewController"};
}

std::vector<std::string> AppDelegate::excludedControllerClassesForAds() {
    return {};
}

void AppDelegate::dfpGetAdBanner() {
    dfpGetAdBanner(false, containerViewController_, false);
}

void AppDelegate::dfpGetAdBanner(bool shortenTower, const std::shared_ptr<ui::ViewController>& host,
                                 bool belowBar) {
    try {
        fnd::Log::debug("dfpGetAdBanner");
        auto& application = ui::Application::shared();
        const bool landscape = fnd::Device::isLandscape(application.statusBarOrientation());
        const double now = fnd::Clock::now();

        const auto stored = userDefaults_->stringForKey("hasAds");
        hasAds_ = stored.value_or("true");
        if (!stored) {
            userDefaults_->setObject("hasAds", "true");
        }

        const bool rightMenuOpen = containerViewController_ &&
                                   containerViewController_->menuState() == kit::SideMenuState::RightMenuOpen;
        if (containerViewController_ && containerViewController_->centerViewController()) {
            const auto& stack = containerViewController_->centerViewController()->viewControllers();
            const auto excluded = excludedControllerClassesForAdsAlways();
            if (!stack.empty() && stack.front() &&
                std::find(excluded.begin(), excluded.end(), stack.front()->className()) != excluded.end() &&
                !rightMenuOpen) {
                removeAdsFromView();
                return;
            }
        }
        if (hasAds_ == "false") {
            const auto excludedHosts = excludedViewControllersForAds();
            if (std::find(excludedHosts.begin(), excludedHosts.end(), host) != excludedHosts.end()) {
                removeAdsFromView();
                return;
            }
        }
        if (!belowBar && fnd::Device::isTablet() && landscape && rightMenuOpen) {
            removeAdsFromView();
            return;
        }
        // A time stamp in the future (the clock set back) counts by its
        // distance too.
        if (std::fabs(std::trunc(refreshAdTimeStamp_ - now)) < kBannerReloadSeconds) {
            return;
        }
        if (!host) {
            return;
        }

        kit::Analytics::shared().dispatch();
        refreshAdTimeStamp_ = now;

        if (const auto old = std::dynamic_pointer_cast<web::WebView>(dfpAdBanner_)) {
            old->removeFromSuperview();
            old->setDelegate({});
        }
        auto banner = fnd::make<web::WebView>();
        dfpAdBanner_ = banner;
        const auto hostView = host->view();
        if (!dfpAdBannerBackingView_) {
            dfpAdBannerBackingView_ = fnd::make<ui::View>(gfx::Rect(0, 0, hostView->bounds().width(), 100));
            dfpAdBannerBackingView_->setBackgroundColor(gfx::Color::blackColor());
        }
        application.setNetworkActivityIndicatorVisible(true);

        KRDFPAdGetBanner pageBuilder;
        std::string page;
        if (fnd::Device::isTablet() && landscape) {
            fnd::Log::debug("is landscape");
            page = pageBuilder.getHTMLAdStringTowerRight();
        } else {
            if (fnd::Device::isTablet()) {
                fnd::Log::debug("is portrait");
            }
            page = pageBuilder.getHTMLAdStringBanner();
        }

        // A table host's banner goes into the superview of its view, where
        // the backing view's first frame would lie over the navigation bar
        // and its buttons: it is laid out like any other host's.
        const bool tableHost = std::dynamic_pointer_cast<ui::TableViewController>(host) != nullptr;
        adjustAdFrame(shortenTower, host == containerViewController_ ? false : belowBar);

        if (!bannerDelegate_) {
            bannerDelegate_ = std::make_shared<BannerWebViewDelegate>(weak_from_this());
        }
        banner->setDelegate(bannerDelegate_);
        banner->setAutoresizesSubviews(true);
        banner->setHidden(true);
        banner->setOpaque(false);
        banner->setBackgroundColor(gfx::Color::clearColor());
        banner->setScalesPageToFit(true);
        banner->loadHTMLString(page, KRDFPAdGetBanner::serviceAddress());
        banner->setScrollEnabled(false);

        hostView->setAutoresizesSubviews(true);
        const auto margins =
            ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleBottomMargin;
        dfpAdBannerBackingView_->setAutoresizingMask(margins);
        banner->setAutoresizingMask(margins);

        const auto target = tableHost && hostView->superview() ? hostView->superview() : hostView;
        target->addSubview(dfpAdBannerBackingView_);
        target->bringSubviewToFront(dfpAdBannerBackingView_);
        target->addSubview(banner);
        target->bringSubviewToFront(banner);

        application.setNetworkActivityIndicatorVisible(false);
        banner->setNeedsDisplay();
    } catch (const std::exception& exception) {
        fnd::Log::error(fnd::format("dfpGetAdBannerException: %@", exception.what()));
    }
}

void AppDelegate::removeAdsFromView() {
    if (dfpAdBannerBackingView_) {
        dfpAdBannerBackingView_->setHidden(true);
        dfpAdBannerBackingView_->removeFromSuperview();
        dfpAdBannerBackingView_.reset();
    }
    if (dfpAdBanner_) {
        dfpAdBanner_->setHidden(true);
        if (const auto banner = std::dynamic_pointer_cast<web::WebView>(dfpAdBanner_)) {
            banner->setDelegate({});
        }
        dfpAdBanner_->removeFromSuperview();
        dfpAdBanner_.reset();
    }
}

void AppDelegate::adjustAdFrame(bool shortenTower, bool belowBar) {
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    const double width = screen.width();
    const double height = screen.height();
    const bool newer = bannerOnNewerSystem();
    const double statusBar = ui::Application::shared().statusBarHeight();
    fnd::Log::debug(fnd::format("adjust ad frame: %f", height));
    gfx::Rect bannerFrame;
    gfx::Rect backingFrame;
    if (!fnd::Device::isTablet()) {
        const double lift = belowBar ? (newer ? 64 : 46) : 0;
        fnd::Log::debug(fnd::format("%f", statusBar));
        const double y = height - (newer ? 45 : 65) - lift;
        bannerFrame = gfx::Rect(0, y, 320, 45);
        backingFrame = gfx::Rect(0, y, width, 45);
    } else if (!fnd::Device::isLandscape(ui::Application::shared().statusBarOrientation())) {
        const double lift = belowBar && newer ? 64 : 0;
        const double y =
            newer ? height - 90 - lift : fnd::Device::screenSize().height - statusBar - 90 - lift;
        bannerFrame = gfx::Rect(0, y, 640, 90);
        backingFrame = gfx::Rect(0, y, width, 90);
    } else {
        const double top = belowBar ? 0 : (newer ? 64 : 44);
        const double shortening = shortenTower ? top + 50 : 0;
        bannerFrame = gfx::Rect(width - 160, top, 160, 600);
        backingFrame = gfx::Rect(width - 160, top, 160, height - shortening);
    }
    ui::View::animate(0.01, [this, bannerFrame, backingFrame] {
        if (dfpAdBanner_) {
            dfpAdBanner_->setFrame(bannerFrame);
        }
        if (dfpAdBannerBackingView_) {
            dfpAdBannerBackingView_->setFrame(backingFrame);
        }
    });
}

bool AppDelegate::webViewShouldStartLoadWithRequest(web::WebView&, const web::NavigationRequest& request) {
    if (request.navigationType != web::NavigationType::LinkClicked) {
        return true;
    }
    fnd::Log::debug("ad clicked!");
    // Only web addresses leave the application; anything else a page might
    // link to is dropped.
    if (fnd::isWebAddress(request.url)) {
        ui::Application::shared().openURL(request.url);
    }
    return false;
}

void AppDelegate::webViewDidFinishLoad(web::WebView& webView) {
    fnd::Log::debug("finished loading");
    webView.setHidden(false);
}

void AppDelegate::webViewDidFailLoadWithError(web::WebView&, const web::WebError&) {
    fnd::Log::debug("An error happened during load");
}
