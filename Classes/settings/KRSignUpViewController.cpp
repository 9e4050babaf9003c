#include "Classes/settings/KRSignUpViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRSwitchTableCell.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KRProfile.h"
#include "Classes/shell/AppDelegate.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

constexpr const char* kSignUpUsernameKey = "credentials_username";
// Room below the last row to scroll it clear of the banner at the bottom
// of the centre screens.
constexpr double kSignUpPhoneBottomInset = 50;
constexpr double kSignUpTabletBottomInset = 160;

} // namespace

KRSignUpViewController::KRSignUpViewController(fnd::Passkey key) : KRModalView(key) {}

KRSignUpViewController::~KRSignUpViewController() = default;

std::shared_ptr<KRSignUpViewController> KRSignUpViewController::init() {
    return fnd::make<KRSignUpViewController>();
}

std::string KRSignUpViewController::className() const {
    return "KRSignUpViewController";
}

std::shared_ptr<KRSignUpViewController> KRSignUpViewController::sharedForm() {
    return std::dynamic_pointer_cast<KRSignUpViewController>(weak_from_this().lock());
}

void KRSignUpViewController::loadView() {
    KRModalView::loadView();
    makeAccountRows("Email address");

    newsletterCell_ = KRSwitchTableCell::initWithReuseIdentifier("newsletterCell");
    newsletterCell_->label()->setText(fnd::localized("MEMBERSHIP_NEWSLETTER"));
    // The form may be put over the window without ever appearing as a
    // screen, so it starts as its first showing fills it.
    newsletterCell_->onOffSwitch()->setOn(true);

    auto section = SXTableViewSection::init();
    addSection(section);
    section->addRow(emailCell());
    section->addRow(passwordCell());
    section->addRow(newsletterCell_);
    section->addRow(createAccountCell());

    auto insets = tableView()->contentInset();
    insets.bottom = fnd::Device::isTablet() ? kSignUpTabletBottomInset : kSignUpPhoneBottomInset;
    tableView()->setContentInset(insets);
}

void KRSignUpViewController::viewDidAppear(bool animated) {
    KRModalView::viewDidAppear(animated);
    fitBesideColumn();
}

// A rider who turned the newsletter off is not subscribed by the form
// coming back to the front.
void KRSignUpViewController::fillFields() {
    KRModalView::fillFields();
    newsletterCell_->onOffSwitch()->setOn(true);
}

void KRSignUpViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    KRModalView::didRotateFromInterfaceOrientation(fromOrientation);
    fitBesideColumn();
}

// Among the centre screens, a tablet held sideways shows its advertising
// column over the right edge.
void KRSignUpViewController::fitBesideColumn() {
    const auto table = tableView();
    AdvertisingColumn::fitBeside(*table, table->superview().get());
}

void KRSignUpViewController::enableControls(bool enabled) {
    newsletterCell_->onOffSwitch()->setEnabled(enabled);
    KRModalView::enableControls(enabled);
}

// The member operation escapes each value once for the query, so the texts
// go as typed: a "+" arrives as a "+".
void KRSignUpViewController::signUpAction(SXTableViewRow& row) {
    unhighlight(row);
    enableControls(false);
    KRAPI::sharedKRAPI()->memberCreateAccount(emailCell()->textField()->text(),
                                              passwordCell()->textField()->text(),
                                              newsletterCell_->onOffSwitch()->isOn(), sharedForm());
}

// The guest's favourites leave the device only once the server has taken
// each of them; a refused one stays for the next sign-in.
void KRSignUpViewController::copyLocalFavoritesToAccount() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->moveLocalProfileSpotsToAccount();
    } else {
        fnd::Log::warning("sign-up: no application delegate to move the guest's favourites");
    }
}

void KRSignUpViewController::memberAddMemberSucceeded(const KestalAPIResult& result) {
    std::scoped_lock guard(memberLock_);
    if (!result.username || !result.accessLevel) {
        KR_REPORT_ASSERT("");
    }
    const auto api = KRAPI::sharedKRAPI();
    if (result.username) {
        api->saveSettingsValue(*result.username, kSignUpUsernameKey);
    }
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->resetDefaultProfile();
    }
    const auto profile = api->activeProfile();
    if (profile && profile->profileID() == KRProfile::kLocalProfileID) {
        copyLocalFavoritesToAccount();
        api->clearKRAPIRequestCache();
    }
    api->setActiveProfile(nullptr);
    api->sessionCheckTokenDelegate(KRApplicationServices::current()->sessionTokenDelegate());

    if (result.statusMessage && !result.statusMessage->empty()) {
        fnd::make<ui::AlertView>(fnd::localized("New Account"), *result.statusMessage,
                                 std::weak_ptr<ui::AlertViewDelegate>(), "OK")
            ->show();
    }
    if (const auto navigation = navigationController()) {
        navigation->popToRootViewController(false);
    } else if (dismissModal_ == "1") {
        close(false);
        keptWhileShown_.reset();
    }
}

void KRSignUpViewController::setDismissModal(std::string dismissModal) {
    dismissModal_ = std::move(dismissModal);
    keptWhileShown_ = dismissModal_ == "1" ? sharedForm() : nullptr;
}

void KRSignUpViewController::memberAddMemberFailed() {
    std::scoped_lock guard(memberLock_);
    const auto api = KRAPI::sharedKRAPI();
    api->setAccessLevel(0);
    api->saveAccessLevel();
    api->removeSettingsKey(std::string_view(kSignUpUsernameKey));
    enableControls(true);
}
