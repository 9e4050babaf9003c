/*
 * Shows the profile menu: two fixed rows, then one row for each saved map or forecast. The rows
 * come from the application's list of local containers, which a fetch replaces for a signed-in
 * user and which a guest sees as it stands. Server calls run on a serial queue and answer through
 * reply scopes, so a late answer cannot reach a screen that is gone. Choosing a row changes the
 * centre screen or opens a saved item. Deleting goes from the row's button through an alert to the
 * server, and only then to the list, the stored count and the table.
 */
#include "Classes/lists/ProfileTableViewController.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/lists/KRProfileListViewController.h"
#include "Classes/lists/ListFavoritesViewController.h"
#include "Classes/lists/ProfileSavedItems.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/Tallomir.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/MenuButton.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/SideMenuViewController.h"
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
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Taken from the constant that menuEntryCount adds, so the row offset and the row count stay in
// step: row 2 is saved item 0.
constexpr long kProfileMenuFixedRows = ProfileSavedItems::kFixedMenuEntries;

std::shared_ptr<fnd::SettingsSuite> profileMenuSettings() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        return app->userDefaults();
    }
    return KRAPI::userDefaults();
}

// Null when there is no application delegate or its left menu is of another class; callers must
// test the result.
std::shared_ptr<SideMenuViewController> profileMenuSideMenu() {
    const auto app = AppDelegate::sharedDelegate();
    return std::dynamic_pointer_cast<SideMenuViewController>(app ? app->leftSideMenuController() : nullptr);
}

} // namespace

ProfileTableViewController::ProfileTableViewController(fnd::Passkey key)
    : ui::TableViewController(key, ui::TableViewStyle::Plain) {}

ProfileTableViewController::~ProfileTableViewController() {
    // The key is the same `this` that viewDidLoad registered with. self() cannot be used here,
    // because no shared owner is left by the time the destructor runs.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ProfileTableViewController> ProfileTableViewController::init() {
    return fnd::make<ProfileTableViewController>();
}

std::string ProfileTableViewController::className() const {
    return "ProfileTableViewController";
}

std::shared_ptr<ProfileTableViewController> ProfileTableViewController::self() {
    // Needs a shared owner, so it must not be called from the constructor or the destructor. The
    // static cast is enough, as the object is already known to be of this class.
    return std::static_pointer_cast<ProfileTableViewController>(shared_from_this());
}

std::vector<std::shared_ptr<Container>> ProfileTableViewController::savedItems() const {
    // The screen keeps no list of its own. Each call returns a fresh vector, so a caller that
    // needs several lookups to agree should hold on to one result, as the cell code does.
    const auto app = AppDelegate::sharedDelegate();
    return app ? app->localContainers() : std::vector<std::shared_ptr<Container>>();
}

std::shared_ptr<kit::SideMenuContainer> ProfileTableViewController::menuContainerViewController() const {
    return MenuButton::containerFor(*this);
}

// ---- life cycle -------------------------------------------------------------------------------

void ProfileTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    tl_ = Tallomir::initWithKey(fnd::AppConfig::apiKey());
    // Fetches and deletions both go through this one serial queue, so their calls on the shared
    // client never overlap.
    tlQueue_ = fnd::DispatchQueue::makeSerial("profile-calls");
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(
            fnd::Device::systemMajorVersion() >= 7 ? gfx::Color::whiteColor() : gfx::Color::blackColor());
    }
    // The order is fixed by the row numbers: the cell code picks icons, and the selection code
    // picks screens, by row 0 for the map and row 1 for the list.
    staticItems_ = {fnd::localized("Favorites Map"), fnd::localized("Favorites List")};
    const auto table = tableView();
    table->setBackgroundColor(KRRowStyle::backgroundTile());
    KRRowStyle::removeSeparatorInsets(*table);
    std::weak_ptr<ProfileTableViewController> weakSelf = self();
    // Posted rather than called, so the reload runs after viewDidLoad has returned. The weak
    // pointer covers a screen that is released before then.
    fnd::MainLoop::main().post([weakSelf] {
        if (const auto screen = weakSelf.lock()) {
            screen->tableView()->reloadData();
        }
    });
    // The advertising column can change while the screen is showing, without a rotation or a new
    // appearance, so its notification refits the table too.
    fnd::NotificationCenter::defaultCenter().addObserver(this, AdvertisingColumn::kChangedNotification,
                                                         [weakSelf](const fnd::Notification&) {
                                                             if (const auto screen = weakSelf.lock()) {
                                                                 screen->fitBesideColumn();
                                                             }
                                                         });
    const bool tablet = fnd::Device::isTablet();
    // The third value is the bottom inset: the last row can be scrolled 160 points clear of the
    // table's lower edge on a tablet, 50 elsewhere.
    table->setContentInset({0, 0, tablet ? 160.0 : 50.0, 0});
    // The navigation item holds the button and the screen holds the navigation item, so a strong
    // capture in the handler would keep the screen alive for good.
    auto wrench = ui::BarButtonItem::withImage(gfx::Image::named("nav_button_wrench"),
                                               ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
                                                   if (const auto screen = weakSelf.lock()) {
                                                       screen->switchProfiles();
                                                   }
                                               });
    wrench->setAccessibilityLabel("switch_profiles");
    navigationItem()->setRightBarButtonItems({wrench});
    // As every centre screen has: the way back to the side menu.
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(MenuButton::make([weakSelf] {
        if (const auto screen = weakSelf.lock()) {
            if (const auto container = screen->menuContainerViewController()) {
                container->toggleLeftSideMenu();
            }
        }
    })));
}

void ProfileTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    fitBesideColumn();
}

void ProfileTableViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    ui::TableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    fitBesideColumn();
}

void ProfileTableViewController::fitBesideColumn() {
    // Runs on each event that may change the room for the table: appearing, rotating and a change
    // of the column. The superview may be null while the table is not in a view, and is passed on
    // as such.
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
}

void ProfileTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // The navigation has given the table its whole area by now.
    fitBesideColumn();
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/orvenly_profile", "velmora"));
    }
    // Without an active profile (right after a sign-in, or after its load
    // failed elsewhere) the title stays what it was, at first the side
    // menu's name for the row; the fetch below names the profile.
    if (const auto profile = KRAPI::sharedKRAPI()->activeProfile()) {
        setTitle(profile->name().value_or(""));
    } else if (title().empty()) {
        setTitle(fnd::localized("Favorites"));
    }
    // A signed-in user's rows are fetched again at each appearance, with the overlay up until the
    // reply takes it down. A guest has nothing to fetch, so the table only rereads the device's
    // list.
    if (AppDelegate::userIsSignedIn()) {
        kit::ProgressHUD::show();
        fetchSavedItems();
    } else {
        tableView()->reloadData();
    }
}

// Off the main thread: the saved items of the profile last viewed (of every
// profile when none is named). They replace the shown ones on the main
// thread in one step; a fetch that brings no answer leaves the shown ones
// and says so.
void ProfileTableViewController::fetchSavedItems() {
    // A fetch that a newer one overtook is dropped.
    savedItemsReplies_.renew();
    // Read before the work is posted, so a profile switch during the fetch does not change what
    // this fetch asks for.
    const auto profileID =
        static_cast<std::int32_t>(profileMenuSettings()->integerForKey("lastProfileViewed"));
    // The background work gets its own reference to the client and never touches the screen, which
    // may be gone before the call ends.
    auto client = tl_;
    using Fetched = ProfileSavedItems::Fetched;
    // The raw `this` is sound only because the reply is bound to the scope: once the scope is
    // renewed or destroyed with the screen, the reply no longer runs.
    auto showItems = savedItemsReplies_.bind([this](std::optional<Fetched> answer) {
        // Held: the new items may let go of the screen.
        const auto screen = self();
        // Only a missing answer counts as a failure. An answer with no items goes on below and
        // empties the list, leaving the two fixed rows.
        if (!answer) {
            screen->showLoadFailure();
            return;
        }
        if (screen->isViewLoaded()) {
            KRLoadFailureView::removeFromTable(screen->loadFailureView_, *screen->tableView());
        }
        if (const auto app = AppDelegate::sharedDelegate()) {
            // Must come before the reload, because the table counts and builds its rows from this
            // list. Only the items are moved out, so the profile name is still there to be read
            // below.
            app->setLocalContainers(std::move(answer->items));
        }
        // Right after a sign-in no profile is active yet: the title names
        // the profile the list came from.
        if (!KRAPI::sharedKRAPI()->activeProfile() && !answer->profileName.empty()) {
            screen->setTitle(answer->profileName);
        }
        if (screen->isViewLoaded()) {
            screen->tableView()->reloadData();
        }
    });
    auto fetch = [client, profileID] { return ProfileSavedItems::fetch(*client, profileID); };
    fnd::postTaskAndReply(*tlQueue_, std::move(fetch), [showItems](std::optional<Fetched> answer) mutable {
        // The overlay comes down whatever became of the screen.
        kit::ProgressHUD::dismiss();
        showItems(std::move(answer));
    });
}

void ProfileTableViewController::showLoadFailure() {
    if (!isViewLoaded()) {
        return;
    }
    std::weak_ptr<ProfileTableViewController> weakSelf = self();
    // The rows stay in place under the message. The view is kept in a member so that the next
    // fetch that brings an answer can take it away again.
    KRLoadFailureView::showAboveRows(loadFailureView_, *tableView(),
                                     fnd::localized("Your saved items could not be loaded."), [weakSelf] {
                                         if (const auto screen = weakSelf.lock()) {
                                             // The failed fetch has already dismissed the overlay,
                                             // so a retry has to put it up again.
                                             kit::ProgressHUD::show();
                                             screen->fetchSavedItems();
                                         }
                                     });
}

// ---- table ------------------------------------------------------------------------------------

long ProfileTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // Counting rows also stores the count, so each reload brings the stored value in line with the
    // list: 3 saved items give 5 rows, and 5 is stored. The badge is not touched here.
    const auto rows = ProfileSavedItems::menuEntryCount(savedItems().size());
    ProfileSavedItems::storeMenuEntryCount(rows);
    return static_cast<long>(rows);
}

double ProfileTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

double ProfileTableViewController::tableViewHeightForFooterInSection(ui::TableView&, long) {
    // Just above zero, so the footer takes no visible room.
    return static_cast<double>(0.01f);
}

std::shared_ptr<ui::TableViewCell>
ProfileTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    cell->textLabel()->setNumberOfLines(1);
    // Fixed rows and saved items share one reuse identifier, so a reused cell may still carry
    // another item's delete button. It is cleared first and set again only for a saved item.
    cell->setAccessoryView(nullptr);
    if (indexPath.row < kProfileMenuFixedRows) {
        const auto& text = staticItems_.at(static_cast<std::size_t>(indexPath.row));
        cell->textLabel()->setText(text);
        cell->imageView()->setImage(gfx::Image::named(indexPath.row == 0 ? "menu_fav_map" : "menu_fav_list"));
        return cell;
    }
    const auto items = savedItems();
    // Row 2 gives index 0 and row 4 gives index 2. The list belongs to the application and may
    // have shrunk since the rows were counted, so an index past its end, like a null entry, gives
    // a blank row instead of a bad access.
    const auto index = static_cast<std::size_t>(indexPath.row - kProfileMenuFixedRows);
    const auto item = index < items.size() ? items[index] : nullptr;
    if (!item) {
        cell->textLabel()->setText("");
        cell->imageView()->setImage(nullptr);
        return cell;
    }
    // Anything that is not a forecast gets the map icon, since the list is not filtered by type
    // here.
    const bool forecast = item->container_type_id() == ProfileSavedItems::kSavedForecastType;
    cell->imageView()->setImage(gfx::Image::named(forecast ? "menu_op_forecast" : "menu_map"));
    cell->textLabel()->setText(item->name().value_or(""));
    auto deleteButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    deleteButton->setFrame({10, 5, 30, 30});
    deleteButton->setImage(gfx::Image::named("notavailable"));
    // The tag carries the container's id, and deletion goes by that. The label below holds only
    // the row number, which can point at another item once rows have moved.
    deleteButton->setTag(item->container_id());
    deleteButton->setAccessibilityLabel(fnd::format("%ld", indexPath.row));
    // The screen's table holds the cell and the cell holds the button, so the handler must not own
    // the screen.
    std::weak_ptr<ProfileTableViewController> weakSelf = self();
    deleteButton->addTarget(
        [weakSelf](ui::Control& sender) {
            if (const auto screen = weakSelf.lock()) {
                screen->deleteAction(sender);
            }
        },
        ui::ControlEvent::TouchUpInside);
    cell->setAccessoryView(deleteButton);
    return cell;
}

void ProfileTableViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                           ui::TableViewCell& cell,
                                                                           const ui::IndexPath&) {
    // Without the pattern image the cell keeps the background it has. The label's own background
    // is cleared below so that the pattern shows behind the text.
    if (const auto pattern = gfx::Image::named("navGradient")) {
        cell.setBackgroundColor(gfx::Color::withPatternImage(pattern));
    }
    const auto label = cell.textLabel();
    label->setTextColor(gfx::Color::withWhite(180.0 / 255.0, 1));
    label->setFont(gfx::Font::named("ProximaNova-Bold", 16));
    label->setShadowColor(gfx::Color::withWhite(23.0 / 255.0, 1));
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(gfx::Color::clearColor());
}

void ProfileTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    tableView.reloadData();
    const auto settings = profileMenuSettings();
    // Both settings are reset and flushed for every row, before any branch runs, so a screen
    // opened below that reads them finds 0.
    settings->setObject("virtual_stations", fnd::Value(0));
    settings->setObject("weather_stations", fnd::Value(0));
    settings->synchronize();
    const auto app = AppDelegate::sharedDelegate();
    if (indexPath.row == 0) {
        OptionsMenuBuilder::installNoOptionsMenu();
        if (const auto map = app ? app->mapSearchViewController() : nullptr) {
            // The mode is set before the map is shown. The map may name a separate view controller
            // to display; if it names none, the map object itself is used, provided it is a view
            // controller.
            map->setMode("profiles");
            auto screen = map->viewController();
            showCenterScreen(screen ? screen : std::dynamic_pointer_cast<ui::ViewController>(map));
        }
    } else if (indexPath.row == 1) {
        OptionsMenuBuilder::installNoOptionsMenu();
        showCenterScreen(ListFavoritesViewController::init());
    } else {
        const auto items = savedItems();
        const auto index = static_cast<std::size_t>(indexPath.row - kProfileMenuFixedRows);
        // A row whose item has gone from the list since it was drawn does nothing but close the
        // menu.
        if (index < items.size() && items[index]) {
            selectSavedItem(items[index]);
        }
    }
    if (const auto container = menuContainerViewController()) {
        container->setMenuState(kit::SideMenuState::Closed);
    }
}

void ProfileTableViewController::selectSavedItem(const std::shared_ptr<Container>& item) {
    const auto app = AppDelegate::sharedDelegate();
    if (item->container_type_id() == ProfileSavedItems::kSavedMapType) {
        if (!app) {
            return;
        }
        // The load answers through a callback, which captures nothing and looks the side menu up
        // again, so it does not depend on this screen still existing. A failed load leaves the
        // current screen alone.
        app->loadActiveMapContainer(fnd::Value(item->container_id()), [](bool loaded) {
            if (!loaded) {
                return;
            }
            if (const auto menu = profileMenuSideMenu()) {
                menu->navigateToCustomize();
            }
            // Posted after the navigation, because a notification reaches only those already
            // observing when it is sent.
            fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification",
                                                          fnd::Value("RefreshMap"));
        });
    } else if (item->container_type_id() == ProfileSavedItems::kSavedForecastType) {
        // The menu takes the forecast's id as text, so 47 is passed as "47". An item without
        // options still navigates, with an empty id.
        const std::string forecastID =
            item->options() ? std::to_string(item->options()->forecastId()) : std::string();
        if (const auto menu = profileMenuSideMenu()) {
            menu->navigateToOperationalForecast(forecastID, item->name().value_or(""));
        }
    }
}

void ProfileTableViewController::showCenterScreen(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) {
        return;
    }
    if (const auto container = menuContainerViewController()) {
        if (const auto& center = container->centerViewController()) {
            // Replaces the whole navigation stack without animation, so there is no way back to
            // this screen from the new one.
            center->setViewControllers({screen}, false);
        }
    }
}

// ---- profiles and deletion ----------------------------------------------------------------------

void ProfileTableViewController::switchProfiles() {
    // Profiles belong to an account, so a guest gets the sign-in alert and the profile list is not
    // pushed.
    if (!AppDelegate::userIsSignedIn()) {
        if (const auto app = AppDelegate::sharedDelegate()) {
            app->showSignInAlertView();
        }
        return;
    }
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(KRProfileListViewController::initWithFavoriteViewController(self()),
                                       true);
    }
}

void ProfileTableViewController::deleteAction(ui::Control& sender) {
    auto alert = fnd::make<ui::AlertView>(
        fnd::localized("Delete Map"), fnd::localized("Are you sure you want to delete this container?"),
        std::weak_ptr<ui::AlertViewDelegate>(self()), "Cancel", std::vector<std::string>{"Yes"});
    // The alert carries the id to its delegate method as text, because its tag is already used to
    // tell this alert from others. Both must be set before the alert is shown.
    alert->setAccessibilityLabel(fnd::format("%d", sender.tag()));
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void ProfileTableViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) {
    // Index 1 is "Yes", so cancelling, or an alert with another tag, ends here.
    if (alert.tag() != kDeleteAlertTag || buttonIndex != 1) {
        return;
    }
    const std::string& text = alert.accessibilityLabel();
    std::int32_t containerID = 0;
    // The whole text must be one number that fits 32 bits: "812" passes, while "812x" stops short
    // of the end, and empty or too large text gives an error. Nothing is deleted then.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), containerID);
    if (error != std::errc() || end != text.data() + text.size()) {
        fnd::Log::error(fnd::format("No saved item named by \"%@\".", text));
        return;
    }
    if (AppDelegate::userIsSignedIn()) {
        deleteSavedItem(containerID);
    } else {
        // A guest's saved items live on the device only.
        savedItemDeleted(containerID);
    }
}

// Off the main thread; the item goes only when the server confirms, named by
// its id, since rows may have moved by the time the answer comes.
void ProfileTableViewController::deleteSavedItem(std::int32_t containerID) {
    // Looked up now, since the failure message needs the name later, when the list may have been
    // replaced. It stays empty if no item has this id.
    std::string name;
    if (const auto app = AppDelegate::sharedDelegate()) {
        for (const auto& item : app->localContainers()) {
            if (item && item->container_id() == containerID) {
                name = item->name().value_or("");
                break;
            }
        }
    }
    auto client = tl_;
    // Uses a different scope from the fetches, so starting a newer fetch does not drop the answer
    // to a deletion.
    auto removeRow = replies_.bind([this](std::int32_t removedID) { self()->savedItemDeleted(removedID); });
    auto remove = [client, containerID] {
        bool removed = false;
        try {
            const auto status = client->removeContainerFromProfile(containerID);
            // Only status code 0 counts as removed. A missing status and an exception leave the
            // flag false, so the row stays.
            removed = status && status->statusCode() == 0;
        } catch (const std::exception& exception) {
            fnd::Log::error(fnd::format("Removing a saved item: %@", exception.what()));
        }
        return removed;
    };
    fnd::postTaskAndReply(*tlQueue_, std::move(remove), [removeRow, containerID, name](bool removed) mutable {
        if (!removed) {
            fnd::Log::error(fnd::format("The server kept the saved item %d.", containerID));
            // Reported outside the bound reply, so the user learns of the failure even if the
            // screen has gone.
            kit::ProgressHUD::showErrorWithStatus(
                fnd::format(fnd::localized("\"%@\" could not be deleted."), name));
            return;
        }
        removeRow(containerID);
    });
}

void ProfileTableViewController::savedItemDeleted(std::int32_t containerID) {
    const auto app = AppDelegate::sharedDelegate();
    if (!app) {
        return;
    }
    // Stops when the list had no such item, so a second confirmation for the same id does not
    // lower the count again.
    if (!app->removeLocalContainer(containerID)) {
        return;
    }
    // Has to come before the reload, which stores the count anew. With 5 stored, this writes 4 and
    // updates the badge, and the reload then counts 4 rows; the other way round, the count could
    // be lowered twice.
    ProfileSavedItems::lowerMenuEntryCount(ProfileSavedItems::storedMenuEntryCount());
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}
