/*
 * Fetches one written forecast and shows it as HTML in a web view, or raises an alert and leaves
 * the page when the forecast is out of season. Each appearance sends a new request and, for a
 * signed-in user, looks up whether the profile already holds the forecast; the two answers arrive
 * independently. The star button saves the forecast, with the server calls made on a background
 * queue and the outcome posted back to the main loop. Look-up and save share savedInProfile_,
 * which decides both how the star looks and whether a tap still has something to file.
 */
#include "Classes/station/OperationalForecastViewController.h"

#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "Classes/controls/RotatingNavigationController.h"
#include "Classes/lists/ProfileSavedItems.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetOperationalForecast.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/SaveInFlight.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/station/OperationalForecastDocument.h"
#include "Classes/station/OperationalForecastFeedbackViewController.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TaskAndReply.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

namespace {

constexpr const char* kForecastPageActiveStatus = "active";
// Room left free for the banner, taken off the web view's width or height in layoutWebView().
constexpr double kForecastPageTabletAdColumn = 160;
constexpr double kForecastPageTabletAdStrip = 90;
constexpr double kForecastPagePhoneAdStrip = 50;

// Gives nothing both when the setting is missing and when it has no text form. Callers choose
// their own fallback, so check each of them before changing this.
std::optional<std::string> forecastPageSetting(const char* key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    return value ? fnd::textValue(*value) : std::nullopt;
}

// The time stamp is reset before the banner is requested, so the request already finds zero there.
// Without an application delegate the request still goes out.
void forecastPageRequestBanner() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
    }
    KRApplicationServices::current()->dfpGetAdBanner();
}

} // namespace

OperationalForecastViewController::OperationalForecastViewController(fnd::Passkey key)
    : ui::ViewController(key) {}

// The request and the web view are shared objects and may outlive the page. Detaching from both
// keeps a late callback from reaching a page that is gone.
OperationalForecastViewController::~OperationalForecastViewController() {
    if (operation_) {
        operation_->clearDelegate();
    }
    if (webView_) {
        webView_->setDelegate({});
    }
}

std::shared_ptr<OperationalForecastViewController> OperationalForecastViewController::init() {
    return fnd::make<OperationalForecastViewController>();
}

std::shared_ptr<OperationalForecastViewController>
OperationalForecastViewController::initWithNibName(std::string nibName) {
    auto page = init();
    page->setInterfaceFileName(std::move(nibName));
    return page;
}

std::string OperationalForecastViewController::className() const {
    return "OperationalForecastViewController";
}

// shared_from_this() needs a living shared owner, so this must not be called from the constructor
// or the destructor.
std::shared_ptr<OperationalForecastViewController> OperationalForecastViewController::self() {
    return std::static_pointer_cast<OperationalForecastViewController>(shared_from_this());
}

// Looks at the first two statuses and accepts the forecast if either is active. {"closed",
// "active"} gives true; {"closed"} fails at index 0, logs index 1 as missing and gives false; no
// list at all logs twice and gives false. A third entry has no influence.
bool OperationalForecastViewController::isInSeason(const std::optional<std::vector<std::string>>& statuses) {
    for (std::size_t index = 0; index < 2; ++index) {
        if (!statuses || index >= statuses->size()) {
            fnd::Log::info(
                fnd::format("The forecast has no season status %@", static_cast<std::int64_t>(index)));
            continue;
        }
        // The comparison is exact, so "Active" with a capital does not count.
        if ((*statuses)[index] == kForecastPageActiveStatus) {
            return true;
        }
    }
    return false;
}

// Reads the leading whole number of a text and ignores what follows: " -42abc" gives -42, while
// "abc" and an empty text give 0. A caller therefore cannot tell an unreadable id from a real 0.
std::int64_t OperationalForecastViewController::integerValueOf(const std::string& text) {
    std::size_t at = 0;
    // The cast matters: the character functions are undefined for negative values, which a plain
    // char can have for bytes outside ASCII.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    std::int64_t value = 0;
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        const int digit = text[at] - '0';
        // The limit is tested before multiplying, because signed overflow is undefined. With
        // 922337203685477580 read so far, a 7 still fits exactly, but for an 8 the bound drops to
        // 922337203685477579 and the value sticks at the largest number, whatever digits follow.
        value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
    }
    // Negating cannot overflow, since the magnitude stops at the largest positive value. Negative
    // input thus bottoms out one above the type's minimum.
    return negative ? -value : value;
}

// ---- lifecycle ---------------------------------------------------------------------------

void OperationalForecastViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(forecastName_);
    view()->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("background-tile")));

    const gfx::Rect bounds = view()->bounds();
    // Starts out filling the view; the room for a banner is taken off later, in layoutWebView(),
    // once the page has appeared.
    webView_ = fnd::make<web::WebView>(gfx::Rect{0, 0, bounds.size.width, bounds.size.height});
    webView_->setAutoresizesSubviews(true);
    webView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    webView_->setDelegate(std::static_pointer_cast<web::WebViewDelegate>(self()));
    view()->addSubview(webView_);

    // The buttons belong to the page's own navigation item, so a strong reference in their
    // handlers would form a cycle and keep the page alive.
    std::weak_ptr<OperationalForecastViewController> weakSelf = self();
    auto feedback = ui::BarButtonItem::withTitle(fnd::localized("Feedback"), ui::BarButtonItemStyle::Bordered,
                                                 [weakSelf](ui::BarButtonItem&) {
                                                     if (const auto page = weakSelf.lock()) {
                                                         page->review();
                                                     }
                                                 });
    auto star = ui::BarButtonItem::withImage(gfx::Image::named("star"), ui::BarButtonItemStyle::Plain,
                                             [weakSelf](ui::BarButtonItem&) {
                                                 if (const auto page = weakSelf.lock()) {
                                                     page->saveBriefing();
                                                 }
                                             });
    // An image alone names nothing to a screen reader or a test's driver.
    star->setAccessibilityLabel("star");
    // Kept so that showSaved() can change the image and label once the profile's answer is in.
    star_ = star;
    navigationItem()->setRightBarButtonItems({feedback, star});
}

void OperationalForecastViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // An earlier out-of-season reply may have hidden the web view.
    webView_->setHidden(false);
    kit::ProgressHUD::showWithStatus(fnd::localized("Loading"));

    // Detach from the previous request before replacing it; otherwise its late reply could
    // overwrite what the new one brings.
    if (operation_) {
        operation_->clearDelegate();
    }
    operation_ = KRAPIGetOperationalForecast::initWithToken();
    // The callbacks are set before the request is queued, so no reply can arrive without a
    // receiver.
    operation_->setDelegate(self(), &OperationalForecastViewController::getOperationalForecastSucceeded,
                            &OperationalForecastViewController::getOperationalForecastFailed);
    operation_->setManualRequest(true);
    operation_->setForecastID(integerValueOf(forecastID_));
    KRAPI::sharedKRAPI()->enqueueAPIRequest(operation_);
    lookUpSaved();
}

void OperationalForecastViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/operational_forecast_view", "velmora"));
    }
    layoutWebView();
}

// The progress display is shared by the application, not owned by this page, so it would otherwise
// stay up over the next screen.
void OperationalForecastViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    kit::ProgressHUD::dismiss();
}

void OperationalForecastViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    ui::ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // The frame depends on the orientation: on a tablet the banner's room moves between a side
    // column and a strip. The new banner is requested after the frame is set.
    layoutWebView();
    forecastPageRequestBanner();
}

bool OperationalForecastViewController::shouldAutorotateToInterfaceOrientation(
    fnd::InterfaceOrientation) const {
    return true;
}

ui::InterfaceOrientationMask OperationalForecastViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

// Sizes the web view around the banner. With banners on, a 1024 by 768 landscape tablet gives 864
// by 768, a 768 by 1024 portrait tablet gives 768 by 934, and a 320 by 480 phone gives 320 by 430.
void OperationalForecastViewController::layoutWebView() {
    // There is no web view until viewDidLoad() has run.
    if (!webView_) {
        return;
    }
    const gfx::Size size = view()->bounds().size;
    const auto hasAds = forecastPageSetting("hasAds");
    // A missing setting counts as having banners; the full area is used when the setting is
    // present and is anything but "true".
    if (hasAds && *hasAds != "true") {
        webView_->setFrame({0, 0, size.width, size.height});
    } else if (fnd::Device::isTablet()) {
        if (fnd::Device::isLandscape(fnd::Device::statusBarOrientation())) {
            webView_->setFrame({0, 0, size.width - kForecastPageTabletAdColumn, size.height});
        } else {
            webView_->setFrame({0, 0, size.width, size.height - kForecastPageTabletAdStrip});
        }
    } else {
        webView_->setFrame({0, 0, size.width, size.height - kForecastPagePhoneAdStrip});
    }
}

// ---- the forecast ------------------------------------------------------------------------

void OperationalForecastViewController::getOperationalForecastSucceeded(
    KRAPIGetOperationalForecast& request) {
    const std::int64_t status = request.statusCode();
    // A reply the server marks as failed (or that could not be read) says
    // nothing about the season: it is reported as a failed request.
    if (status != KRAPIGetOperationalForecast::kStatusSuccess) {
        fnd::Log::warning(fnd::format("getOperationalForecast: the reply has status %@", status));
        kit::ProgressHUD::showErrorWithStatus(fnd::localized("Request Failed"));
        return;
    }
    // Must be worked out before showForecast(), which empties the request's list of statuses.
    const bool inSeason = isInSeason(request.forecastsArray());
    // Kept for the feedback form, also when the forecast is out of season. A failed reply returns
    // earlier and leaves the previous value in place.
    publishedForecastID_ = request.publishedForecastID();
    if (inSeason) {
        showForecast(request);
    } else {
        showOutOfSeason();
    }
}

// Leaves the progress display up, since the web view still has to render the document;
// webViewDidFinishLoad() takes it down.
void OperationalForecastViewController::showForecast(KRAPIGetOperationalForecast& request) {
    OperationalForecastDocument::Inputs inputs;
    inputs.apiKey = fnd::AppConfig::apiKey();
    inputs.token = forecastPageSetting("tl_token").value_or(std::string());
    inputs.forecastId = integerValueOf(forecastID_);
    inputs.sampleForecastImageAddress = OperationalForecastDocument::sampleForecastImageAddress();
    inputs.replyText = request.responseString();
    // The page holds the key and the token: only a redacted copy is logged.
    fnd::Log::info(OperationalForecastDocument::redactedHtml(inputs));
    webView_->loadHTMLString(OperationalForecastDocument::html(inputs), "");
    // operation_ holds on to the request until the next appearance, so the parsed fields are
    // dropped once used. This has to stay last: the season and the published id are read from the
    // request before this method is called.
    request.setForecastsArray(std::nullopt);
    request.setForecastID(std::nullopt);
    request.setForecastStatus(std::nullopt);
}

void OperationalForecastViewController::showOutOfSeason() {
    // Nothing is loading any more: the alert says why there is no forecast.
    kit::ProgressHUD::dismiss();
    // Hides a forecast that an earlier appearance may have loaded; viewWillAppear() shows the web
    // view again.
    webView_->setHidden(true);
    auto alert = fnd::make<ui::AlertView>("", fnd::localized("This forecast is currently out of season."),
                                          std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                          fnd::localized("Dismiss"));
    // alertViewClickedButtonAtIndex() recognises the alert by this tag and leaves the page when it
    // is dismissed.
    alert->setTag(kOutOfSeasonAlertTag);
    alert->show();
}

// The page stays open with whatever the web view last held; the next appearance asks again.
void OperationalForecastViewController::getOperationalForecastFailed(KRAPIGetOperationalForecast&) {
    fnd::Log::info("getForecastFailed");
    kit::ProgressHUD::showErrorWithStatus(fnd::localized("Request Failed"));
}

void OperationalForecastViewController::webViewDidFinishLoad(web::WebView&) {
    fnd::Log::info("webViewDidFinishLoading");
    kit::ProgressHUD::dismiss();
}

void OperationalForecastViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert,
                                                                      long buttonIndex) {
    fnd::Log::info(fnd::format("alertView:tapped:%ld", static_cast<long>(alert.tag())));
    // Index 0 is "Dismiss", the one button this alert is given. Without a navigation controller
    // there is nothing to pop and the page stays.
    if (alert.tag() == kOutOfSeasonAlertTag && buttonIndex == 0) {
        if (const auto navigation = navigationController()) {
            navigation->popViewController(true);
        }
    }
}

// ---- saving and feedback -----------------------------------------------------------------

// At every appearance, since the forecast may have been saved or deleted
// elsewhere meanwhile; a guest has nothing saved.
void OperationalForecastViewController::lookUpSaved() {
    // Renewed before the guest check, so that an answer from a look-up begun while signed in
    // cannot mark the star for a guest.
    savedLookup_.renew();
    if (!AppDelegate::userIsSignedIn()) {
        showSaved(false);
        return;
    }
    const auto profileId =
        static_cast<std::int32_t>(fnd::integerValue(AppDelegate::profileForNewSavedItem()));
    const std::int64_t forecastId = integerValueOf(forecastID_);
    // Captures plain values, so the background work does not touch the page's members.
    auto lookUp = [profileId, forecastId] {
        const auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        return ProfileSavedItems::holdsForecast(*client, profileId, forecastId);
    };
    // Held weakly, so a slow look-up does not keep a closed page alive. A save, in contrast, holds
    // the page until its outcome is reported.
    std::weak_ptr<OperationalForecastViewController> weakSelf = self();
    auto show = [weakSelf](std::optional<bool> held) {
        // Without an answer the star keeps what it showed.
        if (const auto page = weakSelf.lock(); page && held) {
            page->showSaved(*held);
        }
    };
    fnd::postTaskAndReply(fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default),
                          std::move(lookUp), std::move(show), savedLookup_);
}

// The flag is set even when there is no star button yet, because saveBriefing() relies on it to
// avoid filing the forecast twice.
void OperationalForecastViewController::showSaved(bool saved) {
    savedInProfile_ = saved;
    if (star_) {
        // The label first: a new image makes the bar build the button again.
        star_->setAccessibilityLabel(saved ? "Saved" : "star");
        star_->setImage(gfx::Image::named(saved ? "star_saved" : "star"));
    }
}

// Files the forecast in the profile after several early exits: guests are sent to sign in, a
// forecast known to be saved is just confirmed, and a second tap during a running save does
// nothing.
void OperationalForecastViewController::saveBriefing() {
    // A guest has no profile on the server to save into: the application's
    // prompt says that this needs an account.
    if (!AppDelegate::userIsSignedIn()) {
        fnd::NotificationCenter::defaultCenter().post("MessageNotification", fnd::Value("SignInRequired"));
        return;
    }
    if (savedInProfile_) {
        // Saved but not newly added: the confirmation appears again and the menu's count stays as
        // it is.
        finishSave(true, false, forecastName_);
        return;
    }
    std::string options;
    try {
        // The id travels as text, so id 12 becomes {"forecastId":"12"}. dump() throws when the
        // text is not valid UTF-8, hence the catch.
        options = nlohmann::json{{"forecastId", forecastID_}}.dump();
    } catch (const nlohmann::json::exception& error) {
        fnd::Log::warning(fnd::format("Got an error: %@", error.what()));
        kit::ProgressHUD::showErrorWithStatus(error.what());
        return;
    }
    // Right after a sign-in no profile has been viewed yet: the forecast then
    // goes where a saved map would.
    const fnd::Value profileId = AppDelegate::profileForNewSavedItem();
    // The server files every container it is sent: a second tap before the
    // answer would list the forecast twice in the profile.
    const auto save = SaveInFlight::begin(fnd::format("forecast %@", forecastID_));
    if (!save) {
        return;
    }
    // A look-up still on its way may predate the save.
    savedLookup_.renew();
    kit::ProgressHUD::show();
    auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
    const std::int64_t forecastId = integerValueOf(forecastID_);
    // Everything the work needs is copied in, including the name, so it does not read members from
    // the background thread. The strong reference to the page lets the outcome be reported even if
    // the user has left.
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default)
        .async([page = self(), client, profileId, options, name = forecastName_, save, forecastId] {
            // What the profile holds already (saved before this page knew)
            // is not filed again.
            const bool held =
                ProfileSavedItems::holdsForecast(
                    *client, static_cast<std::int32_t>(fnd::integerValue(profileId)), forecastId)
                    .value_or(false);
            bool added = false;
            // A check that got no answer counts as not held, so a failed look-up does not prevent
            // the save.
            if (!held) {
                const auto status = client->addContainerToProfile(profileId, kContainerType, options, name);
                // The status may be missing altogether; code 0 is what counts as filed.
                added = status && status->statusCode() == 0;
                if (!added) {
                    fnd::Log::warning(
                        fnd::format("saveBriefing: %@", status ? status->description() : "no status"));
                }
            }
            // The star and the progress display belong to the user interface, so the outcome goes
            // back to the main loop.
            fnd::MainLoop::main().post([page, held, added, name, save] {
                // Ended before the outcome is shown, whether or not the save worked, so that the
                // user can try again after a failure.
                save->end();
                page->finishSave(held || added, added, name);
            });
        });
}

// "saved" means the profile holds the forecast, "added" that this save put it there. Already held
// is (true, false): the star fills and the count stays. Newly filed is (true, true): the count
// rises too. Neither is (false, false): an error, with the star unchanged.
void OperationalForecastViewController::finishSave(bool saved, bool added, const std::string& forecastName) {
    if (!saved) {
        kit::ProgressHUD::showErrorWithStatus(fnd::localized("Unable to save forecast to active profile."));
        return;
    }
    showSaved(true);
    if (added) {
        // The profile menu lists one more saved item.
        ProfileSavedItems::raiseMenuEntryCount();
    }
    // The application, its menu or the active profile's name may each be missing; the message then
    // falls back to "Favorites".
    const auto app = AppDelegate::sharedDelegate();
    const auto menu = app ? app->leftSideMenuController() : nullptr;
    const auto menuName = menu ? menu->activeProfileName() : std::nullopt;
    const std::string profileName = menuName ? *menuName : fnd::localized("Favorites");
    kit::ProgressHUD::showImage(
        gfx::Image::named("big_yellow_star"),
        fnd::format("%@ %@ %@", forecastName, fnd::localized("added to Orvenly:"), profileName));
}

// Opens the feedback form with both ids. The published id comes from the last successful reply, so
// it depends on the forecast having been answered first.
void OperationalForecastViewController::review() {
    auto form = OperationalForecastFeedbackViewController::init();
    form->setForecastID(forecastID_);
    form->setPublishedForecastID(publishedForecastID_);
    auto navigation = RotatingNavigationController::initWithRootViewController(form);
    if (fnd::Device::isTablet()) {
        // Set before presenting, as the style determines how the form is put on screen.
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    }
    if (const auto own = navigationController()) {
        own->presentViewController(navigation, true);
    }
}
