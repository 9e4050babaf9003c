// The launch sequence and the application's life cycle: the settings every
// launch writes, the root screens, the splash that covers the window until a
// session exists, the start-up thread that loads the disk cache and gets or
// re-checks the session token, activation, resignation, termination, the
// newest sea-surface-temperature date and the one location fix.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/UnsentReportSender.h"
#include "Classes/controls/UINavigationBar.h"
#include "Classes/controls/UIToolbar.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/PushNotifications.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/Location.h"
#include "platform/maps/LocationManager.h"
#include "platform/maps/LocationManagerDelegate.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlCache.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace {

// Brings the application up on the main thread and leaves the token work to a startup thread. The
// launch method runs its steps in a fixed order: settings first, then the splash view, then the
// root screens it covers, then the thread that will ask for the splash to fade. That thread has
// the main loop load the saved state, waits for it, and then checks the stored token or asks for a
// new one. Resigning stamps lastResign_, which the next activation reads to decide on another
// token check. The temperature date and the location fix arrive on their own and end up in
// settings and members.
constexpr const char* kLaunchTokenKey = "tl_token";
// Both sizes are in bytes: 1024 * 1024 is 1 MiB in memory, and the disk part below is eight times
// that.
constexpr std::size_t kLaunchUrlCacheMemory = 1048576;
constexpr std::size_t kLaunchUrlCacheDisk = 8388608;
// What the splash covers besides the disk cache and the token: the launch
// pauses this long on the main thread.
constexpr double kLaunchPauseSeconds = 2.0;
constexpr double kAnalyticsDispatchSeconds = 120;
constexpr double kSplashFadeSeconds = 1.5;
constexpr double kFirstBannerDelaySeconds = 1.5;
// Upper bound for waitForPushRegistration, in seconds; the loop there can overrun it by about one
// second.
constexpr double kPushTokenPatienceSeconds = 20;
constexpr double kTokenRecheckAfterSeconds = 60;
constexpr double kLocationFixMaximumAge = 14;
constexpr const char* kSstDatesPath = "krengine/rest/sst/getDates";

// A missing value, a value of another type and an empty string all count as no token. The type
// test has to come before get_ref, which throws when the JSON value is not a string.
bool launchTokenStored() {
    const auto token = KRAPI::sharedKRAPI()->settingsValueForKey(kLaunchTokenKey);
    return token && token->is_string() && !token->get_ref<const std::string&>().empty();
}

// The bars' look for the whole application: white titles with a dark
// shadow in the heavy title font over the bar images (search bars share the
// navigation bar's), and light status-bar text on newer systems.
void setBarAppearance(ui::Application& application) {
    ui::TitleTextAttributes title;
    title.color = gfx::Color::whiteColor();
    title.shadowColor = gfx::Color::blackColor();
    title.shadowOffset = gfx::Size{0, -1};
    title.font = gfx::Font::named("ProximaNova-Extrabld", 23);
    ui::NavigationBar::setAppearanceTitleTextAttributes(title);
    ui::NavigationBar::setAppearanceBackgroundImage(gfx::Image::named("navbar"), ui::BarMetrics::Default);
    const auto toolbarImage = gfx::Image::named("toolbar");
    ui::Toolbar::setAppearanceBackgroundImage(toolbarImage, ui::BarMetrics::Default);
    // The same image is set for the landscape phone metrics too, so that a turned phone keeps the
    // toolbar's look.
    ui::Toolbar::setAppearanceBackgroundImage(toolbarImage, ui::BarMetrics::LandscapePhone);
    ui::SearchBar::setAppearanceBackgroundImage(gfx::Image::named("navbar"));
    if (fnd::Device::foundationVersionNumber() > 993) {
        application.setStatusBarStyle(ui::StatusBarStyle::LightContent);
    }
}

bool trackingAllowed(fnd::SettingsSuite& suite) {
    return suite.boolForKey("allowTracking");
}

// The location manager holds its delegate weakly and the delegate is not a
// location delegate itself: this forwards the fixes.
class LaunchLocationForwarder : public maps::LocationManagerDelegate {
public:
    // The delegate owns this forwarder through locationDelegate_, so the way back is weak; a
    // strong pointer would tie the two into a cycle that neither could leave.
    explicit LaunchLocationForwarder(std::weak_ptr<AppDelegate> app) : app_(std::move(app)) {}
    void locationManagerDidUpdateToLocationFromLocation(maps::LocationManager& manager,
                                                        const maps::Location& newLocation,
                                                        const std::optional<maps::Location>&) override {
        if (auto app = app_.lock()) {
            // The single fix becomes a list of one, which makes it the last element, the one the
            // receiver reads.
            app->locationManagerDidUpdateLocations(manager, {newLocation});
        }
    }

private:
    std::weak_ptr<AppDelegate> app_;
};

} // namespace

// Runs on the main thread from start to end, so tasks posted to the main loop meanwhile wait until
// it has returned. The startup thread relies on this: it is started halfway through, but its
// saved-state load cannot run before the later steps, such as the layer defaults and the push
// registration, are done.
bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                           const fnd::Value& options) {
    prepareSettings();
    // install() observes "MessageNotification" and the device's turns; a
    // delegate made without it still hears them from here.
    if (sharedDelegate().get() != this) {
        observeSessionNotifications();
        followTurnsWithBanner();
    }
    pauseForSplash();
    makeWindow(application);
    installCaches();
    warnOfMemoryDebugging();
    resetLaunchSettings(application);
    startAnalytics();
    // Has to come before showRootScreens and showSplashImage, which use startupImageView_ without
    // testing it for null.
    makeSplash();
    loadServerSettings();
    showRootScreens();
    showSplashImage();
    startStartupThread(options);
    setLayerDefaults();
    promptForReview();
    scheduleFirstBanner();
    startStandardUpdates();
    registerForPushNotifications();
    return true;
}

// The suite, the keys the widgets read, the older suite's settings.
void AppDelegate::prepareSettings() {
    userDefaults_->setObject("api_key", fnd::AppConfig::apiKey());
    userDefaults_->setObject("custom_url_prefix", "velmora");
    migrateUserDefaults();
    // At access level 0 the widgets' profile id is overwritten with -1 on each launch, so an id
    // left from an earlier session does not stay behind for them.
    if (KRAPI::sharedKRAPI()->accessLevel() == 0) {
        userDefaults_->setObject("widget_profile_id", -1);
        userDefaults_->synchronize();
    }
    userDefaults_->synchronize();
}

void AppDelegate::pauseForSplash() {
    // A virtual clock (scripts, tests) has nothing to wait for.
    if (!fnd::Clock::isVirtual()) {
        // Blocks the main thread, so neither drawing nor posted tasks proceed during these two
        // seconds.
        std::this_thread::sleep_for(std::chrono::duration<double>(kLaunchPauseSeconds));
    }
}

void AppDelegate::makeWindow(ui::Application& application) {
    // The appearance settings go in before showRootScreens builds the first bars, so that those
    // bars are created with them.
    UINavigationBar::installAppearance();
    UIToolbar::installAppearance();
    setBarAppearance(application);
    window_ = fnd::make<ui::Window>(ui::Window::screenBounds());
}

void AppDelegate::installCaches() {
    const auto cache = net::UrlCache::setShared(kLaunchUrlCacheMemory, kLaunchUrlCacheDisk);
    // The cache starts empty on each launch: responses kept on disk by an earlier run are dropped
    // before the first request is made.
    cache->removeAllCachedResponses();
    fnd::Log::info(fnd::format("Cache memory capacity = %lu bytes",
                               static_cast<unsigned long>(cache->memoryCapacity())));
    fnd::Log::info(
        fnd::format("Cache disk capacity = %lu bytes", static_cast<unsigned long>(cache->diskCapacity())));
}

void AppDelegate::warnOfMemoryDebugging() {
    // The variables are tested for presence, not for their value, so one that is set to "NO"
    // raises the alert as well.
    if (std::getenv("NSZombieEnabled") || std::getenv("NSAutoreleaseFreedObjectCheckEnabled")) {
        showAlert("Warning", "Memory management in debug mode.", "OK");
    }
}

void AppDelegate::resetLaunchSettings(ui::Application& application) {
    userDefaults_->setObject("mapMoving", "0");
    userDefaults_->setObject("resultCount", 9999);
    userDefaults_->synchronize();
    // Without a resignation time the first activation after the launch skips its token check; the
    // startup thread does that work.
    lastResign_.reset();
    application.setStatusBarHidden(false);
    application.setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void AppDelegate::startAnalytics() {
    // Registered before trackingAllowed reads the key, so that tracking counts as allowed while
    // the user has made no choice. The opt-out flag is the inverse: allowTracking true gives
    // setOptOut(false).
    userDefaults_->registerDefaults(fnd::Value{{"allowTracking", true}});
    auto& analytics = kit::Analytics::shared();
    analytics.setOptOut(!trackingAllowed(*userDefaults_));
    analytics.setDispatchInterval(kAnalyticsDispatchSeconds);
    analytics.setTrackUncaughtExceptions(true);
    tracker_ = analytics.trackerWithTrackingId(fnd::AppConfig::analyticsId());
}

void AppDelegate::makeSplash() {
    const auto bounds = ui::Window::screenBounds();
    startupImageView_ = fnd::make<ui::ImageView>(gfx::Rect{0, 0, bounds.size.width, bounds.size.height});
    startupImageView_->setBackgroundColor(gfx::Color::withRGB(1, 0, 0));
    // The time doubles as a mark that the splash is still up: hideAdvertismentAndShowUI clears it
    // and does nothing when it finds it empty.
    startShowAdvertisment_ = fnd::Clock::now();
    auto spinner = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    const bool tablet = fnd::Device::isTablet();
    spinner->setCenter(tablet ? gfx::Point{384, 712} : gfx::Point{160, 408});
    startupImageView_->addSubview(spinner);
    spinner->startAnimating();
}

void AppDelegate::loadServerSettings() {
    const auto api = KRAPI::sharedKRAPI();
    // The last known access level is recorded when the settings did load, so a failed load leaves
    // the earlier record alone.
    if (api->loadSettings()) {
        api->setLastKnownAccessLevel();
    }
    try {
        // std::stof reads the longest numeric beginning, so "3.2.1" is stored as 3.2. Text that
        // does not begin with a number throws, as does a number too large for a float; the stored
        // version then stays as it was.
        api->saveSettingsValue(std::stof(fnd::Bundle::shortVersionString()), "last_known_build_version");
    } catch (const std::exception&) {
        fnd::Log::warning("the bundle's short version is not a number; last_known_build_version kept");
    }
    initilizeProfile();
    setAlertBadge(0);
}

void AppDelegate::showRootScreens() {
    installScreenHooks();
    makeRootScreens();
    window_->addSubview(startupImageView_);
    window_->setRootViewController(containerViewController_);
    // The splash went into the window before the root controller did, so it is raised again here;
    // otherwise the root view could lie over it.
    window_->bringSubviewToFront(startupImageView_);
    window_->makeKeyAndVisible();
}

void AppDelegate::showSplashImage() {
    const auto activity = KRAPI::sharedKRAPI()->settingsValueForKey("primaryActivity");
    const std::string splashName =
        getSplashImageName(activity && activity->is_string() ? activity->get<std::string>() : std::string());
    // The splash is already on screen at this point. When the image cannot be found, the view
    // keeps its plain background colour and the spinner.
    if (auto splash = gfx::Image::named(splashName)) {
        startupImageView_->setImage(std::move(splash));
    }
}

void AppDelegate::startStartupThread(const fnd::Value& options) {
    auto self = shared_from_this();
    // The thread outlives this call, so it holds a strong reference to the delegate and its own
    // copy of the options. Assigning to startupThread_ while it still holds a joinable thread
    // would end the process through std::terminate, so this must run once per launch.
    startupThread_ = std::thread([self, options] {
        fnd::DispatchQueue::setCurrentThreadName("startup");
        self->detachedDidFinishLaunchingWithOptions(options);
    });
}

void AppDelegate::setLayerDefaults() {
    const auto api = KRAPI::sharedKRAPI();
    // Layer and sort defaults are written when no value is found, so a choice the user has made
    // survives later launches. The automatic radar setting at the end is different: it goes back
    // to 0 on each launch.
    if (!userDefaults_->objectForKey("radar_layer")) {
        userDefaults_->setObject("radar_layer", 1);
        userDefaults_->synchronize();
    }
    if (!api->settingsValueForKey("sst_layer")) {
        fnd::Log::info("saved sst value null, defaulting to off...");
        userDefaults_->setObject("sst_layer", 1);
        userDefaults_->synchronize();
    }
    if (!api->settingsValueForKey("sort_favorite")) {
        fnd::Log::info("Setting default value for favorites sort order");
        userDefaults_->setObject("sort_favorite", 5);
        userDefaults_->synchronize();
    }
    api->saveSettingsValue(0, "auto_radar");
}

void AppDelegate::scheduleFirstBanner() {
    // The timer holds the delegate weakly, so a pending banner request does not keep it alive.
    std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
    fnd::MainLoop::main().postAfter(kFirstBannerDelaySeconds, [weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->setRefreshAdTimeStamp(0);
            self->dfpGetAdBanner();
        }
    });
}

void AppDelegate::registerForPushNotifications() {
    // Cleared before registering, since the answer sets it and could otherwise be wiped out. The
    // startup thread begins to poll this flag after its saved-state load has run on the main loop,
    // which is after this method, so it does not see a value from before the reset.
    remoteNotificationTokenCallReturned_ = false;
    constexpr auto kPushTypes = kit::RemoteNotificationType(7);
    auto& push = kit::PushNotifications::shared();
    // Set before the registration calls, so that their answer finds a receiver.
    push.setDelegate(std::static_pointer_cast<kit::PushNotificationDelegate>(shared_from_this()));
    if (push.offersUserNotificationSettings()) {
        push.registerUserNotificationSettings(kPushTypes);
        push.registerForRemoteNotifications();
    } else {
        push.registerForRemoteNotificationTypes(kPushTypes);
    }
}

void AppDelegate::detachedDidFinishLaunchingWithOptions([[maybe_unused]] const fnd::Value& options) {
    auto& loop = fnd::MainLoop::main();
    // The saved state needs the main thread's objects: it loads there while
    // this thread waits.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    auto self = shared_from_this();
    // Posted and not called directly, as this code runs on the startup thread. The task holds its
    // own reference to the promise, which therefore lives until the value is set.
    loop.post([self, done] {
        self->loadSavedState();
        done->set_value();
    });
    try {
        finished.get();
    } catch (const std::future_error&) {
        // The main loop went away before it ran: the application is ending.
        return;
    }
    // The patience for the push answer is counted from here, so a slow load of the saved state
    // does not use it up.
    const double startedAt = fnd::Clock::monotonic();
    const auto api = KRAPI::sharedKRAPI();
    if (launchTokenStored()) {
        const auto token = api->settingsValueForKey(kLaunchTokenKey);
        DebugOutput::sharedDebug()->setKrToken(token->get<std::string>());
        std::weak_ptr<AppDelegate> weakSelf = self;
        // The fade is posted because it touches views. It comes before the wait below, so with a
        // stored token the interface appears at once and the push answer delays nothing but the
        // token check.
        loop.post([weakSelf] {
            if (auto app = weakSelf.lock()) {
                app->hideAdvertismentAndShowUI();
            }
        });
        waitForPushRegistration(startedAt);
        api->sessionCheckTokenDelegate(sessionTokenDelegate());
    } else {
        // Without a stored token nothing here asks for the splash to fade, so it stays up while
        // the session request runs.
        api->sessionGetTokenDelegate(sessionTokenDelegate());
    }
}

// Saved map views, the delivered messages and the disk cache.
void AppDelegate::loadSavedState() {
    // The records are emptied first because unarchiveLocalContainers appends to them. The
    // notification comes last, so that its observers find the map views and the disk cache already
    // loaded.
    localContainers_.clear();
    setLocalContainersRaw(fnd::Value::array());
    initializeActiveMapContainer();
    unarchiveLocalContainers();
    *messagesArray_ = fnd::Value::array();
    userDefaults_->setObject("deliveredMessagesArray", fnd::Value::array());
    userDefaults_->synchronize();
    loadDiskCache();
    fnd::NotificationCenter::defaultCenter().post(kSavedStateLoadedNotification);
}

// The push registration answers on the main loop; its answer, or 20 seconds,
// ends the wait. The flag is read once a second (often enough that a late
// answer costs no more than one more poll).
void AppDelegate::waitForPushRegistration(double startedAt) {
    const auto realStart = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        const double real =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
        // The larger of two clocks counts. A virtual clock that stands still cannot make the wait
        // endless, since real time ends it, and a virtual clock that jumps 20 seconds ahead ends
        // it early.
        return std::max(real, fnd::Clock::monotonic() - startedAt);
    };
    // One round is 20 naps of 50 ms. The flag is read before each nap, so an answer is noticed
    // within about 50 ms, while the time is compared once a round. A round begun at 19.9 seconds
    // still runs in full and ends near 20.9.
    while (elapsed() < kPushTokenPatienceSeconds && !remoteNotificationTokenCallReturned_) {
        // Short naps: the answer is usually there long before a second passes.
        for (int nap = 0; nap < 20 && !remoteNotificationTokenCallReturned_; ++nap) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

void AppDelegate::hideAdvertismentAndShowUI() {
    if (!startShowAdvertisment_) {
        return;
    }
    // Cleared before the animation starts, so that a second request during the fade returns early
    // and does not start another one.
    startShowAdvertisment_.reset();
    const auto splash = startupImageView_;
    if (!splash) {
        return;
    }
    std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
    ui::View::animate(
        kSplashFadeSeconds, [splash] { splash->setAlpha(0); },
        [weakSelf](bool finished) {
            if (auto self = weakSelf.lock()) {
                self->startupAnimationDone(finished);
            }
        });
}

void AppDelegate::startupAnimationDone([[maybe_unused]] bool finished) {
    // The view is removed whether or not the animation ran to its end, since an interrupted fade
    // must not leave the splash over the screens.
    if (startupImageView_) {
        startupImageView_->removeFromSuperview();
        startupImageView_.reset();
    }
}

std::string AppDelegate::getSplashImageName([[maybe_unused]] const std::string& activity) {
    // The activity has no influence on the result; the device kind alone picks the image.
    return fnd::Device::isTablet() ? "Default-Portrait.png" : "Default.png";
}

void AppDelegate::applicationDidBecomeActive(ui::Application&) {
    auto& analytics = kit::Analytics::shared();
    // Read again on each activation, since the choice may have changed since the launch, and
    // applied before dispatch sends what is queued.
    analytics.setOptOut(!trackingAllowed(*userDefaults_));
    analytics.dispatch();
    const auto api = KRAPI::sharedKRAPI();
    // A return after exactly 60 seconds does not ask again, one after 61 does. Before the first
    // resignation lastResign_ is empty and the test fails at once.
    if (lastResign_ && fnd::Clock::now() - *lastResign_ > kTokenRecheckAfterSeconds) {
        api->sessionCheckTokenDelegate(sessionTokenDelegate());
    }
    api->clearKRAPIRequestCache();
    std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
    // getCurrentSSTDate waits for its HTTP reply, so it runs on a background queue and not on the
    // main thread.
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default).async([weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->getCurrentSSTDate();
        }
    });
    fnd::NotificationCenter::defaultCenter().post("UpdateStationDetailIfApplicable");
    sendUnsentReports();
}

void AppDelegate::sendUnsentReports() {
    // Made on first use and kept, so later activations start the same sender again.
    if (!unsentReportSender_) {
        unsentReportSender_ = UnsentReportSender::make();
    }
    unsentReportSender_->start();
}

void AppDelegate::applicationWillResignActive(ui::Application&) {
    lastResign_ = fnd::Clock::now();
    // Saved here as well as at termination, because a suspended application can be ended without a
    // further call.
    saveDiskCache();
}

void AppDelegate::applicationWillTerminate(ui::Application&) {
    saveDiskCache();
    kit::Analytics::shared().dispatch();
}

void AppDelegate::applicationDidReceiveMemoryWarning(ui::Application&) {
    if (const auto cache = net::UrlCache::shared()) {
        cache->removeAllCachedResponses();
    }
}

// A reply without a usable date list stores nothing: the map's tiles must not
// be asked for a date that is not one.
void AppDelegate::getCurrentSSTDate() {
    fnd::Log::info("getCurrentSSTDate");
    try {
        std::string host = fnd::AppConfig::tileHost();
        // The path constant has no leading slash, so one is added to a host that lacks it, and a
        // host that ends in one does not get two.
        if (!host.empty() && host.back() != '/') {
            host += '/';
        }
        const auto result = net::HttpClient::get(host + kSstDatesPath);
        if (!result.receivedReply() || result.statusCode < 200 || result.statusCode >= 300 ||
            result.body.empty()) {
            return;
        }
        // With exceptions turned off, malformed text yields a discarded value. That is not an
        // object, so the next test catches it along with arrays and plain values.
        const auto reply = nlohmann::json::parse(result.body, nullptr, false);
        if (!reply.is_object()) {
            return;
        }
        const auto dates = reply.find("dates");
        if (dates == reply.end() || !dates->is_array() || dates->empty()) {
            return;
        }
        // The last entry is taken as the newest, which relies on the server listing its dates in
        // ascending order.
        const auto& newest = dates->back();
        if (!newest.is_string() && !newest.is_number()) {
            return;
        }
        KRAPI::sharedKRAPI()->saveSettingsValue(fnd::format("%@", newest), "sst_date");
    } catch (const std::exception&) {
        // Silently: the next activation asks again.
    }
}

void AppDelegate::startStandardUpdates() {
    // Manager and forwarder are made when absent. After a fix both have been released, so another
    // call starts over with a new pair.
    if (!locationManager_) {
        locationManager_ = fnd::make<maps::LocationManager>();
    }
    if (!locationDelegate_) {
        locationDelegate_ = std::make_shared<LaunchLocationForwarder>(weak_from_this());
    }
    locationManager_->setDelegate(locationDelegate_);
    locationManager_->setDesiredAccuracy(maps::LocationManager::kAccuracyKilometer);
    locationManager_->setDistanceFilter(500);
    locationManager_->requestAlwaysAuthorization();
    locationManager_->startUpdatingLocation();
}

void AppDelegate::locationManagerDidUpdateLocations(maps::LocationManager& manager,
                                                    const std::vector<maps::Location>& locations) {
    if (locations.empty()) {
        return;
    }
    const auto& location = locations.back();
    // The age is cut to whole seconds and its sign is ignored below. A fix 14.9 seconds old counts
    // as 14 and is taken, one 15 seconds old is refused, and so is a timestamp 15 seconds in the
    // future. After a refusal the manager keeps running and the next fix is tried.
    const auto age = static_cast<long long>(std::trunc(fnd::Clock::now() - location.timestamp));
    if (std::llabs(age) > static_cast<long long>(kLocationFixMaximumAge)) {
        return;
    }
    lastLatitude_ = static_cast<float>(location.coordinate.latitude);
    lastLongitude_ = static_cast<float>(location.coordinate.longitude);
    manager.stopUpdatingLocation();
    manager.setDelegate({});
    if (locationManager_.get() == &manager) {
        // Released once the manager's own call has returned.
        fnd::MainLoop::main().post([keep = std::move(locationManager_)] {});
    }
    locationDelegate_.reset();
}

// Offline at the first launch the splash would stay until an activation a
// minute after a resignation; instead the fetch is tried again, each time
// waiting twice as long, while no token is stored.
void AppDelegate::scheduleTokenRetryWhileNoToken() {
    // At most one retry is pending at a time; further failures during the wait neither add a timer
    // nor double the delay again.
    if (pendingTokenRetryDelay_ || launchTokenStored()) {
        return;
    }
    const double delay = nextTokenRetryDelay_;
    // The doubled value is for the next round: a delay of 10 waits 10 seconds now and leaves 20,
    // or kLongestTokenRetryDelay if that is smaller.
    nextTokenRetryDelay_ = std::min(delay * 2, kLongestTokenRetryDelay);
    pendingTokenRetryDelay_ = delay;
    fnd::Log::info(fnd::format("no session token yet; asking again in %.0f s", delay));
    std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
    fnd::MainLoop::main().postAfter(delay, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        // Cleared before the request goes out, so that its failure can schedule the next round;
        // with the mark still set the guard above would refuse it.
        self->pendingTokenRetryDelay_.reset();
        // Another request may have brought a token while the timer ran, in which case no new one
        // is asked for.
        if (launchTokenStored()) {
            return;
        }
        KRAPI::sharedKRAPI()->sessionGetTokenDelegate(self->sessionTokenDelegate());
    });
}
