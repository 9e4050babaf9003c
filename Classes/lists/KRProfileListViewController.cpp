/*
 * Fetches the account's profiles, lists them and lets a tap choose the active one. Each appearance
 * starts a request with this object as its delegate; the reply replaces the base class's table
 * items, brings the opener's title up to date and refreshes the table. A tap stores the choice in
 * KRAPI and in the settings before the list pops itself, and the disappearance that follows looks
 * at that active profile to decide whether the opener needs default spots. The progress overlay
 * goes up with a request and comes down on a reply, a failure or the list's disappearance.
 */
#include "Classes/lists/KRProfileListViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/lists/KRProfileTableCell.h"
#include "Classes/lists/KRProfileViewController.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPISpotGetSpotSetByProfileRequest.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRProfile.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

std::shared_ptr<fnd::SettingsSuite> profileListSettings() {
    // The same settings store that KRAPI hands out, so the keys written here are shared with its
    // other users.
    return KRAPI::userDefaults();
}

} // namespace

KRProfileListViewController::KRProfileListViewController(fnd::Passkey key) : KRTableViewController(key) {}

KRProfileListViewController::~KRProfileListViewController() = default;

std::shared_ptr<KRProfileListViewController> KRProfileListViewController::initWithFavoriteViewController(
    const std::shared_ptr<ui::ViewController>& favoriteViewController) {
    auto list = fnd::make<KRProfileListViewController>();
    // Kept as a weak pointer: the opener may be gone later, so each use locks it and checks the
    // result.
    list->favoriteViewControllerDelegate_ = favoriteViewController;
    return list;
}

std::string KRProfileListViewController::className() const {
    return "KRProfileListViewController";
}

std::shared_ptr<KRProfileListViewController> KRProfileListViewController::self() {
    // Needs a shared pointer that already owns the object, so it cannot be called from the
    // constructor.
    return std::static_pointer_cast<KRProfileListViewController>(shared_from_this());
}

std::vector<std::shared_ptr<KRProfile>> KRProfileListViewController::profiles() const {
    std::vector<std::shared_ptr<KRProfile>> shown;
    // Items of another type are left out, so an index in the result matches a table row only while
    // the items are all profiles.
    for (const auto& item : tableItems()) {
        if (auto profile = std::dynamic_pointer_cast<KRProfile>(item)) {
            shown.push_back(std::move(profile));
        }
    }
    return shown;
}

// ---- life cycle -------------------------------------------------------------------------------

void KRProfileListViewController::viewDidLoad() {
    KRTableViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(
            fnd::Device::systemMajorVersion() >= 7 ? gfx::Color::whiteColor() : gfx::Color::blackColor());
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    }
    setTitle(fnd::localized("Profiles"));
    navigationItem()->setTitleView(
        KRNavigationItemBackground::initWithFrame({0, 0, 150, 44}, fnd::localized("Profiles"), true));
    // The list owns its navigation item, which holds the button and its action; a strong pointer
    // in the action would close a circle and keep the list alive for good.
    std::weak_ptr<KRProfileListViewController> weakSelf = self();
    auto add = ui::BarButtonItem::withImage(gfx::Image::named("button_add.png"),
                                            ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
                                                if (const auto list = weakSelf.lock()) {
                                                    list->showAddProfileView();
                                                }
                                            });
    add->setAccessibilityLabel("add_profile");
    navigationItem()->setRightBarButtonItem(add);
}

void KRProfileListViewController::viewWillAppear(bool animated) {
    // Runs on each appearance, so coming back from the editor also fetches the profiles again and
    // shows what was changed there.
    loadProfiles();
    KRTableViewController::viewWillAppear(animated);
}

void KRProfileListViewController::loadProfiles() {
    // Takes away the message of an earlier failure before trying again; the table is touched only
    // once the view is loaded.
    if (isViewLoaded()) {
        KRLoadFailureView::removeFromTable(loadFailureView_, *tableView());
    }
    kit::ProgressHUD::showWithStatus(fnd::localized("Updating Profiles..."));
    KRAPIProfileGetProfilesRequest::requestWithDelegate(
        std::static_pointer_cast<KRAPIProfileGetProfilesRequestDelegate>(self()));
}

void KRProfileListViewController::viewDidAppear(bool animated) {
    KRTableViewController::viewDidAppear(animated);
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/profile/list", "velmora"));
    }
}

// Covered by the editor or popped: an opener left without an active profile
// gets the default profile's spots.
void KRProfileListViewController::viewWillDisappear(bool animated) {
    KRTableViewController::viewWillDisappear(animated);
    // A list left before its reply would leave the overlay up for good.
    kit::ProgressHUD::dismiss();
    // After a tap on a row this is the profile just chosen, and the opener is sent nothing from
    // here.
    if (KRAPI::sharedKRAPI()->activeProfile()) {
        return;
    }
    // Null when the opener is gone or does not take profile replies; then no request is made.
    if (const auto opener =
            std::dynamic_pointer_cast<KRProfileRequestDelegate>(favoriteViewControllerDelegate_.lock())) {
        // The opener itself is the delegate, so the reply goes to it and not to this list, which
        // is on its way out.
        KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(nullptr, true, opener);
    }
}

bool KRProfileListViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

// ---- replies ----------------------------------------------------------------------------------

void KRProfileListViewController::profileListRequestSucceeded(KRAPIProfileGetProfilesRequest& request) {
    // A reply that reports failure is treated like no reply at all: the rows stay as they were and
    // the failure message appears above them.
    if (request.isFailedReply()) {
        kit::ProgressHUD::dismiss();
        showLoadFailure();
        return;
    }
    if (!request.hasProfileList()) {
        KR_REPORT_ASSERT("The profile list reply holds no profile list; the list is emptied.");
    }
    // Null entries are dropped here because the sort below dereferences each pointer.
    std::vector<std::shared_ptr<KRProfile>> received;
    for (const auto& profile : request.receivedProfiles()) {
        if (profile) {
            received.push_back(profile);
        }
    }
    // Stable, so profiles that compare as equal keep the order in which the server sent them.
    std::stable_sort(received.begin(), received.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    // Must come before the title is set: the lookup there goes through profiles(), which reads
    // these items.
    tableItems().assign(received.begin(), received.end());
    nameShownProfileInOpenersTitle();
    kit::ProgressHUD::dismiss();
    updateView();
}

// With no active profile (the active one was just deleted, or its load
// failed elsewhere) every screen shows the profile "lastProfileViewed" names,
// or the master profile while it names none, as the server answers a request
// that names none; the opener is told which as the list goes. Meanwhile the
// list stars that one.
std::optional<std::uint64_t> KRProfileListViewController::shownProfileID() const {
    // The active profile wins over the remembered id, even when it is not among the listed ones.
    if (const auto active = KRAPI::sharedKRAPI()->activeProfile()) {
        return active->profileID();
    }
    const std::int64_t viewed = profileListSettings()->integerForKey("lastProfileViewed");
    // Zero counts as no profile named. If a profile with id 0 was activated, activateProfile()
    // stored 0, and once no profile is active the search goes on to the master profile.
    if (viewed > 0) {
        return static_cast<std::uint64_t>(viewed);
    }
    for (const auto& profile : profiles()) {
        if (profile->isMaster()) {
            return profile->profileID();
        }
    }
    // Reached, for instance, before the first reply, while the table has no items.
    return std::nullopt;
}

// The opener's title, which the back button bears, names the shown profile
// as the server now calls it, so a rename shows at once. The active profile
// may be a copy from before this fetch that the editor did not rename: it
// takes the server's name too, and the side menu's row with it.
void KRProfileListViewController::nameShownProfileInOpenersTitle() {
    const auto shown = shownProfileID();
    if (!shown) {
        return;
    }
    const auto listed = profiles();
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [&](const auto& profile) { return profile->profileID() == *shown; });
    // The shown profile may be missing from the reply, for example after it was deleted; the
    // opener's title is then left alone.
    if (found == listed.end()) {
        return;
    }
    const auto name = (*found)->name();
    const auto active = KRAPI::sharedKRAPI()->activeProfile();
    // Comparing the names first spares the side menu a reload when nothing was renamed.
    if (active && active->profileID() == *shown && active->name() != name) {
        // Changes the shared object in place, so whoever holds the active profile sees the new
        // name.
        active->setName(name);
        if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
            app->leftSideMenuController()->reloadMenuData();
        }
    }
    if (const auto opener = favoriteViewControllerDelegate_.lock()) {
        // A profile without a name gives an empty title.
        opener->navigationItem()->setTitle(name.value_or(""));
    }
}

void KRProfileListViewController::profileListRequestFailed() {
    kit::ProgressHUD::dismiss();
    showLoadFailure();
}

void KRProfileListViewController::showLoadFailure() {
    // A failure can come in before there is a table to show it on.
    if (!isViewLoaded()) {
        return;
    }
    // The list holds the failure view, so its action gets only a weak pointer to the list. Running
    // the action calls loadProfiles(), which first takes the failure view down.
    std::weak_ptr<KRProfileListViewController> weakSelf = self();
    KRLoadFailureView::showAboveRows(loadFailureView_, *tableView(),
                                     fnd::localized("Your profiles could not be loaded."), [weakSelf] {
                                         if (const auto list = weakSelf.lock()) {
                                             list->loadProfiles();
                                         }
                                     });
}

// ---- table ------------------------------------------------------------------------------------

double KRProfileListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
KRProfileListViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    // Held until the cell is returned. The mutex is recursive, so a nested call on the same thread
    // does not block itself.
    std::scoped_lock lock(lock_);
    auto cell = std::dynamic_pointer_cast<KRProfileTableCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // Also true when the reused cell is of another type, since the cast then gives null.
    if (!cell) {
        cell = KRProfileTableCell::initWithDataManager(KRAPI::sharedKRAPI(), self(), kCellIdentifier);
    }
    // An exception in here is reported and goes no further, so the table still gets a cell for the
    // row.
    try {
        const auto& items = tableItems();
        // With three profiles, rows 0 to 2 pass and row 3 throws. The test for a negative row has
        // to stand before the cast to an unsigned index, which would turn -1 into a huge number.
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(items.size())) {
            throw KRException("NSRangeException", fnd::format("No profile at row %ld.", indexPath.row));
        }
        // An item that is not a profile becomes null here, which updateProfile() reports and shows
        // as an empty row.
        cell->updateProfile(
            std::dynamic_pointer_cast<KRProfile>(items[static_cast<std::size_t>(indexPath.row)]));
    } catch (const std::exception& exception) {
        KR_REPORT_ERROR("Exception on profile cell visualization. Caught %@: %@",
                        KRException::nameOf(exception), exception.what());
    }
    return cell;
}

void KRProfileListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // The profile is taken from the cell and not from the items, so the tap acts on what the row
    // shows. Without a cell or a profile the list just goes back.
    const auto cell =
        std::dynamic_pointer_cast<KRProfileTableCell>(tableView.cellForRowAtIndexPath(indexPath));
    const auto profile = cell ? cell->profile() : nullptr;
    if (profile) {
        const auto active = KRAPI::sharedKRAPI()->activeProfile();
        // A tap on the profile that is already active writes nothing and only goes back.
        if (!active || active->profileID() != profile->profileID()) {
            activateProfile(profile);
        }
    }
    // Popping comes after the activation: viewWillDisappear() would otherwise find no active
    // profile when there was none before, and would request the default spots for the opener.
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void KRProfileListViewController::activateProfile(const std::shared_ptr<KRProfile>& profile) {
    KRAPI::sharedKRAPI()->setActiveProfile(profile);
    const auto settings = profileListSettings();
    // The settings hold signed numbers, while profile ids are unsigned.
    const auto id = static_cast<std::int64_t>(profile->profileID());
    settings->setObject("lastProfileViewed", fnd::Value(id));
    settings->synchronize();
    // Id 0 is stored as -1 under this key, whereas "lastProfileViewed" keeps the 0; an id of 42 is
    // stored as 42 under both.
    settings->setObject("widget_profile_id", fnd::Value(id == 0 ? std::int64_t{-1} : id));
    settings->synchronize();
    // The menu is reloaded last, when both the active profile and the settings already hold the
    // new choice.
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->reloadMenuData();
    }
}

// ---- editor -----------------------------------------------------------------------------------

std::shared_ptr<KRProfileViewController> KRProfileListViewController::editor() {
    // Built on the first add or edit and then reused, so both callers must set its profile before
    // pushing it.
    if (!profileViewController_) {
        profileViewController_ = KRProfileViewController::init();
    }
    return profileViewController_;
}

void KRProfileListViewController::showAddProfileView() {
    const auto form = editor();
    // Clears the profile that an earlier edit may have left in the reused editor.
    form->setProfile(nullptr);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(form, true);
    }
}

void KRProfileListViewController::showEditProfileView(const std::shared_ptr<KRProfile>& profile) {
    const auto form = editor();
    // Replaces whatever the editor held from its last use, before it comes on screen.
    form->setProfile(profile);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(form, true);
    }
}
