/*
 * Builds a form of account rows with a small-print notice, and sends the typed address and
 * password together with the generated account's credentials. loadView lays out the rows, and
 * signUpAction then picks the old credentials from several sources and either stops with an alert
 * or hands everything to KRAPI with the form as delegate. Both answers end in finish(), which
 * drops the self-reference signUpAction took before sending. The small helpers read stored texts
 * and cut addresses down to user names.
 */
#include "Classes/settings/KRUpdateAccountViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRMessageTableCell.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/server/GeneratedAccountCredentials.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kUpdateAccountMessageRowHeight = 50;

// An absent key gives nullopt, so callers can choose their own fallback with value_or or an if.
std::optional<std::string> updateAccountStoredText(std::string_view key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    return value ? fnd::textValue(*value) : std::nullopt;
}

std::string updateAccountLocalPart(const std::string& address) {
    return address.substr(0, address.find('@'));
}

// The signed-in account's address: as the last token check gave it, else
// as it was stored (a check that could not reach the server gives none).
std::string updateAccountSignedInAddress() {
    std::string address = KRAPI::sharedKRAPI()->emailAddress();
    if (address.empty()) {
        address = updateAccountStoredText("credentials_email_address").value_or(std::string());
    }
    return address;
}

} // namespace

KRUpdateAccountViewController::KRUpdateAccountViewController(fnd::Passkey key) : KRModalView(key) {}

KRUpdateAccountViewController::~KRUpdateAccountViewController() = default;

std::shared_ptr<KRUpdateAccountViewController> KRUpdateAccountViewController::init() {
    return fnd::make<KRUpdateAccountViewController>();
}

std::string KRUpdateAccountViewController::className() const {
    return "KRUpdateAccountViewController";
}

// Gives null until a shared_ptr owns the form, so it is of no use in the constructor; init() sets
// up that ownership before loadView needs it.
std::shared_ptr<KRUpdateAccountViewController> KRUpdateAccountViewController::sharedForm() {
    return std::dynamic_pointer_cast<KRUpdateAccountViewController>(weak_from_this().lock());
}

void KRUpdateAccountViewController::loadView() {
    KRModalView::loadView();
    makeAccountRows("Username");

    messagingCell_ = KRMessageTableCell::initWithReuseIdentifier("messagingCell");
    const auto& message = messagingCell_->label();
    message->setText(fnd::localized("ChangeAccountDisclaimer"));
    message->setFont(gfx::Font::systemFont(8));
    message->setNumberOfLines(0);
    message->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    const bool tablet = fnd::Device::isTablet();
    // The label ends at 8 + 30 = 38 points, which leaves 12 below it in the 50-point row. A change
    // to either height has to keep the text inside the row.
    message->setFrame({10, 8, tablet ? 708.0 : 260.0, 30});
    messagingCell_->setHeight(kUpdateAccountMessageRowHeight);
    messagingCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);

    auto section = SXTableViewSection::init();
    addSection(section);
    section->addRow(emailCell());
    section->addRow(passwordCell());
    section->addRow(createAccountCell());
    section->addRow(messagingCell_);

    // The button belongs to the form's own navigation item, so a strong capture would make the
    // form keep itself alive.
    std::weak_ptr<KRUpdateAccountViewController> weakSelf = sharedForm();
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle(
        fnd::localized("Done"), ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
            if (const auto form = weakSelf.lock()) {
                form->done();
            }
        }));
}

void KRUpdateAccountViewController::viewDidAppear(bool animated) {
    // The bar exists once the form is inside its navigation controller.
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    KRModalView::viewDidAppear(animated);
}

// A stored text ends the search even when it is empty; the signed-in address is consulted only
// when the key yields no text.
std::optional<std::string> KRUpdateAccountViewController::generatedUsername() {
    if (const auto stored = updateAccountStoredText("credentials_temp_username")) {
        return updateAccountLocalPart(*stored);
    }
    const std::string address = updateAccountSignedInAddress();
    if (address.empty()) {
        return std::nullopt;
    }
    return updateAccountLocalPart(address);
}

// The generated account's credentials: those the user signed in with during
// this run, else those the settings hold, else the signed-in account's name
// without a password. The operation answers a missing user name itself,
// with its alert, before anything is sent.
void KRUpdateAccountViewController::signUpAction(SXTableViewRow& row) {
    unhighlight(row);
    std::string username = generatedUsername().value_or(std::string());
    auto password = updateAccountStoredText("credentials_temp_password");
    // Name and password are replaced together, so that a password from this run's sign-in is not
    // paired with a stored name.
    if (const auto signedIn = GeneratedAccountCredentials::forAccount(updateAccountSignedInAddress())) {
        username = updateAccountLocalPart(signedIn->emailAddress);
        password = signedIn->password;
    }
    // "rider" with no password or an empty one stops here, before the controls are disabled. An
    // empty name goes on whatever the password.
    if (!username.empty() && (!password || password->empty())) {
        askToSignInAgain();
        return;
    }
    enableControls(false);
    // Set before the request goes out, so that an answer finds the reference in place and finish()
    // can clear it. Until then the form owns itself.
    keptForReply_ = sharedForm();
    KRAPI::sharedKRAPI()->memberUpdateAccount(username, password.value_or(std::string()),
                                              emailCell()->textField()->text(),
                                              passwordCell()->textField()->text(), sharedForm());
}

// The password typed at the sign-in is gone with the run that kept it; the
// server needs it, and only a new sign-in with the account gives it again.
void KRUpdateAccountViewController::askToSignInAgain() {
    KRApplicationServices::current()->showAlert(
        fnd::localized("Sign In"),
        fnd::localized("Please sign in with this account again first: its password is kept only until the "
                       "application closes."),
        fnd::localized("OK"));
    close(true);
}

// The self-reference goes last, as close() still works on the form. After "Done" with a request
// pending, close() runs here a second time.
void KRUpdateAccountViewController::finish() {
    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(KRApplicationServices::current()->sessionTokenDelegate());
    close(true);
    keptForReply_.reset();
}

void KRUpdateAccountViewController::memberUpdateAccountSucceeded(const KestalAPIResult&) {
    std::scoped_lock guard(memberLock_);
    finish();
}

// Undoes the disabling from signUpAction, then leaves by the same path as a success.
void KRUpdateAccountViewController::memberUpdateAccountFailed() {
    std::scoped_lock guard(memberLock_);
    enableControls(true);
    finish();
}

// Leaves keptForReply_ alone: a request already sent is not cancelled, and its answer still leads
// to the token check in finish().
void KRUpdateAccountViewController::done() {
    close(false);
}
