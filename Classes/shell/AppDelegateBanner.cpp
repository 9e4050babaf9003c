// The shared advertising banner: which host may show it, how often it
// reloads, where it sits, and what a tap on it does.
#include <algorithm>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/KRDFPAdGetBanner.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/WebAddress.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/View.h"
#include "platform/web/WebError.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

namespace {

constexpr double kBannerReloadSeconds = 15;
constexpr gfx::Size kPhoneStrip{320, 45};
constexpr gfx::Size kTabletStrip{640, 90};
constexpr gfx::Size kTabletTower{AdvertisingColumn::kWidth, 600};
// What a shortened tower's backing leaves free at the bottom of its host
// (the map's toolbar).
constexpr double kTowerToolbarRoom = 50;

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
        // The screens make room for the tower only for a member who sees
        // advertising; for any other it would hide what they show.
        if (fnd::Device::isTablet() && landscape && !AdvertisingColumn::advertisingShown()) {
            removeAdsFromView();
            return;
        }
        // A time stamp in the future (the clock set back) counts by its
        // distance too. A tablet turned since the last load needs the other
        // page (tower or strip) whenever it asks.
        const bool turned = fnd::Device::isTablet() && dfpAdBanner_ && landscape != bannerIsTower_;
        // A banner whose screen has left the window shows nowhere: the
        // screen that asks takes it, however recent the last load.
        const bool shownNowhere = dfpAdBanner_ && !bannerIsOnShow();
        if (std::fabs(std::trunc(refreshAdTimeStamp_ - now)) < kBannerReloadSeconds && !turned && !shownNowhere) {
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
        bannerHost_ = host;
        bannerShortensTower_ = shortenTower;
        bannerBelowBar_ = belowBar;
        const auto hostView = host->view();
        if (!dfpAdBannerBackingView_) {
            dfpAdBannerBackingView_ = fnd::make<ui::View>(gfx::Rect(0, 0, hostView->bounds().width(), 100));
            dfpAdBannerBackingView_->setBackgroundColor(gfx::Color::blackColor());
        }
        application.setNetworkActivityIndicatorVisible(true);

        KRDFPAdGetBanner pageBuilder;
        std::string page;
        bannerIsTower_ = fnd::Device::isTablet() && landscape;
        if (bannerIsTower_) {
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
        // and its buttons: it is laid out like any other host's, over the
        // host's view.
        const bool tableHost = std::dynamic_pointer_cast<ui::TableViewController>(host) != nullptr;
        const auto target = tableHost && hostView->superview() ? hostView->superview() : hostView;
        bannerHostView_ = hostView;
        bannerHolder_ = target;
        adjustAdFrame(shortenTower, host == containerViewController_ ? false : belowBar);

        if (!bannerDelegate_) {
            bannerDelegate_ = std::make_shared<BannerWebViewDelegate>(weak_from_this());
        }
        banner->setDelegate(bannerDelegate_);
        // Known to assistive tools and scripts by what it is.
        banner->setAccessibilityLabel("advertising");
        banner->setAutoresizesSubviews(true);
        banner->setHidden(true);
        banner->setOpaque(false);
        banner->setBackgroundColor(gfx::Color::clearColor());
        banner->setScalesPageToFit(true);
        banner->loadHTMLString(page, KRDFPAdGetBanner::serviceAddress());
        banner->setScrollEnabled(false);

        // Both keep to the edge they stand on when the host changes size: the
        // strip to the bottom, the tower to the right, its backing down to
        // the bottom.
        hostView->setAutoresizesSubviews(true);
        using Mask = ui::AutoresizingMask;
        if (bannerIsTower_) {
            banner->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleBottomMargin);
            dfpAdBannerBackingView_->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleHeight);
        } else {
            banner->setAutoresizingMask(Mask::FlexibleTopMargin | Mask::FlexibleRightMargin);
            dfpAdBannerBackingView_->setAutoresizingMask(Mask::FlexibleTopMargin | Mask::FlexibleWidth);
        }
        // The screen beneath is to leave both free; the layout check holds
        // it to that.
        banner->setReservesArea(true);
        dfpAdBannerBackingView_->setReservesArea(true);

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

// A table host's view lies in the holder below the navigation bar; it may
// be narrower (it leaves the tower its room) or taller than what the holder
// shows, so the area spans the holder's width and what it shows of the host.
gfx::Rect AppDelegate::bannerHostArea() const {
    const auto host = bannerHostView_.lock();
    if (!host) {
        return Utils::getCurrentScreenBoundsDependOnOrientation();
    }
    const auto holder = bannerHolder_.lock();
    if (!holder || holder == host) {
        return host->bounds();
    }
    const gfx::Rect shown = holder->bounds();
    const gfx::Rect hostRect = host->convertRectToView(host->bounds(), holder.get());
    const double top = std::clamp(hostRect.minY(), shown.minY(), shown.maxY());
    const double bottom = std::clamp(hostRect.maxY(), top, shown.maxY());
    return {shown.minX(), top, shown.width(), bottom - top};
}

// The strip lies along the bottom of the host's view, the tower along its
// right edge: below the centre's navigation bar for the container, at the
// top of a host that lies below its own bar.
void AppDelegate::adjustAdFrame(bool shortenTower, bool belowBar) {
    const gfx::Rect area = bannerHostArea();
    fnd::Log::debug(fnd::format("adjust ad frame: %f", area.height()));
    gfx::Rect bannerFrame;
    gfx::Rect backingFrame;
    if (!fnd::Device::isTablet()) {
        fnd::Log::debug(fnd::format("%f", ui::Application::shared().statusBarHeight()));
        const double y = area.maxY() - kPhoneStrip.height;
        bannerFrame = gfx::Rect(area.minX(), y, kPhoneStrip.width, kPhoneStrip.height);
        backingFrame = gfx::Rect(area.minX(), y, area.width(), kPhoneStrip.height);
    } else if (!fnd::Device::isLandscape(ui::Application::shared().statusBarOrientation())) {
        const double y = area.maxY() - kTabletStrip.height;
        bannerFrame = gfx::Rect(area.minX(), y, kTabletStrip.width, kTabletStrip.height);
        backingFrame = gfx::Rect(area.minX(), y, area.width(), kTabletStrip.height);
    } else {
        const double top = area.minY() + (belowBar ? 0 : ui::NavigationBar::kHeight);
        const double x = area.maxX() - kTabletTower.width;
        const double room = std::max(0.0, area.maxY() - top);
        const double backingHeight = std::max(0.0, room - (shortenTower ? kTowerToolbarRoom : 0));
        bannerFrame = gfx::Rect(x, top, kTabletTower.width, std::min(kTabletTower.height, room));
        backingFrame = gfx::Rect(x, top, kTabletTower.width, backingHeight);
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

void AppDelegate::followTurnsWithBanner() {
    std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationDidChangeStatusBarOrientationNotification, [weakSelf](const fnd::Notification&) {
            if (const auto self = weakSelf.lock()) {
                self->bannerFollowsTurn();
            }
        });
}

bool AppDelegate::bannerIsOnShow() const {
    const auto holder = bannerHolder_.lock();
    return dfpAdBanner_ && !bannerHost_.expired() && holder && holder->window();
}

std::shared_ptr<ui::ViewController> AppDelegate::bannerHostOnShow() const {
    return bannerIsOnShow() ? bannerHost_.lock() : containerViewController_;
}

// The screens on screen have heard of the turn by now, and those that ask
// for the banner after a turn have asked; what none asked for is done here.
void AppDelegate::bannerFollowsTurn() {
    if (!dfpAdBanner_) {
        return;
    }
    const bool landscape = fnd::Device::isLandscape(ui::Application::shared().statusBarOrientation());
    if (bannerIsOnShow() && (!fnd::Device::isTablet() || landscape == bannerIsTower_)) {
        const bool belowBar = bannerHost_.lock() == containerViewController_ ? false : bannerBelowBar_;
        adjustAdFrame(bannerShortensTower_, belowBar);
        const auto holder = bannerHolder_.lock();
        if (dfpAdBannerBackingView_) {
            holder->bringSubviewToFront(dfpAdBannerBackingView_);
        }
        holder->bringSubviewToFront(dfpAdBanner_);
        return;
    }
    // The screen that held it may have gone: the container takes it then.
    refreshAdTimeStamp_ = 0;
    dfpGetAdBanner(bannerShortensTower_, bannerHostOnShow(), bannerBelowBar_);
}

// Only the column follows: a strip stays for the screens that ask for one
// with themselves as host, as with fewer ads it does. A column that the
// advertising brings back comes with the next screen that asks, which makes
// its room as it does.
void AppDelegate::bannerFollowsAccount() {
    const bool columnShown = dfpAdBanner_ && bannerIsTower_ &&
                             fnd::Device::isLandscape(ui::Application::shared().statusBarOrientation());
    if (!columnShown || AdvertisingColumn::advertisingShown()) {
        return;
    }
    removeAdsFromView();
    fnd::NotificationCenter::defaultCenter().post(AdvertisingColumn::kChangedNotification);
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

void AppDelegate::webViewDidFailLoadWithError(web::WebView& webView, const web::WebError& error) {
    fnd::Log::debug("An error happened during load");
    // A banner stopped for a limit shows the notice that says so, rather
    // than an empty strip where the page would have been.
    if (error.domain == web::WebError::Domain::Limit) {
        webView.setHidden(false);
    }
}
