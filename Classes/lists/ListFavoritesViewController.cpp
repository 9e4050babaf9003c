/*
 * Shows the user's favourite spots with their readings, and under them the saved maps and
 * forecasts, in a table that can be reordered and trimmed. The spots and saved items live in the
 * application delegate, not here: loads, moves and deletions write there, and the table reads them
 * back for its rows. A load takes one of two roads, the active profile's request for a signed-in
 * user or the device's stored list for a guest, and its replies end in `setSpotSet()`. Saved items
 * come separately, through a serial queue whose answers return to the main thread. The view must
 * be loaded before saved items are fetched or deleted, since `viewDidLoad()` makes the client and
 * the queue.
 */
#include "Classes/lists/ListFavoritesViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/lists/KRSpotTableCell.h"
#include "Classes/lists/ListFavoritesNavigation.h"
#include "Classes/lists/ProfileSavedItems.h"
#include "Classes/lists/compareSpotsBySortOrder.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/Container.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAPIProfileRemoveSpotFromProfileRequest.h"
#include "Classes/server/KRAPIProfileSortSpotsInProfileRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MenuButton.h"
#include "Classes/shell/SideMenuScreen.h"
#include "Classes/shell/SideMenuViewController.h"
#include "Classes/station/SharedStationPage.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TaskAndReply.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"

namespace {

// Rows with the same identifier share a pool of recycled cells, so an identifier may only serve
// rows whose code resets whatever differs between them. The help row has its own because it
// changes its label's alignment and line count.
constexpr const char* kFavoritesSpotCellIdentifier = "spotTableViewCell";
constexpr const char* kFavoritesMenuCellIdentifier = "Cell";
constexpr const char* kFavoritesSavedItemCellIdentifier = "Cell0";
constexpr const char* kFavoritesHelpCellIdentifier = "HelpCell";
constexpr const char* kFavoritesHelpArticlePath = "/hc/en-us/articles/207913328";
constexpr const char* kFavoritesCommunityPath = "/en-us/mc-comm-links/index-v-1.aspx";
// The "sort_favorite" code of the order the user made by moving spots.
constexpr std::int64_t kUserSortOrder = 6;

// Signed in: the access level is not 0.
bool favoritesLoggedIn() {
    // Decides how spots are loaded and deleted. Saved items and the profile button ask
    // `AppDelegate::userIsSignedIn()` instead, so a change to the sign-in rule has to look at
    // both.
    return KRAPI::sharedKRAPI()->accessLevel() != 0;
}

std::shared_ptr<fnd::SettingsSuite> favoritesSettings() {
    return KRAPI::userDefaults();
}

} // namespace

ListFavoritesViewController::ListFavoritesViewController(fnd::Passkey key)
    : PullRefreshTableViewController(key, ui::TableViewStyle::Plain) {}

// The observers were registered under this object's address and have to leave the centre with it.
ListFavoritesViewController::~ListFavoritesViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    // tableView() would load the view; a list that never showed has none.
    if (isViewLoaded()) {
        if (const auto table = tableView()) {
            // Something else may still hold the table; cleared pointers keep it from asking a
            // destroyed screen for rows.
            table->setDelegate({});
            table->setDataSource({});
        }
    }
    op_.reset();
}

std::shared_ptr<ListFavoritesViewController> ListFavoritesViewController::init() {
    return fnd::make<ListFavoritesViewController>();
}

std::string ListFavoritesViewController::className() const {
    return "ListFavoritesViewController";
}

// Needs a `shared_ptr` that already owns the screen, so it can't be used in the constructor or the
// destructor.
std::shared_ptr<ListFavoritesViewController> ListFavoritesViewController::self() {
    return std::static_pointer_cast<ListFavoritesViewController>(shared_from_this());
}

// The aliasing constructor gives a pointer to the delegate base that shares ownership of the whole
// screen: whoever holds the delegate holds the screen too.
std::shared_ptr<KRProfileRequestDelegate> ListFavoritesViewController::asDelegate() {
    return std::shared_ptr<KRProfileRequestDelegate>(self(), static_cast<KRProfileRequestDelegate*>(this));
}

// The result is a copy. Adding, removing or moving entries in it changes nothing until it is
// handed back through `setFavoritesArray()`; the spots themselves are shared, so a change to one
// is seen everywhere.
std::vector<std::shared_ptr<KRSpot>> ListFavoritesViewController::favorites() const {
    const auto app = AppDelegate::sharedDelegate();
    return app ? app->favoritesArray() : std::vector<std::shared_ptr<KRSpot>>();
}

std::vector<std::shared_ptr<Container>> ListFavoritesViewController::savedItems() const {
    const auto app = AppDelegate::sharedDelegate();
    return app ? app->localContainers() : std::vector<std::shared_ptr<Container>>();
}

std::shared_ptr<kit::SideMenuContainer> ListFavoritesViewController::menuContainerViewController() const {
    return MenuButton::containerFor(*this);
}

// ---- loading ---------------------------------------------------------------------------------

void ListFavoritesViewController::refresh() {
    reloadProfileData();
}

// Starts a load from scratch, for a pull, an appearance, a deletion, the failure view's button and
// the automatic retries alike. The progress display is raised only while the retry count is 0, so
// later retries run without it.
void ListFavoritesViewController::reloadProfileData() {
    const auto api = KRAPI::sharedKRAPI();
    api->clearKRAPIRequestCache();
    if (retryCount_ == 0) {
        kit::ProgressHUD::showWithStatus(fnd::localized("Loading..."));
    }
    const auto table = tableView();
    if (const auto top = table->indexPathForRowAtPoint(table->contentOffset())) {
        table->scrollToRowAtIndexPath(*top, ui::TableViewScrollPosition::Bottom, false);
    }
    // Renewed before the new request is tracked, so that a late reply to an earlier load can't
    // overwrite what this one brings.
    loadReplies_.renew();
    KRLoadFailureView::removeFromTable(loadFailureView_, *table);
    if (favoritesLoggedIn()) {
        // The signed-in road shows nothing new yet: the rows stay as they are until
        // `profileRequestSucceeded()` or `profileRequestFailed()` is called.
        op_ = KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(api->activeProfile(), false,
                                                                      asDelegate());
        loadReplies_.track(op_);
    } else {
        // A guest's spots are on the device, so they are shown at once and the request only brings
        // their readings up to date. If it fails, the rows stay.
        const auto stored = KRAPIProfileLocalSpots::load();
        KRAPISpotGetSpotSetByListRequest::SpotListEntries entries(stored.begin(), stored.end());
        const auto request =
            KRAPISpotGetSpotSetByListRequest::requestWithSpotList(std::move(entries), asDelegate());
        loadReplies_.track(request);
        // The stored list is itself the answer to which spots there are. An empty one may
        // therefore show the help row without waiting for the server.
        spotsAnswered_ = true;
        setSpotSet(stored);
    }
    table->reloadData();
    adjustControlPlacement();
}

// Takes over a profile reply and decides whether to ask again. A profile without spots is asked
// for again while the count is at most `kMaximumRetries`; as the count starts at 0, a maximum of 2
// would allow three reloads (counts 0, 1 and 2) before the last branch ends the series.
void ListFavoritesViewController::profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request) {
    // Kept apart from the rest so that an exception from the banner or the progress display
    // doesn't cost the user the profile that has arrived.
    try {
        askForBanner();
        kit::ProgressHUD::dismiss();
        stopLoading();
    } catch (const std::exception& exception) {
        fnd::Log::error(fnd::format("Favorites reply: %@", exception.what()));
    }
    const auto& profile = request.receivedProfile();
    // A reply with an error status carries no profile: what is shown stays.
    if (profile) {
        spotsAnswered_ = true;
        setProfile(profile);
    }
    adjustControlPlacement();
    // Only a profile that came without spots is asked for again: an error
    // status would only be repeated.
    if (profile && profile->spots().empty() && retryCount_ <= kMaximumRetries) {
        // The count goes up after the reload has begun, so the first retry still sees 0 and shows
        // the progress display again.
        reloadProfileData();
        ++retryCount_;
    } else {
        // Ends the series, whether spots came, the reply was an error or the retries ran out, so
        // that the next load starts with a full allowance.
        retryCount_ = 0;
        if (request.isFailedReply()) {
            showLoadFailure();
        }
    }
}

// Without an active profile, `viewWillAppear()` has no old one to show again and the title falls
// back to the general one. The spots held by the application delegate aren't touched, so the rows
// remain under the failure message.
void ListFavoritesViewController::profileRequestFailed() {
    KRAPI::sharedKRAPI()->setActiveProfile(nullptr);
    setTitle(fnd::localized("Favorites"));
    fnd::Log::error("The favourites profile could not be loaded.");
    kit::ProgressHUD::dismiss();
    stopLoading();
    retryCount_ = 0;
    showLoadFailure();
}

// Above the list's rows, which stay usable (the favourites map).
void ListFavoritesViewController::showLoadFailure() {
    // Asking for `tableView()` would load the view just to put a message on it.
    if (!isViewLoaded()) {
        return;
    }
    // The retry closure is given to a view the screen itself holds; a strong pointer in it would
    // keep the screen alive through its own child.
    std::weak_ptr<ListFavoritesViewController> weakSelf = self();
    KRLoadFailureView::showAboveRows(loadFailureView_, *tableView(),
                                     fnd::localized("Your favorites could not be loaded."), [weakSelf] {
                                         if (const auto screen = weakSelf.lock()) {
                                             screen->reloadProfileData();
                                         }
                                     });
}

// The guest road's reply. Other kinds of spot request that arrive here only end the loading
// display, or show the failure, and leave the rows alone.
void ListFavoritesViewController::spotSetRequestSucceeded(KRAPISpotRequest& request) {
    const bool failed = request.isFailedReply();
    if (dynamic_cast<KRAPISpotGetSpotSetByListRequest*>(&request) != nullptr) {
        // An error status reads no spots; the list keeps what it shows. Once
        // the user has ordered the spots by hand, the device's list holds that
        // order, which the server's reply does not keep.
        if (!failed) {
            // With the code 6 the reply's spots are put back into the order of the device's list;
            // with another code they are shown as the server sent them.
            const bool ownOrder = favoritesSettings()->integerForKey("sort_favorite") == kUserSortOrder;
            setSpotSet(ownOrder ? KRAPIProfileLocalSpots::inStoredOrder(request.receivedSpots())
                                : request.receivedSpots());
        }
    }
    kit::ProgressHUD::dismiss();
    stopLoading();
    if (failed) {
        showLoadFailure();
    }
}

// The stored spots stay with the readings they had: the list says that they
// could not be brought up to date.
void ListFavoritesViewController::spotSetRequestFailed() {
    fnd::Log::error("The guest's favourite spots could not be refreshed.");
    kit::ProgressHUD::dismiss();
    stopLoading();
    showLoadFailure();
}

// Makes `profile` the active one and shows its spots. It serves both the reply and
// `viewWillAppear()`, which shows the profile already known while a new load is started.
void ListFavoritesViewController::setProfile(const std::shared_ptr<KRProfile>& profile) {
    if (!profile) {
        return;
    }
    // Has to come before `setSpotSet()`, which takes its vector by value: a later sort wouldn't
    // reach the rows.
    sortSpotsBySortOrder(profile->spots(), KRAPI::sharedKRAPI()->settingsValueForKey("sort_favorite"));
    setSpotSet(profile->spots());
    KRAPI::sharedKRAPI()->setActiveProfile(profile);
    setTitle(profile->name().value_or(""));
    if (profile->spots().empty() && viewInitialized_) {
        kit::ProgressHUD::dismiss();
    }
}

// Stores first and reloads second, because the table reads its rows back from the application
// delegate. A screen whose view isn't loaded only stores; the rows are then built when the table
// first asks.
void ListFavoritesViewController::setSpotSet(std::vector<std::shared_ptr<KRSpot>> spots) {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setFavoritesArray(std::move(spots));
    }
    if (isViewLoaded()) {
        tableView()->reloadData();
        adjustControlPlacement();
    }
}

// A guest has no saved items on the server, so what the delegate holds is final and a redraw is
// enough.
void ListFavoritesViewController::showSavedItems() {
    if (AppDelegate::userIsSignedIn()) {
        fetchSavedItems();
    } else {
        tableView()->reloadData();
    }
}

// Off the main thread: the server's saved items of the profile last viewed.
// The new list replaces the shown one on the main thread in one step, and
// only if no newer fetch started meanwhile.
void ListFavoritesViewController::fetchSavedItems() {
    kit::ProgressHUD::show();
    // Outdates the answer of a fetch still under way, so that of two quick fetches only the later
    // one sets the items.
    savedItemsReplies_.renew();
    const std::int64_t profileID = favoritesSettings()->integerForKey("lastProfileViewed");
    // The task runs on another thread and takes its own pointer to the client, so it doesn't touch
    // the screen's members or depend on the screen living on.
    auto client = tl_;
    auto fetch = [client, profileID] {
        return ProfileSavedItems::fetch(*client, static_cast<std::int32_t>(profileID));
    };
    // The bare `this` rests on `savedItemsReplies_`: the reply must not run once the screen that
    // owns it is gone.
    auto showItems = [this](std::optional<ProfileSavedItems::Fetched> fetched) {
        // Held: the new items may let go of the screen.
        const auto screen = self();
        const auto app = AppDelegate::sharedDelegate();
        // A fetch without an answer keeps the items shown.
        if (fetched && app) {
            // No answer and an empty answer differ: a fetch that came back with zero items does
            // replace the shown list, and the saved rows go.
            app->setLocalContainers(std::move(fetched->items));
        }
        if (screen->isViewLoaded()) {
            screen->tableView()->reloadData();
        }
        kit::ProgressHUD::dismiss();
    };
    fnd::postTaskAndReply(*tlQueue_, std::move(fetch), std::move(showItems), savedItemsReplies_);
}

// ---- buttons and notifications --------------------------------------------------------------

void ListFavoritesViewController::changeProfile() {
    // The reference is good only while the shared slot keeps this object, so `setCurrent()` must
    // not be called between here and its last use below.
    auto& navigation = *ListFavoritesNavigation::current();
    if (AppDelegate::userIsSignedIn()) {
        // The default navigation makes no profile list; the button then does nothing.
        if (const auto list = navigation.makeProfileListViewController(self())) {
            navigationController()->pushViewController(list, true);
        }
    } else {
        navigation.showSignInAlertView();
    }
}

// The wrench button's action: it turns the table's edit mode on and off, together with the side
// menu's swipe.
void ListFavoritesViewController::showSwitchProfileView() {
    const auto app = AppDelegate::sharedDelegate();
    if (app && app->dfpAdBanner()) {
        app->dfpAdBanner()->setHidden(false);
    }
    if (const auto container = menuContainerViewController()) {
        // Flips by the container's own mode, not the table's: None becomes Default, and anything
        // else becomes None.
        container->setPanMode(container->panMode() != kit::SideMenuPanMode::None
                                  ? kit::SideMenuPanMode::None
                                  : kit::SideMenuPanMode::Default);
    }
    if (const auto navigation = navigationController(); navigation && navigation->toolbar()) {
        navigation->toolbar()->setTintColor(gfx::Color::blackColor());
    }
    const auto table = tableView();
    // With neither spots nor saved items there is nothing to move or delete, so editing is
    // switched off rather than toggled.
    if (favorites().empty() && savedItems().empty()) {
        table->setEditing(false, true);
    } else {
        table->setEditing(!table->isEditing(), true);
    }
    adjustControlPlacement();
}

void ListFavoritesViewController::showMenu() {
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu();
    }
}

// Closes the list when it was presented over another screen. The stored profile is set back to 0
// first, the value `fetchSavedItems()` reads for its next request.
void ListFavoritesViewController::done() {
    const auto settings = favoritesSettings();
    settings->setObject("lastProfileViewed", 0);
    settings->setObject("widget_profile_id", -1);
    settings->synchronize();
    retryCount_ = 0;
    if (const auto presenter = presentingViewController()) {
        // The screen may have been presented itself or sit inside a presented navigation
        // controller; the second case is tried when the first finds no presenter.
        presenter->dismissViewController(false);
    } else if (const auto navigation = navigationController()) {
        if (const auto navigationPresenter = navigation->presentingViewController()) {
            navigationPresenter->dismissViewController(false);
        }
    }
}

void ListFavoritesViewController::receiveActionSheetNotification(const fnd::Notification& notification) {
    // The type is tested first because `get<std::string>()` throws on a JSON value that isn't a
    // string.
    if (notification.object.is_string() &&
        notification.object.get<std::string>() == "VirtualStationsToggle") {
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    }
}

// Shown over the other screens (a profile address presents it), the list
// holds the banner itself: the container's would stand behind it, and the
// room the list leaves for the column would stay empty.
void ListFavoritesViewController::askForBanner() {
    const auto app = AppDelegate::sharedDelegate();
    if (app && isModal()) {
        app->dfpGetAdBanner(false, shared_from_this(), true);
        return;
    }
    KRApplicationServices::current()->dfpGetAdBanner();
}

void ListFavoritesViewController::shrinkTableViewForAd() {
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
}

// ---- life cycle -----------------------------------------------------------------------------

void ListFavoritesViewController::viewDidLoad() {
    PullRefreshTableViewController::viewDidLoad();
    // `fetchSavedItems()` and `deleteSavedItem()` dereference both without a test, so they have to
    // exist before either runs. The queue is serial: a deletion posted before a fetch is finished
    // before that fetch asks the server.
    tl_ = Tallomir::initWithKey(fnd::AppConfig::apiKey());
    tlQueue_ = fnd::DispatchQueue::makeSerial("favorites-calls");
    // These fixed rows open the last section, and their number is the offset between a row there
    // and an index into `savedItems()`: with one fixed row, row 1 is item 0 and row 3 is item 2.
    staticItems_ = {fnd::localized("Favorites Map")};
    setUpBars();
    setUpTable();
    // The notification centre keeps the closures until the destructor removes them. A strong
    // pointer in them would keep that destructor from ever running.
    std::weak_ptr<ListFavoritesViewController> weakSelf = self();
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserver(this, "ActionSheetNotification", [weakSelf](const fnd::Notification& notification) {
        if (const auto screen = weakSelf.lock()) {
            screen->receiveActionSheetNotification(notification);
        }
    });
    center.addObserver(this, AdvertisingColumn::kChangedNotification, [weakSelf](const fnd::Notification&) {
        if (const auto screen = weakSelf.lock()) {
            screen->shrinkTableViewForAd();
        }
    });
    center.addObserver(
        this, kit::SideMenuContainer::kStateNotification, [weakSelf](const fnd::Notification& notification) {
            const auto screen = weakSelf.lock();
            if (!screen) {
                return;
            }
            const auto app = AppDelegate::sharedDelegate();
            if (app) {
                app->setRefreshAdTimeStamp(0);
            }
            screen->askForBanner();
            const auto event =
                fnd::integerForKey(notification.userInfo, kit::SideMenuContainer::kEventTypeKey, -1);
            // A notification that carries no event type reads as -1. A modal list is left out
            // because `viewWillAppear()` gave it no buttons on the right.
            if (event == static_cast<int>(kit::SideMenuEvent::MenuDidClose) && !screen->isModal()) {
                screen->navigationItem()->setRightBarButtonItems({screen->bi1_, screen->bi2_});
            }
        });
    // The list may be the first screen of a launch, up before the saved maps
    // are read back.
    center.addObserver(this, AppDelegate::kSavedStateLoadedNotification,
                       [weakSelf](const fnd::Notification&) {
                           // Off screen nothing is fetched here: the next `viewDidAppear()`
                           // fetches the items anyway.
                           if (const auto screen = weakSelf.lock(); screen && screen->viewInitialized_) {
                               screen->showSavedItems();
                           }
                       });
}

void ListFavoritesViewController::setUpBars() {
    std::weak_ptr<ListFavoritesViewController> weakSelf = self();
    // Turns a member function into a button handler that does nothing once the screen is gone, so
    // that the buttons, which the screen holds, don't hold the screen in return.
    const auto act = [weakSelf](void (ListFavoritesViewController::*action)()) {
        return [weakSelf, action](ui::BarButtonItem&) {
            if (const auto screen = weakSelf.lock()) {
                ((*screen).*action)();
            }
        };
    };
    // Both buttons are kept as members because they are put back on the bar in several places: on
    // appearing, after the side menu closes and when a station is opened.
    bi1_ = ui::BarButtonItem::withImage(gfx::Image::named("arrow-down"), ui::BarButtonItemStyle::Plain,
                                        act(&ListFavoritesViewController::changeProfile));
    bi1_->setTintColor(gfx::Color::whiteColor());
    bi2_ = ui::BarButtonItem::withImage(gfx::Image::named("nav_button_wrench"), ui::BarButtonItemStyle::Plain,
                                        act(&ListFavoritesViewController::showSwitchProfileView));
    // Picture buttons go by their picture's name for scripts and assistive tools.
    bi1_->setAccessibilityLabel("arrow-down");
    bi2_->setAccessibilityLabel("nav_button_wrench");
    const auto item = navigationItem();
    item->setHidesBackButton(true);
    setTitle(fnd::localized("Favorites"));
}

void ListFavoritesViewController::setUpTable() {
    const auto table = tableView();
    table->setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame(table->bounds()));
    table->setIndicatorStyle(ui::ScrollViewIndicatorStyle::Black);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(gfx::Color::withWhite(1, 0.2));
    KRRowStyle::removeSeparatorInsets(*table);
    // While the table is being edited a tap on a row must not open a station page.
    table->setAllowsSelectionDuringEditing(false);
}

// Brings the bar and the rows up to date before the screen shows: first the known profile, so that
// the list isn't blank, then a fresh load that replaces it.
void ListFavoritesViewController::viewWillAppear(bool animated) {
    tableView()->setEditing(false, animated);
    const auto navigation = navigationController();
    if (navigation) {
        navigation->setToolbarHidden(true);
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    // The bar's buttons depend on how the screen is shown, known only now.
    const auto item = navigationItem();
    std::weak_ptr<ListFavoritesViewController> weakSelf = self();
    // A presented list gets a way back and no profile or edit buttons; otherwise the left side
    // holds the menu button.
    if (isModal()) {
        item->setLeftBarButtonItem(ui::BarButtonItem::withTitle("Done", ui::BarButtonItemStyle::Plain,
                                                                [weakSelf](ui::BarButtonItem&) {
                                                                    if (const auto screen = weakSelf.lock()) {
                                                                        screen->done();
                                                                    }
                                                                }));
        item->setRightBarButtonItems({});
    } else {
        item->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(MenuButton::make([weakSelf] {
            if (const auto screen = weakSelf.lock()) {
                screen->showMenu();
            }
        })));
        item->setRightBarButtonItems({bi1_, bi2_});
    }
    // Set before `setProfile()` below, which reads it to decide about the progress display.
    viewInitialized_ = true;
    if (const auto& label = refreshLabel()) {
        label->setFrame({0, 0, tableView()->bounds().width(), kRefreshHeaderHeight});
    }
    if (const auto profile = KRAPI::sharedKRAPI()->activeProfile()) {
        setProfile(profile);
    }
    reloadProfileData();
    PullRefreshTableViewController::viewWillAppear(false);
    ListFavoritesNavigation::current()->installNoDetailOptionsMenu();
}

// Work that needs the screen in place: the table's final width beside the advertising column, the
// banner and the fetch of the saved items.
void ListFavoritesViewController::viewDidAppear(bool animated) {
    PullRefreshTableViewController::viewDidAppear(animated);
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/favorities_list", "velmora"));
    }
    shrinkTableViewForAd();
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
    }
    askForBanner();
    if (const auto profile = KRAPI::sharedKRAPI()->activeProfile()) {
        setTitle(profile->name().value_or(""));
    }
    showSavedItems();
    if (const auto container = menuContainerViewController()) {
        container->setRightMenuViewController(nullptr);
    }
}

void ListFavoritesViewController::viewWillDisappear(bool animated) {
    PullRefreshTableViewController::viewWillDisappear(animated);
    viewInitialized_ = false;
    // The progress display belongs to the application rather than to this screen, so one left up
    // would cover the next screen.
    kit::ProgressHUD::dismiss();
}

void ListFavoritesViewController::didRotateFromInterfaceOrientation(
    fnd::InterfaceOrientation fromOrientation) {
    PullRefreshTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
    }
    askForBanner();
    // The table is fitted before it is reloaded, because spot cells and section headers take their
    // width from its bounds.
    shrinkTableViewForAd();
    adjustControlPlacement();
    tableView()->reloadData();
}

// ---- table ----------------------------------------------------------------------------------

long ListFavoritesViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Has to agree with the section cases in the methods below. Two of them have no case for one
    // section and leave it to `default`: `tableViewCellForRowAtIndexPath()` does so for the saved
    // items, `tableViewDidSelectRowAtIndexPath()` for the community row. A fifth section would
    // fall into those branches.
    return 4;
}

long ListFavoritesViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    switch (section) {
    case CommunitySection:
        return SideMenuViewController::hasCommunityMenuItem() ? 1 : 0;
    case SpotSection:
        // The help row stands in the section only while there are no spots: 0 spots give one row,
        // 3 spots give three.
        return static_cast<long>(favorites().size()) + (showsHelpRow() ? 1 : 0);
    case SuggestionSection:
        return 1;
    case OtherSection: {
        // The side menu's badge counts the profile menu's entries, which
        // hold one fixed entry more than this section: the count is theirs.
        const std::size_t saved = savedItems().size();
        ProfileSavedItems::storeMenuEntryCount(ProfileSavedItems::menuEntryCount(saved));
        return static_cast<long>(staticItems_.size() + saved);
    }
    default:
        return 0;
    }
}

double ListFavoritesViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                     const ui::IndexPath& indexPath) {
    // The help row lies in the spot section and so gets the taller height, which its wrapped text
    // uses.
    return indexPath.section == SpotSection ? kSpotRowHeight : kRowHeight;
}

double ListFavoritesViewController::tableViewHeightForHeaderInSection(ui::TableView&, long section) {
    return section == SpotSection || section == OtherSection ? kHeaderHeight : 0;
}

double ListFavoritesViewController::tableViewHeightForFooterInSection(ui::TableView&, long) {
    return 0.01;
}

std::shared_ptr<ui::View> ListFavoritesViewController::tableViewViewForHeaderInSection(ui::TableView& table,
                                                                                       long section) {
    if (section != SpotSection && section != OtherSection) {
        return nullptr;
    }
    return KRRowStyle::makeMenuSectionHeader(
        fnd::TextCase::upper(fnd::localized(section == SpotSection ? "Favorite Spots" : "Other")),
        table.bounds().width(), kHeaderHeight);
}

// Makes or recycles a plain row. The indicator is the same for these rows and is set once; text
// and picture are set each time because a recycled cell still carries those of its last row.
// Colours and fonts follow in `tableViewWillDisplayCellForRowAtIndexPath()`.
std::shared_ptr<ui::TableViewCell> ListFavoritesViewController::menuCell(ui::TableView& table,
                                                                         const std::string& identifier,
                                                                         const std::string& text,
                                                                         const std::string& image) {
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setAccessoryView(KRRowStyle::makeTableIndicator(0, 0));
    }
    cell->textLabel()->setText(text);
    cell->textLabel()->setNumberOfLines(1);
    cell->imageView()->setImage(gfx::Image::named(image));
    return cell;
}

// Before the first answer an empty array only means that nothing has been loaded, and telling the
// user how to add spots would be premature.
bool ListFavoritesViewController::showsHelpRow() const {
    return spotsAnswered_ && favorites().empty();
}

std::shared_ptr<ui::TableViewCell> ListFavoritesViewController::helpCell(ui::TableView& table) {
    auto cell = table.dequeueReusableCellWithIdentifier(kFavoritesHelpCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kFavoritesHelpCellIdentifier);
    }
    const auto label = cell->textLabel();
    label->setText(fnd::localized("You can add spots by searching on the map, tapping a marker, then tapping "
                                  "the \"save spot\" button."));
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setFont(gfx::Font::named("ProximaNova-Bold", 15));
    // Zero lifts the limit on lines, so the sentence can wrap; `menuCell()` limits its rows to
    // one.
    label->setNumberOfLines(0);
    label->setBackgroundColor(gfx::Color::clearColor());
    return cell;
}

// `row` must be below the number of favourites, which the caller checks; the help row never comes
// here.
std::shared_ptr<ui::TableViewCell> ListFavoritesViewController::spotCell(ui::TableView& table, long row) {
    // The same lock is held by the move and by `deleteSpot()`, which updates the table meanwhile.
    // The table may then ask for cells on that thread, so `lock_` has to be one its holder can
    // take again.
    std::scoped_lock lock(lock_);
    const gfx::Rect frame{0, 0, table.bounds().width(), 50};
    auto cell = std::dynamic_pointer_cast<KRSpotTableCell>(
        table.dequeueReusableCellWithIdentifier(kFavoritesSpotCellIdentifier));
    // Also reached when the recycled cell is of another class, since the cast then gives null.
    if (!cell) {
        cell =
            KRSpotTableCell::initWithDataManager(KRAPI::sharedKRAPI(), kFavoritesSpotCellIdentifier, frame);
    }
    cell->setFrame(frame);
    cell->setContentMode(ui::ContentMode::Redraw);
    const auto spots = favorites();
    // The table needs a cell for the row whatever happens, so an exception while filling it is
    // reported and the cell is returned as far as it got.
    try {
        cell->updateSpot(spots[static_cast<std::size_t>(row)], true, !table.isHidden());
    } catch (const std::exception& exception) {
        KR_REPORT_ERROR("Exception on spot cell visualization. Caught %@: %@", KRException::nameOf(exception),
                        exception.what());
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell>
ListFavoritesViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                            const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
    case CommunitySection:
        return menuCell(table, kFavoritesMenuCellIdentifier, fnd::localized("Kite Classifieds, Videos, News"),
                        "menu_comm");
    case SpotSection:
        // With no favourites, row 0 is already past the end and becomes the help row.
        if (indexPath.row < static_cast<long>(favorites().size())) {
            return spotCell(table, indexPath.row);
        }
        return helpCell(table);
    case SuggestionSection:
        return menuCell(table, kFavoritesMenuCellIdentifier,
                        fnd::localized("Know a weather station we should add?"), "menu_arrow");
    default: {
        if (indexPath.row < static_cast<long>(staticItems_.size())) {
            return menuCell(table, kFavoritesSavedItemCellIdentifier, staticItems_[indexPath.row],
                            "menu_fav_map");
        }
        const auto items = savedItems();
        // The row is at least the number of fixed rows here, so the unsigned subtraction can't
        // wrap round. With one fixed row, row 2 gives index 1.
        const auto index = static_cast<std::size_t>(indexPath.row) - staticItems_.size();
        // The items may have become fewer since the table counted its rows; such a row is drawn
        // without a title.
        const auto item = index < items.size() ? items[index] : nullptr;
        const bool forecast = item && item->container_type_id() == ProfileSavedItems::kSavedForecastType;
        return menuCell(table, kFavoritesSavedItemCellIdentifier,
                        item ? item->name().value_or("") : std::string(),
                        forecast ? "menu_op_forecast" : "menu_map");
    }
    }
}

void ListFavoritesViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                            ui::TableViewCell& cell,
                                                                            const ui::IndexPath& indexPath) {
    const auto label = cell.textLabel();
    cell.setBackgroundColor(gfx::Color::withWhite(41 / 255.0));
    label->setTextColor(gfx::Color::whiteColor());
    // Spot rows and the help row keep the flat dark grey (41 of 255); the menu rows go on to the
    // gradient and the menu's title style.
    if (indexPath.section == SpotSection) {
        return;
    }
    cell.setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("navGradient")));
    KRRowStyle::styleMenuRowTitle(*label, indexPath.section == SuggestionSection
                                              ? gfx::Font::systemFont(12)
                                              : gfx::Font::named("ProximaNova-Bold", 16));
}

void ListFavoritesViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    auto& navigation = *ListFavoritesNavigation::current();
    switch (indexPath.section) {
    case SpotSection:
        selectSpotRow(indexPath.row);
        break;
    case OtherSection:
        selectOtherRow(indexPath.row);
        break;
    case SuggestionSection:
        navigation.presentBrowser(*this, fnd::AppConfig::hostOrWebHost("help_center_host") +
                                             kFavoritesHelpArticlePath);
        break;
    default: {
        // Without a stored token the address still carries the `tl_token` parameter, with an empty
        // value.
        const auto token = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
        const std::string tokenText = token ? fnd::textValue(*token).value_or("") : std::string();
        // The token goes out as one escaped query value, whatever it holds.
        navigation.presentBrowser(
            *this, fnd::format("%@?tl_token=%@",
                               fnd::AppConfig::hostOrWebHost("community_host") + kFavoritesCommunityPath,
                               fnd::UrlEscape::escapeComponent(tokenText)));
        break;
    }
    }
}

void ListFavoritesViewController::selectSpotRow(long row) {
    const auto app = AppDelegate::sharedDelegate();
    const auto spots = favorites();
    // The only row past the favourites is the help row. Without a delegate or a known launch
    // position the map is centred on latitude 0, longitude 0.
    if (row >= static_cast<long>(spots.size())) {
        // The help row: the map around the launch position.
        ListFavoritesNavigation::current()->navigateToObservationsMapWithOptions(
            static_cast<float>(app && app->lastLatitude() ? *app->lastLatitude() : 0),
            static_cast<float>(app && app->lastLongitude() ? *app->lastLongitude() : 0), 8, false);
        return;
    }
    navigationItem()->setRightBarButtonItems({bi1_, bi2_});
    const auto& spot = spots[static_cast<std::size_t>(row)];
    if (app) {
        // Has to precede the making of the station page: the default page takes its title from the
        // delegate's current spot.
        app->setCurrentSpot(spot);
        app->setCurrentSpotId(static_cast<std::int64_t>(spot->spotID()));
    }
    const auto station = SharedStationPage::takeForShowing(
        [] { return ListFavoritesNavigation::current()->makeStationDetailViewController(); });
    if (const auto container = menuContainerViewController()) {
        container->setRightMenuViewController(nullptr);
    }
    // The spot is already set as the current one by now, even when there is no navigation
    // controller to push the page on.
    if (const auto navigation = navigationController(); navigation && station) {
        navigation->pushViewController(station, true);
    }
}

// Opens the favourites map or a saved item. The two station settings are cleared and written out
// first, before a map can be opened.
void ListFavoritesViewController::selectOtherRow(long row) {
    const auto settings = favoritesSettings();
    settings->setObject("virtual_stations", 0);
    settings->setObject("weather_stations", 0);
    settings->synchronize();
    auto& navigation = *ListFavoritesNavigation::current();
    // Called only within this method, so the bare `this` can't outlive the screen's own call.
    const auto closeMenu = [this] {
        if (const auto container = menuContainerViewController()) {
            container->setMenuState(kit::SideMenuState::Closed);
        }
    };
    if (row < static_cast<long>(staticItems_.size())) {
        navigationItem()->setBackBarButtonItem(
            ui::BarButtonItem::withTitle(fnd::localized("Back"), ui::BarButtonItemStyle::Plain));
        if (const auto nav = navigationController()) {
            navigation.pushFavoritesMap(*nav);
        }
        closeMenu();
        return;
    }
    const auto items = savedItems();
    const auto index = static_cast<std::size_t>(row) - staticItems_.size();
    // A row whose item has gone since the table was drawn is ignored.
    if (index >= items.size() || !items[index]) {
        return;
    }
    const auto item = items[index];
    if (item->container_type_id() == ProfileSavedItems::kSavedMapType) {
        // A saved map without options can't be opened, so the user gets a message that ends in its
        // id, such as "container_id=42".
        if (item->options()) {
            if (const auto app = AppDelegate::sharedDelegate()) {
                // The map is shown only after the container has loaded. The callback uses the
                // shared navigation and not this screen, so it captures nothing.
                app->loadActiveMapContainer(item->container_id(), [](bool loaded) {
                    if (loaded) {
                        ListFavoritesNavigation::current()->navigateToCustomize();
                    }
                });
            }
        } else {
            kit::ProgressHUD::showErrorWithStatus(fnd::format(
                "%@ %@%d", fnd::localized("Error loading container.  Please contact support for assistance."),
                "container_id=", item->container_id()));
        }
        closeMenu();
    } else if (item->container_type_id() == ProfileSavedItems::kSavedForecastType) {
        const std::string forecastID =
            item->options() ? std::to_string(item->options()->forecastId()) : std::string();
        const auto page =
            navigation.makeOperationalForecastViewController(forecastID, item->name().value_or(""));
        if (const auto nav = navigationController(); nav && page) {
            nav->pushViewController(page, true);
        }
        closeMenu();
    }
}

bool ListFavoritesViewController::tableViewCanEditRowAtIndexPath(ui::TableView& table,
                                                                 const ui::IndexPath& indexPath) {
    // Rows count as editable only in edit mode, so deleting has to go through the wrench button.
    if (!table.isEditing()) {
        return false;
    }
    if (indexPath.section == SpotSection) {
        // An empty list has just the help row in this section, which can't be deleted.
        return !favorites().empty();
    }
    // Row 0 is the fixed map row. The literal 1 here and in
    // `tableViewCommitEditingStyleForRowAtIndexPath()` has to follow if `staticItems_` grows, as
    // the other methods use its size.
    return indexPath.section == OtherSection && indexPath.row >= 1;
}

// Saved items have no order of their own, so only spots move.
bool ListFavoritesViewController::tableViewCanMoveRowAtIndexPath(ui::TableView& table,
                                                                 const ui::IndexPath& indexPath) {
    return table.isEditing() && indexPath.section == SpotSection && !favorites().empty();
}

ui::TableViewCellEditingStyle
ListFavoritesViewController::tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return ui::TableViewCellEditingStyle::Delete;
}

// Keeps a dragged row within its own section: dropped above, it goes to the first place, dropped
// below, to the last. In a section of 5 rows that is row 0 or row 4; the `max` keeps an empty
// section from giving -1.
ui::IndexPath
ListFavoritesViewController::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& proposed) {
    if (proposed.section == from.section) {
        return proposed;
    }
    if (proposed.section < from.section) {
        return {from.section, 0};
    }
    return {from.section, std::max<long>(0, table.numberOfRowsInSection(from.section) - 1)};
}

// Carries a move into the order held by the spots, the profile, the delegate and the server. There
// is no reload, because the table has already moved the row on the screen.
void ListFavoritesViewController::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& from,
                                                                         const ui::IndexPath& to) {
    const auto api = KRAPI::sharedKRAPI();
    // From now on the hand-made order counts: `setProfile()` sorts by this setting, and
    // `spotSetRequestSucceeded()` goes back to the device's stored order for it.
    api->saveSettingsValue(kUserSortOrder, "sort_favorite");
    std::scoped_lock lock(lock_);
    auto spots = favorites();
    const auto count = static_cast<long>(spots.size());
    if (from.section != SpotSection || to.section != SpotSection || from.row == to.row || from.row >= count ||
        to.row >= count || from.row < 0 || to.row < 0) {
        return;
    }
    auto moved = spots[static_cast<std::size_t>(from.row)];
    // The target counts places with the moved row already taken out, so erasing first needs no
    // correction: A B C D with row 0 moved to 2 becomes B C D, then B C A D.
    spots.erase(spots.begin() + from.row);
    spots.insert(spots.begin() + to.row, std::move(moved));
    for (std::size_t position = 0; position < spots.size(); ++position) {
        // Renumbers the whole list from 0, so the positions have no gaps or duplicates, whatever
        // they were before.
        spots[position]->setUserDefinedSortOrder(static_cast<std::int64_t>(position));
    }
    const auto profile = api->activeProfile();
    if (profile) {
        // The profile gets the new order too, since `viewWillAppear()` shows the active profile's
        // spots again.
        profile->setSpots(spots);
    }
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setFavoritesArray(spots);
    }
    // Cleared so that a later load isn't answered with a reply from before the move. A guest has
    // no signed-in profile, and `profile` may then be null in the request below.
    api->clearKRAPIRequestCache();
    KRAPIProfileSortSpotsInProfileRequest::requestSortSpots(spots, profile);
}

void ListFavoritesViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete) {
        return;
    }
    if (indexPath.section == SpotSection) {
        deleteSpot(indexPath.row);
    } else if (indexPath.section == OtherSection && indexPath.row >= 1) {
        deleteSavedItem(indexPath.row);
    }
}

// Removes a spot at once on the screen and then reloads, without waiting for the server to confirm
// the removal.
void ListFavoritesViewController::deleteSpot(long row) {
    std::scoped_lock lock(lock_);
    const auto api = KRAPI::sharedKRAPI();
    auto spots = favorites();
    if (row < 0 || row >= static_cast<long>(spots.size())) {
        return;
    }
    const auto spot = spots[static_cast<std::size_t>(row)];
    // A guest's list is read from the device again by the reload, which redraws the whole table;
    // no single row is animated.
    if (!favoritesLoggedIn()) {
        KRAPIProfileRemoveSpotFromProfileRequest::requestWithSpot(spot, api->activeProfile());
        reloadProfileData();
        return;
    }
    const auto table = tableView();
    // Between here and `endUpdates()` the row count and the row changes have to agree. From 3
    // spots to 2, one row is deleted; from 1 spot to none, the count stays 1 because of the help
    // row, so that row is reloaded.
    table->beginUpdates();
    KRAPIProfileRemoveSpotFromProfileRequest::requestWithSpot(spot, api->activeProfile());
    api->clearKRAPIRequestCache();
    spots.erase(spots.begin() + row);
    const bool nowEmpty = spots.empty();
    // An emptied list is an answer in itself. Without this, `showsHelpRow()` could still say no
    // and the section would have 0 rows where the table is told to reload one.
    spotsAnswered_ = spotsAnswered_ || nowEmpty;
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setFavoritesArray(std::move(spots));
    }
    // The last spot's row turns into the help row rather than going.
    if (nowEmpty) {
        table->reloadRowsAtIndexPaths({{SpotSection, row}}, ui::TableViewRowAnimation::Fade);
    } else {
        table->deleteRowsAtIndexPaths({{SpotSection, row}}, ui::TableViewRowAnimation::Fade);
    }
    table->endUpdates();
    reloadProfileData();
}

// The item is named by its container id: by the time the server answers,
// rows may have moved or gone. An account's item goes only once the server
// confirmed it; a guest's lives only on the device and goes at once.
void ListFavoritesViewController::deleteSavedItem(long row) {
    // The bounds test covers the fixed rows as well: for those the unsigned index wraps round, but
    // the first condition has already turned them away.
    const auto items = savedItems();
    const auto index = static_cast<std::size_t>(row) - staticItems_.size();
    if (row < static_cast<long>(staticItems_.size()) || index >= items.size() || !items[index]) {
        return;
    }
    const std::int32_t containerID = items[index]->container_id();
    const std::string name = items[index]->name().value_or("");
    if (!AppDelegate::userIsSignedIn()) {
        savedItemDeleted(containerID);
        return;
    }
    auto client = tl_;
    auto remove = [client, containerID] {
        std::shared_ptr<Status> status;
        // An exception is caught on the queue's own thread and leaves `status` null, which counts
        // as not removed, the same as a status code other than 0.
        try {
            status = client->removeContainerFromProfile(containerID);
        } catch (const std::exception& exception) {
            fnd::Log::error(fnd::format("Removing a saved item: %@", exception.what()));
        }
        return status && status->statusCode() == 0;
    };
    auto removeRow = [this, containerID, name](bool removed) {
        if (!removed) {
            fnd::Log::error(fnd::format("The server kept the saved item %d.", containerID));
            kit::ProgressHUD::showErrorWithStatus(
                fnd::format(fnd::localized("\"%@\" could not be deleted."), name));
            return;
        }
        // Going through `self()` holds the screen for the whole call, while the delegate and the
        // table change.
        self()->savedItemDeleted(containerID);
    };
    // Uses `replies_` and not `savedItemsReplies_`: a fetch renews the latter, which would drop
    // the answer to this deletion and leave the row standing.
    fnd::postTaskAndReply(*tlQueue_, std::move(remove), std::move(removeRow), replies_);
}

// Takes the item out of the delegate's list and its row out of the table. An id that is no longer
// there changes neither the rows nor the stored count.
void ListFavoritesViewController::savedItemDeleted(std::int32_t containerID) {
    const auto app = AppDelegate::sharedDelegate();
    if (!app) {
        return;
    }
    // Read before the table asks for its rows again, which stores the count.
    const std::int64_t storedCount = ProfileSavedItems::storedMenuEntryCount();
    // Read once so that `beginUpdates()` and `endUpdates()` stay paired.
    const bool loaded = isViewLoaded();
    if (loaded) {
        tableView()->beginUpdates();
    }
    // Has to happen between the two update calls, as the table compares its row count before and
    // after. The index is that of the saved item, so with one fixed row item 0 is removed as row
    // 1.
    const auto index = app->removeLocalContainer(containerID);
    if (loaded) {
        if (index) {
            tableView()->deleteRowsAtIndexPaths(
                {{OtherSection, static_cast<long>(*index + staticItems_.size())}},
                ui::TableViewRowAnimation::Fade);
        }
        tableView()->endUpdates();
    }
    if (index) {
        // Works from the count read at the start: the table may have stored a new one since, and
        // lowering that would count the same removal twice.
        ProfileSavedItems::lowerMenuEntryCount(storedCount);
    }
}
