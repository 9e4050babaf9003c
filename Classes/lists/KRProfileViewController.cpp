/*
 * Builds a small table form around a name field and a delete row, and turns its buttons into
 * server requests for adding, renaming or deleting a profile. Each action starts the activity
 * display, stores its request in a member and returns; the outcome arrives later through a
 * succeeded or failed callback. That callback takes the stored request back, stops the activity
 * and either pops the form or shows an alert. The activity state is what keeps a second action
 * from starting meanwhile. A rename or a deletion also holds on to the profile it was sent for, so
 * its reply does not depend on which profile is set by then.
 */
#include "Classes/lists/KRProfileViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

// Taken off the screen height for the form's frame when the device is not a tablet: a screen 568
// high gives a form 456 high.
constexpr double kProfileFormBottomSpace = 112;
constexpr double kProfileFormTabletWidth = 768;
constexpr double kProfileFormTabletHeight = 867;

} // namespace

KRProfileViewController::KRProfileViewController(fnd::Passkey key) : SXTableViewController(key) {}

KRProfileViewController::~KRProfileViewController() = default;

std::shared_ptr<KRProfileViewController> KRProfileViewController::init() {
    return fnd::make<KRProfileViewController>();
}

std::string KRProfileViewController::className() const {
    return "KRProfileViewController";
}

// Null once no shared pointer owns the form any more, so callers that keep the result weakly need
// no other check.
std::shared_ptr<KRProfileViewController> KRProfileViewController::self() {
    return std::dynamic_pointer_cast<KRProfileViewController>(weak_from_this().lock());
}

// Clearing the flag makes the next viewWillAppear() refill the name field, even when the same
// profile is set again. Nothing here touches the cells, so this may run before the view is loaded.
void KRProfileViewController::setProfile(std::shared_ptr<KRProfile> profile) {
    profile_ = std::move(profile);
    nameShown_ = false;
}

// ---- building -----------------------------------------------------------------------------------

void KRProfileViewController::loadView() {
    SXTableViewController::loadView();
    const fnd::ScreenSize screen = fnd::Device::screenSize();
    const bool tablet = fnd::Device::isTablet();
    const gfx::Rect frame = tablet ? gfx::Rect{0, 0, kProfileFormTabletWidth, kProfileFormTabletHeight}
                                   : gfx::Rect{0, 0, screen.width, screen.height - kProfileFormBottomSpace};
    view()->setFrame(frame);
    KRRowStyle::styleTiledTable(*this, ui::ScrollViewIndicatorStyle::Black);

    const auto& table = tableView();
    // On a tablet the table starts 10 to the right but keeps the full 768, reaching past the
    // view's edge until fitBesideColumn() cuts its width in viewWillAppear().
    table->setFrame(tablet ? gfx::Rect{10, 0, kProfileFormTabletWidth, kProfileFormTabletHeight} : frame);
    table->setContentInset({15, 0, 0, 0});
    table->setSeparatorColor(gfx::Color::withWhite(41 / 255.0));
    table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                               ui::AutoresizingMask::FlexibleBottomMargin);
    activityText()->setTextColor(gfx::Color::whiteColor());

    nameCell_ = KRTextFieldTableCell::initWithReuseIdentifier("nameCell");
    nameCell_->label()->setText(fnd::localized("Name"));
    nameCell_->textField()->setPlaceholder(fnd::localized("Required"));
    nameCell_->textField()->setKeyboardAppearance(ui::KeyboardAppearance::Dark);
    nameCell_->setDidSelectRow(&SXTableViewController::deselectCellInRow);

    // The row is always built, whatever profile is set; viewWillAppear() decides whether it is
    // hidden, because one form serves new and existing profiles in turn.
    deleteProfileCell_ = KRButtonTableCell::initWithReuseIdentifier("removeProfileCell");
    deleteProfileCell_->label()->setText(fnd::localized("Delete Profile"));
    deleteProfileCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    deleteProfileCell_->setDidSelectRow(&KRProfileViewController::deleteProfile);

    addSectionWithRows({nameCell_});
    addSectionWithRows({deleteProfileCell_});
}

void KRProfileViewController::viewDidLoad() {
    SXTableViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        // From iOS 7 on the tint colours the bar's buttons, while before it coloured the bar
        // itself, hence white for the one and black for the other.
        navigation->navigationBar()->setTintColor(
            fnd::Device::systemMajorVersion() >= 7 ? gfx::Color::whiteColor() : gfx::Color::blackColor());
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    }
    navigationItem()->setTitleView(KRNavigationItemBackground::initWithFrame({0, 0, 150, 44}));
    // The form owns its navigation item and through it the buttons; a strong pointer in their
    // handlers would close a circle and keep the form alive for good.
    std::weak_ptr<KRProfileViewController> weakSelf = self();
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Cancel, [weakSelf](ui::BarButtonItem&) {
            if (const auto form = weakSelf.lock()) {
                form->cancelProfile();
            }
        }));
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Save, [weakSelf](ui::BarButtonItem&) {
            if (const auto form = weakSelf.lock()) {
                form->saveProfile();
            }
        }));
}

void KRProfileViewController::viewWillAppear(bool animated) {
    // Worked out at each appearance rather than in viewDidLoad(), since the profile can be set or
    // cleared between showings.
    const std::string title = fnd::localized(profile_ ? "Edit Profile" : "Add Profile");
    setTitle(title);
    if (const auto background =
            std::dynamic_pointer_cast<KRNavigationItemBackground>(navigationItem()->titleView())) {
        background->setTitle(title, true);
    }
    // Hidden for a new profile, which has nothing to delete, and for the master profile. This is
    // set before reloadData() so that the reload already finds the right state.
    deleteProfileCell_->setHidden(!profile_ || profile_->isMaster());
    fitBesideColumn();
    tableView()->reloadData();
    // Back in front after a page opened over it, the form keeps what the
    // rider typed.
    if (!nameShown_) {
        nameShown_ = true;
        nameCell_->textField()->setText(profile_ ? profile_->name().value_or("") : std::string());
        // Scrolls to the very top, inset included: with a top inset of 15 the offset is -15,
        // whereas 0 would leave the space above the first row scrolled away.
        tableView()->setContentOffset({0, -tableView()->contentInset().top}, false);
    }
    SXTableViewController::viewWillAppear(animated);
}

void KRProfileViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    SXTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    fitBesideColumn();
}

void KRProfileViewController::fitBesideColumn() {
    const auto& table = tableView();
    gfx::Rect frame = table->frame();
    // Only the width changes; the left edge set in loadView() stays and is subtracted. With 700
    // free beside the column, a tablet's table starting at 10 becomes 690 wide. The lower limit of
    // 0 covers a free width smaller than the left edge.
    frame.size.width = std::max(0.0, AdvertisingColumn::widthBesideIn(view().get()) - frame.minX());
    table->setFrame(frame);
}

void KRProfileViewController::viewDidAppear(bool animated) {
    SXTableViewController::viewDidAppear(animated);
    nameCell_->textField()->becomeFirstResponder();
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView(fnd::format("/%@/profile/edit", "velmora"));
    }
}

bool KRProfileViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

// ---- actions ------------------------------------------------------------------------------------

void KRProfileViewController::saveProfile() {
    // The running activity stands for a request in flight. Without this check a second tap would
    // overwrite the pending request and the saved old name.
    if (activityInProgress()) {
        return;
    }
    const std::string name = nameCell_->textField()->text();
    if (profile_) {
        startActivityWithText(fnd::localized("Updating Profile..."));
        // The request is given the profile and not a name, so the new name has to be in the
        // profile before the request is made. The old name must therefore be saved first, or a
        // refused rename could not be undone.
        renamedProfile_ = profile_;
        nameBeforeRename_ = profile_->name();
        profile_->setName(name);
        updateRequest_ = KRAPIProfileUpdateProfileRequest::requestWithProfile(
            profile_, std::static_pointer_cast<KRAPIProfileUpdateProfileRequestDelegate>(self()));
        return;
    }
    startActivityWithText(fnd::localized("Creating Profile..."));
    addRequest_ = KRAPIProfileAddProfileRequest::requestWithProfileName(
        name, std::static_pointer_cast<KRAPIProfileAddProfileRequestDelegate>(self()));
}

void KRProfileViewController::cancelProfile() {
    // Leaving is held back while a request runs, so the form is still in front to show its
    // outcome.
    if (activityInProgress()) {
        return;
    }
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void KRProfileViewController::deleteProfile(SXTableViewRow&) {
    if (!profile_ || activityInProgress()) {
        return;
    }
    auto confirmation = fnd::make<ui::AlertView>(
        fnd::localized("Confirm"),
        fnd::format(fnd::localized("Do you want to delete profile \"%@\"?"), profile_->name().value_or("")),
        std::weak_ptr<ui::AlertViewDelegate>(self()), fnd::localized("Yes"),
        std::vector<std::string>{fnd::localized("No")});
    // The tag lets the dismissal callback recognise this alert. "Yes" is passed as the first
    // button and "No" after it, which makes index 0 the confirmation.
    confirmation->setTag(kDeleteConfirmationTag);
    confirmation->show();
}

void KRProfileViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) {
    // The profile and the activity are checked again, because either may have changed between
    // showing the question and its answer.
    if (alertView.tag() != kDeleteConfirmationTag || buttonIndex != 0 || !profile_ || activityInProgress()) {
        return;
    }
    startActivityWithText(fnd::localized("Deleting Profile..."));
    // Kept apart from profile_, which setProfile() may replace before the reply comes; the reply
    // must act on the profile that was really sent.
    deletedProfile_ = profile_;
    deleteRequest_ = KRAPIProfileDeleteProfileRequest::requestWithProfile(
        profile_, std::static_pointer_cast<KRAPIProfileDeleteProfileRequestDelegate>(self()));
}

// ---- replies --------------------------------------------------------------------------------------

// Every reply comes to the success callback, whatever it says; only status
// 0 means the server made the change.
bool KRProfileViewController::takeReply(std::shared_ptr<KRAPIJSONRequest>& pending, bool& accepted) {
    // Moving the request out empties the member, so a repeated callback finds nothing and gets
    // false. In that case accepted is left unwritten, and callers must return without reading it.
    const auto request = std::move(pending);
    pending.reset();
    if (!request) {
        return false;
    }
    accepted = request->statusCode() == KRAPIJSONRequest::kStatusSuccess;
    return true;
}

void KRProfileViewController::succeed() {
    // Cached replies from before the change are dropped before the pop, so that a screen asking
    // again afterwards is not answered with the old profiles.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    stopActivity();
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void KRProfileViewController::fail(const char* message) {
    stopActivity();
    // The message serves as the key for the localized text. The alert gets no delegate, so closing
    // it does not reach alertViewDidDismissWithButtonIndex().
    auto alert = fnd::make<ui::AlertView>(fnd::localized("Error"), fnd::localized(message),
                                          std::weak_ptr<ui::AlertViewDelegate>(), fnd::localized("OK"));
    alert->show();
}

void KRProfileViewController::restoreName() {
    if (renamedProfile_) {
        // The old name may be absent, and it goes back as absent, not as an empty string; only the
        // text field shows it as empty.
        renamedProfile_->setName(nameBeforeRename_);
        // The field is rewritten only while the form still shows the renamed profile. If another
        // has been set meanwhile, its name must not be overwritten.
        if (renamedProfile_ == profile_ && nameCell_) {
            nameCell_->textField()->setText(nameBeforeRename_.value_or(""));
        }
    }
    renamedProfile_.reset();
    nameBeforeRename_.reset();
}

void KRProfileViewController::addProfileSucceeded() {
    bool accepted = false;
    if (!takeReply(addRequest_, accepted)) {
        return;
    }
    if (!accepted) {
        fail(kCreationFailedMessage);
        return;
    }
    succeed();
}

void KRProfileViewController::addProfileFailed() {
    // A failure with no pending request is ignored, so one request cannot raise two alerts.
    if (!addRequest_) {
        return;
    }
    addRequest_.reset();
    fail(kCreationFailedMessage);
}

void KRProfileViewController::updateProfileSucceeded() {
    bool accepted = false;
    if (!takeReply(updateRequest_, accepted)) {
        return;
    }
    if (!accepted) {
        // The name goes back before the alert appears, so the field behind it already shows the
        // name that still holds.
        restoreName();
        fail(kUpdateFailedMessage);
        return;
    }
    // The rename now stands, so the saved name is dropped; kept, it could be put back by a later
    // restoreName().
    renamedProfile_.reset();
    nameBeforeRename_.reset();
    succeed();
}

void KRProfileViewController::updateProfileFailed() {
    if (!updateRequest_) {
        return;
    }
    updateRequest_.reset();
    restoreName();
    fail(kUpdateFailedMessage);
}

void KRProfileViewController::deleteProfileSucceeded() {
    bool accepted = false;
    if (!takeReply(deleteRequest_, accepted)) {
        return;
    }
    // Taken out before the status is looked at, so that a refused deletion leaves no profile
    // behind in the member either.
    const auto deleted = std::move(deletedProfile_);
    deletedProfile_.reset();
    if (!accepted) {
        fail(kDeletionFailedMessage);
        return;
    }
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    stopActivity();
    const auto api = KRAPI::sharedKRAPI();
    // Compared by id, since the active profile may be a different object for the same profile. The
    // steps of succeed() are written out here because the active profile and the stored settings
    // have to be cleared before the form is popped.
    if (const auto active = api->activeProfile();
        active && deleted && active->profileID() == deleted->profileID()) {
        api->setActiveProfile(nullptr);
    }
    if (deleted) {
        forgetViewedProfile(*deleted);
    }
    if (const auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// The screens ask the server for the profile last viewed; once that one is
// gone they would ask for nothing that exists. With none named, the server
// answers with the account's master profile, which the favourites list then
// shows with its items.
void KRProfileViewController::forgetViewedProfile(const KRProfile& deleted) {
    const auto settings = KRAPI::userDefaults();
    // Settings that name another profile stay as they are: with 42 stored, deleting 17 changes
    // nothing here, while deleting 42 resets both entries.
    if (settings->integerForKey("lastProfileViewed") != static_cast<std::int64_t>(deleted.profileID())) {
        return;
    }
    settings->setObject("lastProfileViewed", 0);
    settings->synchronize();
    settings->setObject("widget_profile_id", -1);
    settings->synchronize();
    // The menu's profile row names the active profile, which is none now.
    if (const auto app = AppDelegate::sharedDelegate(); app && app->leftSideMenuController()) {
        app->leftSideMenuController()->reloadMenuData();
    }
}

void KRProfileViewController::deleteProfileFailed() {
    if (!deleteRequest_) {
        return;
    }
    // Nothing was deleted, so the active profile, the stored settings and the request cache are
    // left alone, and the form stays open for another try.
    deleteRequest_.reset();
    deletedProfile_.reset();
    fail(kDeletionFailedMessage);
}
