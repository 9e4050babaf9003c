#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/server/DefaultUnitSettings.h"
#include "Classes/server/KRAPIGetDefaultUnits.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KestalAPISessionAuthUserOperation.h"
#include "Classes/server/KestalAPISessionTokenDelegate.h"
#include "Classes/shell/TypedForms.h"
#include "platform/foundation/Passkey.h"
#include "platform/foundation/ReplyScope.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"
#include "platform/kit/PushNotificationDelegate.h"
#include "platform/maps/CoordinateRegion.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ApplicationDelegate.h"

namespace fnd {
class SettingsSuite;
struct Notification;
} // namespace fnd
namespace kit {
class AnalyticsTracker;
class SideMenuContainer;
} // namespace kit
namespace maps {
class LocationManager;
class LocationManagerDelegate;
struct Location;
} // namespace maps
namespace ui {
class AlertView;
class Application;
class ImageView;
class View;
class ViewController;
class Window;
} // namespace ui
namespace web {
class WebView;
class WebViewDelegate;
struct NavigationRequest;
struct WebError;
} // namespace web
class ActiveAlertsRefresh;
class Container;
class KRSpot;
class MapSearchScreen;
class Model;
class ModelSet;
class ProfileEntryRecount;
class RotatingNavigationController;
class SideMenuScreen;
class URLSchemeAddress;
class UnsentReportSender;

// The application's delegate and the process-wide holder of the state that
// screens share: the settings suite, the screens made once at launch, the
// current spot, forecast model and saved map view, the shared spot lists and
// the first location fix. Screens reach it with sharedDelegate().
//
// Its operations are grouped by concern in files of their own:
// AppDelegate.cpp (state, accessors, services for the server client),
// AppDelegateProfile.cpp (active profile, settings migration, search
// settings), AppDelegateDiskCache.cpp ("kestal.cache") and
// AppDelegateMapContainers.cpp (saved map views). Later groups (launch and
// lifecycle, session callbacks, push and URL scheme, banner) add files the
// same way.
//
// Main thread only, unless an operation says otherwise. Made once per
// process with make(); install() makes it the application's services.
class AppDelegate : public ui::ApplicationDelegate,
                    public KRApplicationServices,
                    public KestalAPISessionTokenDelegate,
                    public KestalAPISessionAuthUserDelegate,
                    public KRAPIGetDefaultUnitsDelegate,
                    public ui::AlertViewDelegate,
                    public kit::PushNotificationDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    explicit AppDelegate(fnd::Passkey);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // A new delegate over the settings suite "group.com.velmora" of the
    // current data home.
    static std::shared_ptr<AppDelegate> make();
    // The installed delegate; none before install() (or in tests that use
    // other services).
    static std::shared_ptr<AppDelegate> sharedDelegate();
    // Makes this delegate the services the server client calls.
    void install();

    // --- Services for the server client ---
    std::shared_ptr<fnd::SettingsSuite> userDefaults() override { return userDefaults_; }
    // Main thread.
    std::optional<Coordinate> lastKnownLocation() override;
    // Any thread.
    std::optional<std::string> pushNotificationDeviceToken() override;

    // --- Shared state (plain accessors) ---
    const std::shared_ptr<ui::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
    // Nothing sets it; it stays none.
    const std::shared_ptr<ui::ViewController>& activeAlertsViewController() const {
        return activeAlertsViewController_;
    }
    const std::shared_ptr<KRSpot>& currentSpot() const { return currentSpot_; }
    void setCurrentSpot(std::shared_ptr<KRSpot> spot) { currentSpot_ = std::move(spot); }
    const std::optional<std::int64_t>& currentSpotId() const { return currentSpotId_; }
    void setCurrentSpotId(std::optional<std::int64_t> spotId) { currentSpotId_ = spotId; }
    const std::vector<std::shared_ptr<KRSpot>>& tidesArray() const { return tidesArray_; }
    void setTidesArray(std::vector<std::shared_ptr<KRSpot>> spots) { tidesArray_ = std::move(spots); }
    const std::shared_ptr<ModelSet>& currentModelSet() const { return currentModelSet_; }
    void setCurrentModelSet(std::shared_ptr<ModelSet> modelSet) { currentModelSet_ = std::move(modelSet); }
    const std::shared_ptr<Model>& currentModel() const { return currentModel_; }
    void setCurrentModel(std::shared_ptr<Model> model) { currentModel_ = std::move(model); }
    const std::shared_ptr<ui::View>& dfpAdBannerBackingView() const { return dfpAdBannerBackingView_; }
    void setDfpAdBannerBackingView(std::shared_ptr<ui::View> view) {
        dfpAdBannerBackingView_ = std::move(view);
    }
    const std::shared_ptr<ui::View>& dfpAdBanner() const { return dfpAdBanner_; }
    void setDfpAdBanner(std::shared_ptr<ui::View> banner) { dfpAdBanner_ = std::move(banner); }
    double refreshAdTimeStamp() const { return refreshAdTimeStamp_; }
    void setRefreshAdTimeStamp(double seconds) { refreshAdTimeStamp_ = seconds; }
    const std::shared_ptr<Container>& activeMapContainer() const { return activeMapContainer_; }
    void setActiveMapContainer(std::shared_ptr<Container> container) {
        activeMapContainer_ = std::move(container);
    }
    const std::optional<double>& lastLatitude() const { return lastLatitude_; }
    void setLastLatitude(std::optional<double> latitude) { lastLatitude_ = latitude; }
    const std::optional<double>& lastLongitude() const { return lastLongitude_; }
    void setLastLongitude(std::optional<double> longitude) { lastLongitude_ = longitude; }
    // A guest's saved map views, oldest first, as records and in their stored
    // form (dictionaries). The stored form holds the views not yet on the
    // server: after an upload it may hold fewer than the records.
    const std::vector<std::shared_ptr<Container>>& localContainers() const { return localContainers_; }
    void setLocalContainers(std::vector<std::shared_ptr<Container>> containers) {
        localContainers_ = std::move(containers);
    }
    const fnd::Value& localContainersRaw() const { return *localContainersRaw_; }
    void setLocalContainersRaw(const fnd::Value& list);
    const std::vector<std::shared_ptr<KRSpot>>& spotArray() const { return spotArray_; }
    void setSpotArray(std::vector<std::shared_ptr<KRSpot>> spots) { spotArray_ = std::move(spots); }
    const std::vector<std::shared_ptr<KRSpot>>& favoritesArray() const { return favoritesArray_; }
    void setFavoritesArray(std::vector<std::shared_ptr<KRSpot>> spots) { favoritesArray_ = std::move(spots); }
    const std::shared_ptr<ui::ViewController>& stationDetailViewController() const {
        return stationDetailViewController_;
    }
    void setStationDetailViewController(std::shared_ptr<ui::ViewController> screen) {
        stationDetailViewController_ = std::move(screen);
    }
    const std::shared_ptr<MapSearchScreen>& mapSearchViewController() const {
        return mapSearchViewController_;
    }
    void setMapSearchViewController(std::shared_ptr<MapSearchScreen> screen) {
        mapSearchViewController_ = std::move(screen);
    }
    const std::shared_ptr<RotatingNavigationController>& velMoraParentContainerViewController() const {
        return velMoraParentContainerViewController_;
    }
    void setVelMoraParentContainerViewController(std::shared_ptr<RotatingNavigationController> controller) {
        velMoraParentContainerViewController_ = std::move(controller);
    }
    const std::shared_ptr<SideMenuScreen>& leftSideMenuController() const { return leftSideMenuController_; }
    void setLeftSideMenuController(std::shared_ptr<SideMenuScreen> menu) {
        leftSideMenuController_ = std::move(menu);
    }
    const std::shared_ptr<ui::ViewController>& rightOptionsMenuController() const {
        return rightOptionsMenuController_;
    }
    void setRightOptionsMenuController(std::shared_ptr<ui::ViewController> menu) {
        rightOptionsMenuController_ = std::move(menu);
    }
    const std::shared_ptr<kit::SideMenuContainer>& containerViewController() const {
        return containerViewController_;
    }
    void setContainerViewController(std::shared_ptr<kit::SideMenuContainer> container) {
        containerViewController_ = std::move(container);
    }
    const std::shared_ptr<kit::AnalyticsTracker>& tracker() const { return tracker_; }
    void setTracker(std::shared_ptr<kit::AnalyticsTracker> tracker) { tracker_ = std::move(tracker); }

    // --- Active profile and settings (AppDelegateProfile.cpp) ---
    // Signed in: an access level other than 0 and a user name other than
    // "Guest". Any thread.
    static bool userIsSignedIn();
    // A guest gets the local profile; a signed-in user loses it (and the map
    // hears "RefreshProfile").
    void initilizeProfile();
    // No profile viewed, no widget profile.
    void resetDefaultProfile();
    void setLocalProfile();
    // Copies, once, the settings this suite lacks from the older suite
    // "group.com.tallomir"; all of them or none.
    void migrateUserDefaults();
    // The older suite's menu position as "activeMenuId"; nothing for a
    // position the older menu did not have.
    void getMenuIdUsingTLSettings();
    void setLeadSearchTerm(const std::string& term);
    void searchOtherSpotsNearbyLatLong(const maps::Coordinate& point, const maps::CoordinateRegion& region);
    // Answered, without effect.
    void searchOtherSpotsNearby() {}
    void selectMainTab() {}

    // --- Disk cache "kestal.cache" (AppDelegateDiskCache.cpp) ---
    // Sets the alert device (when none is set) and the active profile from
    // the file. False when there is no file, or when it was corrupt (it is
    // then reported and moved aside, and the state stays as it is).
    bool loadDiskCache();
    void saveDiskCache();
    void resetDiskCache();

    // --- Saved map views (AppDelegateMapContainers.cpp) ---
    void initializeActiveMapContainer();
    // Reads "localContainers.cache" and appends its views; a corrupt file is
    // reported, moved aside and read as no views.
    void unarchiveLocalContainers();
    // False (reported) when the file could not be written.
    bool archiveLocalContainers();
    // Forgets the saved view with that id; a guest's device copy goes too.
    // Answers where it stood in localContainers(), or none when no view has
    // that id.
    std::optional<std::size_t> removeLocalContainer(std::int32_t containerID);
    // Makes the saved view with that id active and copies its options into
    // the map settings. A signed-in user's view is fetched off the main
    // thread; `completion` runs on the main thread, with true when a view
    // became active (at once for a guest). A failed fetch, and one that a
    // later load overtook, keeps the active view and the settings as they
    // are.
    void loadActiveMapContainer(const fnd::Value& containerId,
                                std::function<void(bool loaded)> completion = {});
    // Saves the active view under `name`: on the server for a signed-in user
    // (to the profile last viewed, else the active profile; updated in place
    // when `asNew` is false and the view can be), else on the device. The
    // confirmation and the count follow a successful save only; `completion`
    // runs on the main thread with the outcome. The same save sent again
    // while its answer is on its way sends nothing and completes with false.
    void saveActiveMapContainer(const std::string& name, bool asNew,
                                std::function<void(bool saved)> completion = {});
    // The profile a saved map or forecast goes to on the server: the one
    // last viewed ("lastProfileViewed") when there is one, else the active
    // profile, else 0. Any thread.
    static fnd::Value profileForNewSavedItem();
    // "Map 1", "Map 2", ...; advances "mapContainerSeq".
    std::string getDefaultMapContainerName();
    // The region the screen shows around `center` at `zoomLevel`.
    maps::CoordinateRegion getRegion(const maps::Coordinate& center, unsigned zoomLevel);
    // Stores that region as "savedMapRegion".
    void manuallySaveMapRegionToDisk(float latitude, float longitude, int zoomLevel);
    // The confirmation's star flies from the centre of `view` to its corner.
    void animateImageFromCenterToCorner(const std::shared_ptr<ui::View>& view,
                                        const std::shared_ptr<ui::ImageView>& imageView);
    // After a successful token check: sends a signed-in user's maps saved as
    // a guest to the profile last viewed, off the main thread. Each map the
    // server took leaves the device's stored list; the others stay for the
    // next check. `completion` runs on the main thread with the counts; it
    // does not run when there was nothing to send, nor while an earlier
    // upload is still under way.
    void uploadLocalContainers(std::function<void(std::size_t added, std::size_t kept)> completion = {});

    // --- Session callbacks, sign-in and default units (AppDelegateSession.cpp) ---
    // Posted on the main thread (no object) when a session callback has
    // settled who is signed in: after a sign-in, a token check, or either
    // failing. Screens that show the account follow it while they stay up.
    static constexpr const char* kAccountChangedNotification = "AccountChanged";
    std::shared_ptr<KestalAPISessionTokenDelegate> sessionTokenDelegate() override;
    // A real alert view over the window.
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
    void sessionGetTokenSucceeded(const std::string& token) override;
    void sessionCheckTokenSucceeded(const std::optional<KestalAPIResult>& result) override;
    void sessionCheckTokenFailed() override;
    void sessionAuthUserSucceeded(const KestalAPIResult& result) override;
    void sessionAuthUserFailed() override;
    void sessionAuthUserOutdated() override;
    // The guest prompt of the profile screens; nothing for a signed-in user.
    void showSignInAlertView();
    // The user-name and password dialog.
    void showSignInView();
    void receiveMessageNotification(const fnd::Notification& notification);
    // Tags 0 (guest prompt), 100 (sign-in dialog), 1001 (sign-in required).
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override;
    // Sends each of the guest's favourites to the signed-in account; each
    // leaves the device once the server has taken it (sign-in and sign-up).
    void moveLocalProfileSpotsToAccount();
    // A new sign-up form, pushed onto the navigation controller in front
    // (the one presented on top, else the centre): its back button leads
    // back, and a sign-up returns to that controller's root.
    void pushSignUpForm();
    // The account forms over the whole window.
    void showSignUpView();
    void showSignUpViewModal();
    void showUpdateAccountView();
    // Asks the server for the units of the device's locale unless all four
    // unit settings are numbers. Any thread.
    void verifyUnitsSet();
    void profileListRequestSucceeded(KRAPIGetDefaultUnits& request) override;
    void profileListRequestFailed() override;

    // --- Advertising banner (AppDelegateBanner.cpp) ---
    // The shared banner for the side-menu container.
    void dfpGetAdBanner() override;
    // Shows, keeps (within 15 seconds of the last load) or removes the banner
    // for `host`. `shortenTower` shortens the tablet tower's backing view;
    // `belowBar` lifts the strip over a bar, puts the tower at the top and
    // keeps it while the right-hand menu is open.
    void dfpGetAdBanner(bool shortenTower, const std::shared_ptr<ui::ViewController>& host, bool belowBar);
    void removeAdsFromView();
    // Lays the banner out over its host's view (see bannerHostArea).
    void adjustAdFrame(bool shortenTower, bool belowBar);
    // After every turn of the device the banner takes the form and place
    // the turned screen gives it, whether or not the screen on top asks: the
    // tablet's column turns into the strip and back, a strip spans the new
    // width, and both come back in front of their host.
    void bannerFollowsTurn();
    // Has bannerFollowsTurn() run after every turn.
    void followTurnsWithBanner();
    // A change of account that takes the advertising away takes the
    // tablet's column with it at once.
    void bannerFollowsAccount();
    // Hosts that lose the banner when ads are reduced ("hasAds" "false").
    std::vector<std::shared_ptr<ui::ViewController>> excludedViewControllersForAds();
    // Class names of centre root screens that never get the banner, unless the
    // right-hand menu is open.
    static std::vector<std::string> excludedControllerClassesForAdsAlways();
    static std::vector<std::string> excludedControllerClassesForAds();
    const std::string& hasAds() const { return hasAds_; }
    // The banner's web-view delegate.
    bool webViewShouldStartLoadWithRequest(web::WebView& webView, const web::NavigationRequest& request);
    void webViewDidFinishLoad(web::WebView& webView);
    void webViewDidFailLoadWithError(web::WebView& webView, const web::WebError& error);

    // --- Launch and lifecycle (AppDelegateLaunch.cpp) ---
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                  const fnd::Value& options) override;
    // The start-up thread's body: saved map views, the delivered messages,
    // the disk cache (on the main thread), then the token check or fetch.
    void detachedDidFinishLaunchingWithOptions(const fnd::Value& options);
    // Posted on the main thread (no object) once the start-up thread has
    // read back the saved map views and the disk cache. The first screen is
    // up before that: one that shows them reads them again.
    static constexpr const char* kSavedStateLoadedNotification = "SavedStateLoaded";
    // Fades the splash out, once.
    void hideAdvertismentAndShowUI();
    void startupAnimationDone(bool finished);
    static std::string getSplashImageName(const std::string& activity);
    // Connects the screens of one subsystem to those of another (settings,
    // favourites, station page, forecast and tide screens, side menu); the
    // launch does it before it makes the root screens.
    void installScreenHooks();
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillResignActive(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;
    void applicationDidReceiveMemoryWarning(ui::Application& application) override;
    // Blocking; off the main thread.
    void getCurrentSSTDate();
    void startStandardUpdates();
    void locationManagerDidUpdateLocations(maps::LocationManager& manager,
                                           const std::vector<maps::Location>& locations);
    const std::shared_ptr<ui::ImageView>& startupImageView() const { return startupImageView_; }
    const std::optional<double>& lastResign() const { return lastResign_; }
    // Seconds until the next token fetch while none is stored; none when no
    // retry waits.
    std::optional<double> pendingTokenRetryDelay() const { return pendingTokenRetryDelay_; }
    // The first retry waits this long, each next one twice as long, up to
    // the last figure.
    static constexpr double kFirstTokenRetryDelay = 5;
    static constexpr double kLongestTokenRetryDelay = 300;

    // --- Push notifications, "velmora:" addresses, server messages and the
    // review prompt (AppDelegatePush.cpp, AppDelegateUrlScheme.cpp,
    // AppDelegateServerMessages.cpp, AppDelegateReview.cpp) ---
    static constexpr int kReviewPromptAlertTag = 777;
    static constexpr int kServerMessageAlertTag = 8675309;
    // Keeps the token as 64 lower-case hexadecimal digits, in memory only.
    void
    applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                                const std::vector<std::uint8_t>& deviceToken);
    // Reported to the server log unless the system merely lacks the service
    // (code 3010); the run goes on without a token.
    void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application& application,
                                                                     const kit::PushRegistrationError& error);
    // A payload with a badge count sets the badge and asks for the spots
    // whose alerts fire now.
    void applicationDidReceiveRemoteNotification(ui::Application& application,
                                                 const fnd::Value& userInfo) override;
    // The push service's answers (kit::PushNotifications), passed to the
    // three above.
    void
    didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(const kit::PushRegistrationError& error) override;
    void didReceiveRemoteNotification(const fnd::Value& payload) override;
    // Either registration answer has come (the start-up thread waits for it).
    // Any thread.
    bool remoteNotificationTokenCallReturned() const { return remoteNotificationTokenCallReturned_; }
    void setRemoteNotificationTokenCallReturned(bool returned) {
        remoteNotificationTokenCallReturned_ = returned;
    }
    // The application icon's badge number.
    void setAlertBadge(unsigned count);
    // Another application opens a "velmora:" address; answers true for every
    // address. Addresses that do not check out are reported and change
    // nothing.
    bool applicationOpenURL(ui::Application& application, const std::string& url,
                            const std::string& sourceApplication) override;
    bool applicationOpenURLSourceApplicationAnnotation(ui::Application& application, const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const fnd::Value& annotation);
    // Shows a server message with one button per action (tag 8675309).
    void dispatchAlertMessage(const std::string& title, const std::string& message,
                              const std::vector<MessageAction>& actions) override;
    // The actions of the server message on screen.
    const std::vector<MessageAction>& messageButtonArray() const { return messageButtonArray_; }
    // Counts the launch in "usage_count" and asks for a store review from
    // the thirteenth launch on, until the user accepts or declines (tag 777).
    void promptForReview();
    // The answers to the alerts of tags 777 and 8675309.
    void reviewAlertClickedButtonAtIndex(long buttonIndex);
    void messageAlertClickedButtonAtIndex(long buttonIndex);

private:
    void storeWindMeterAnswer(const URLSchemeAddress& answer);
    // The screen the user sees on top: the window's root, or the screen
    // presented last over it (not one already on its way out); none
    // without a window.
    std::shared_ptr<ui::ViewController> topmostScreen() const;
    // Where an address's screen is presented (the topmost screen); none,
    // and a log line, when there is no window to show it in.
    std::shared_ptr<ui::ViewController> addressedScreenPresenter() const;
    // Dismisses what is presented over the window's root, all but the
    // screens that wait for the rider (see staysForTheRider) and what lies
    // under them, and closes the dialogs of the map and the wind list.
    void closeScreensOverTheMainScreens();
    // The search dialogs of the map and of a wind list at the centre, and
    // the map's name prompt, closed as their Cancel would.
    void cancelDialogsOfTheMainScreens();
    // The first-run wizard, and a form holding what the rider typed or set.
    bool staysForTheRider(const ui::ViewController& presented) const;
    // The first-run wizard over the screen the user sees, once at a time.
    void presentSettingsWizard();

    // The banner host's view, in the coordinates of the view that holds the
    // banner; the screen where there is no host.
    gfx::Rect bannerHostArea() const;
    // Whether the banner lies in a window, in its host's view.
    bool bannerIsOnShow() const;
    // The screen that holds the banner while that is on show, else the
    // side-menu container.
    std::shared_ptr<ui::ViewController> bannerHostOnShow() const;

    void observeSessionNotifications();
    void announceAccountChange();
    ProfileEntryRecount& profileEntryRecount();
    void showAccountForm(const std::shared_ptr<ui::ViewController>& form);

    void applyActiveMapContainerSettings();
    void makeContainerActive(std::shared_ptr<Container> container);
    // False when the stored list has no entry for that map.
    bool eraseStoredLocalContainer(const Container& removed);
    void saveLocalMapContainer(const std::string& name, const fnd::Value& options,
                               const std::function<void(bool)>& completion);
    void showSaveConfirmation(const std::string& name);
    void showSaveFailure(const std::string& text);
    // Sends the onsite reports left unsent; called each time the application
    // becomes active.
    void sendUnsentReports();

    std::shared_ptr<fnd::SettingsSuite> userDefaults_;

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> activeAlertsViewController_;
    std::shared_ptr<ActiveAlertsRefresh> activeAlertsRefresh_;
    std::shared_ptr<ui::ViewController> signUpViewController_;
    std::shared_ptr<ui::ViewController> updateAccountViewController_;
    std::weak_ptr<ui::ViewController> settingsWizard_;
    TypedForms typedForms_;
    std::shared_ptr<ui::ImageView> startupImageView_;
    std::optional<double> lastResign_;
    std::shared_ptr<UnsentReportSender> unsentReportSender_;
    std::optional<double> startShowAdvertisment_;
    // Set by the push registration's thread.
    std::atomic<bool> remoteNotificationTokenCallReturned_{false};
    mutable std::mutex pushTokenLock_;
    std::optional<std::string> pushNotificationDeviceToken_;
    std::shared_ptr<KRSpot> currentSpot_;
    std::optional<std::int64_t> currentSpotId_;
    // The delivered server messages of this run.
    std::unique_ptr<fnd::Value> messagesArray_;
    std::vector<MessageAction> messageButtonArray_;
    std::vector<std::shared_ptr<KRSpot>> tidesArray_;
    std::shared_ptr<ModelSet> currentModelSet_;
    std::shared_ptr<Model> currentModel_;
    std::shared_ptr<ui::View> dfpAdBannerBackingView_;
    std::shared_ptr<ui::View> dfpAdBanner_;
    std::string hasAds_;
    double refreshAdTimeStamp_ = 0;
    // The view of the banner's last host, and the view that holds the
    // banner: the host's view, or for a table host its superview.
    std::weak_ptr<ui::View> bannerHostView_;
    std::weak_ptr<ui::View> bannerHolder_;
    // Whether the banner was last loaded as the tablet's tower.
    bool bannerIsTower_ = false;
    // The last host that asked for the banner, and the flags it asked with.
    std::weak_ptr<ui::ViewController> bannerHost_;
    bool bannerShortensTower_ = false;
    bool bannerBelowBar_ = false;
    std::shared_ptr<maps::LocationManager> locationManager_;
    std::shared_ptr<Container> activeMapContainer_;
    std::optional<double> lastLatitude_;
    std::optional<double> lastLongitude_;
    std::vector<std::shared_ptr<Container>> localContainers_;
    // Always a list.
    std::unique_ptr<fnd::Value> localContainersRaw_;
    // Renewed by every loadActiveMapContainer() call.
    fnd::ReplyScope activeMapContainerLoads_;
    std::vector<std::shared_ptr<KRSpot>> spotArray_;
    std::vector<std::shared_ptr<KRSpot>> favoritesArray_;
    std::shared_ptr<ui::ViewController> stationDetailViewController_;
    std::shared_ptr<MapSearchScreen> mapSearchViewController_;
    std::shared_ptr<RotatingNavigationController> velMoraParentContainerViewController_;
    std::shared_ptr<SideMenuScreen> leftSideMenuController_;
    std::shared_ptr<ui::ViewController> rightOptionsMenuController_;
    std::shared_ptr<kit::SideMenuContainer> containerViewController_;
    std::shared_ptr<kit::AnalyticsTracker> tracker_;
    // Held by each session callback for its whole run; the sign-in result
    // runs the check result inside it.
    std::recursive_mutex sessionLock_;
    // The unit settings as they stood when the default units were asked for.
    DefaultUnitSettings defaultUnits_;
    std::unique_ptr<ProfileEntryRecount> profileEntryRecount_;
    std::shared_ptr<web::WebViewDelegate> bannerDelegate_;

    // --- Launch and lifecycle (AppDelegateLaunch.cpp) ---
    // The launch's steps, in their order.
    void prepareSettings();
    void pauseForSplash();
    void makeWindow(ui::Application& application);
    void installCaches();
    void warnOfMemoryDebugging();
    void resetLaunchSettings(ui::Application& application);
    void startAnalytics();
    void makeSplash();
    void loadServerSettings();
    void showRootScreens();
    void showSplashImage();
    void startStartupThread(const fnd::Value& options);
    void setLayerDefaults();
    void scheduleFirstBanner();
    void registerForPushNotifications();
    // The start-up thread's first part, on the main thread.
    void loadSavedState();
    void makeRootScreens();
    void waitForPushRegistration(double startedAt);
    void scheduleTokenRetryWhileNoToken();
    std::thread startupThread_;
    std::shared_ptr<maps::LocationManagerDelegate> locationDelegate_;
    std::optional<double> pendingTokenRetryDelay_;
    double nextTokenRetryDelay_ = kFirstTokenRetryDelay;
};
