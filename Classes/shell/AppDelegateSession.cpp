// The session callbacks: new tokens and token checks, sign-in with the
// guest's favourites moving to the account, the sign-in prompts, the account
// forms over the window and the default units of a new token.
#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileAddSpotToProfileRequest.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/ProfileEntryRecount.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// An alert's tag is how alertViewClickedButtonAtIndex tells which alert was answered. An alert
// that names this object as its delegate therefore needs a tag of its own there, and two equal
// tags in that switch would not compile.
constexpr int kGuestPromptAlertTag = 0;
constexpr int kSignInDialogAlertTag = 100;
constexpr int kSignInRequiredAlertTag = 1001;

// The API settings and the user defaults both hold the token under this key.
// sessionGetTokenSucceeded writes the two together, so a change of the key has to serve both.
constexpr const char* kSessionTokenKey = "tl_token";

// The unit settings the server gives a locale's defaults for.
constexpr std::array<const char*, 4> kSessionUnitKeys{"units_distance", "units_wave_height",
                                                      "units_wind_speed", "units_temperature"};

// Session tokens are credentials: the log keeps only enough to tell two apart.
std::string redactedSessionToken(const std::string& token) {
    // The last four characters of so short a token would be the whole of it, so nothing of it is
    // logged. An empty token ends up here too.
    if (token.size() <= 4) {
        return "(redacted)";
    }
    // A token ending in 9f3c is logged as an ellipsis and 9f3c.
    return "…" + token.substr(token.size() - 4);
}

// The device tells its favourites apart by name, so several may share a spot
// id; only the one the server took leaves.
void forgetLocalFavourite(const KRSpot& taken) {
    // The list is read afresh for each reply. Several favourites can be on their way at once, and
    // saving a copy made at sending time would bring back those that earlier replies had already
    // removed.
    auto stored = KRAPIProfileLocalSpots::load();
    const auto found = std::find_if(stored.begin(), stored.end(), [&taken](const auto& kept) {
        // Id, name and type must all agree. An empty entry in the stored list is passed over
        // rather than dereferenced.
        return kept && kept->spotID() == taken.spotID() && kept->name() == taken.name() &&
               kept->type() == taken.type();
    });
    // The favourite may have left the list while its request was out; the stored list is then not
    // written again.
    if (found == stored.end()) {
        return;
    }
    // One reply accounts for one entry: if two entries agree in all three values, the second waits
    // for its own reply.
    stored.erase(found);
    KRAPIProfileLocalSpots::save(stored);
}

void reportSessionAssert() {
    DebugOutput::sharedDebug()->output(DebugOutput::assertTitle(), true, false, "AppDelegate", __LINE__, "");
}

} // namespace

// shared_from_this needs a shared_ptr that already owns the object, so this cannot be called from
// the constructor.
std::shared_ptr<KestalAPISessionTokenDelegate> AppDelegate::sessionTokenDelegate() {
    return std::static_pointer_cast<KestalAPISessionTokenDelegate>(shared_from_this());
}

// The alert gets an empty delegate, so its button only closes it and never reaches
// alertViewClickedButtonAtIndex. That is why it needs no tag.
void AppDelegate::showAlert(const std::string& title, const std::string& message, const std::string& button) {
    auto alert = fnd::make<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), button);
    alert->show();
}

void AppDelegate::observeSessionNotifications() {
    // The notification centre keeps the handler, so the handler holds the delegate weakly:
    // registering does not keep it alive, and a notification that comes after its end does
    // nothing.
    std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, "MessageNotification", [weakSelf](const fnd::Notification& notification) {
            if (auto self = weakSelf.lock()) {
                self->receiveMessageNotification(notification);
            }
        });
}

void AppDelegate::sessionGetTokenSucceeded(const std::string& token) {
    std::scoped_lock guard(sessionLock_);
    fnd::Log::info(fnd::format("sessionGetTokenSucceeded: %@", redactedSessionToken(token)));
    if (token.empty()) {
        reportSessionAssert();
    }
    // Both stores are written before TLTokenSet is posted, so an observer that reads the token
    // during the notification finds the new one.
    KRAPI::sharedKRAPI()->saveSettingsValue(token, kSessionTokenKey);
    userDefaults_->setObject(kSessionTokenKey, token);
    userDefaults_->synchronize();

    fnd::NotificationCenter::defaultCenter().post("TLTokenSet");
    fnd::Log::info("TLTokenSet notification posted");
    DebugOutput::sharedDebug()->setKrToken(token);
    // A token has arrived, so the next run of failed attempts starts again from the shortest wait
    // instead of the one the last run had reached.
    nextTokenRetryDelay_ = kFirstTokenRetryDelay;
    hideAdvertismentAndShowUI();

    // A stored activity decides between two paths: with one, only the units are checked; without
    // one, the first-run wizard opens. A missing value, a value that is not text and an empty text
    // all count as no activity.
    const auto activity = KRAPI::sharedKRAPI()->settingsValueForKey("primaryActivity");
    if (activity && activity->is_string() && !activity->get_ref<const std::string&>().empty()) {
        std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
        // The units check runs on a background queue, outside sessionLock_, and this callback
        // returns without waiting for it. The weak reference lets the delegate go while the block
        // is still queued.
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High).async([weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->verifyUnitsSet();
            }
        });
        return;
    }
    presentSettingsWizard();
}

// A later session (after a sign-out, say) may find no activity while
// another screen than the map is the centre or a form covers it: the wizard
// then covers that screen, since one presented from the map, off the window,
// would not show until the user went back to the map.
void AppDelegate::presentSettingsWizard() {
    // A wizard that is still up is not covered by a second one when another token arrives. A
    // wizard that is still referenced but no longer presented does not count, so it can be shown
    // again.
    if (const auto shown = settingsWizard_.lock(); shown && shown->presentingViewController()) {
        return;
    }
    // The map screen is only the fallback for when there is no window or the window has no root
    // screen.
    auto presenter = topmostScreen();
    if (!presenter && mapSearchViewController_) {
        presenter = mapSearchViewController_->viewController();
        if (!presenter) {
            // The map screen is itself the view controller.
            presenter = std::dynamic_pointer_cast<ui::ViewController>(mapSearchViewController_);
        }
    }
    if (!presenter) {
        fnd::Log::info("no screen to present the first-run wizard from");
        return;
    }
    auto navigation =
        fnd::make<ui::NavigationController>(AccountScreens::make(AccountScreens::Kind::SettingsWizard));
    // The navigation controller is remembered, not the wizard inside it, because that is what
    // appears in the chain of presented screens. staysForTheRider compares the screens of that
    // chain with this pointer.
    settingsWizard_ = navigation;
    presenter->presentViewController(navigation, false);
}

std::shared_ptr<ui::ViewController> AppDelegate::topmostScreen() const {
    auto top = window_ ? window_->rootViewController() : nullptr;
    // The walk stops below a screen that is being dismissed, as anything presented from that one
    // would leave with it. With a root that presents A, and A presenting B while B is closing, the
    // answer is A. Without a window or a root screen it is null.
    while (top && top->presentedViewController() && !top->presentedViewController()->isBeingDismissed()) {
        top = top->presentedViewController();
    }
    return top;
}

void AppDelegate::sessionCheckTokenSucceeded(const std::optional<KestalAPIResult>& result) {
    std::scoped_lock guard(sessionLock_);
    // The account is read before the access level and the stored credentials change, because
    // followAccount is given the account as it was before this callback.
    const std::string accountBefore = ProfileEntryRecount::signedInAccount();
    const auto api = KRAPI::sharedKRAPI();
    // A result without an access level changes none of the stored account data; the steps further
    // down still run.
    if (result && result->accessLevel) {
        api->setAccessLevel(*result->accessLevel);
        api->setIphoneAlertDevice(result->iphoneAlertDevice);
        api->saveAccessLevel();
        // Level 0 stands for a guest, any other level for a signed-in user. For a signed-in user
        // the e-mail address in memory is emptied when the result has none, while the stored name
        // and address are overwritten only by values that came.
        if (*result->accessLevel != 0) {
            api->setEmailAddress(result->email.value_or(""));
            if (result->username) {
                api->saveSettingsValue(*result->username, "credentials_username");
            }
            if (result->email) {
                api->saveSettingsValue(*result->email, "credentials_email_address");
            }
        } else {
            api->removeSettingsKey("credentials_username");
        }
    }
    // No result at all leads to another token attempt, and the profile, the upload and the
    // announcement below go ahead just the same.
    if (!result) {
        scheduleTokenRetryWhileNoToken();
    }
    initilizeProfile();
    // The maps the server took are among the account's saved items now.
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    // The reply can come long after this callback has returned, hence the weak reference. The
    // first number is what the server added; with 0 added the count of saved items has not changed
    // and no recount is made.
    uploadLocalContainers([weakSelf](std::size_t added, std::size_t) {
        if (const auto self = weakSelf.lock(); self && added > 0) {
            self->profileEntryRecount().recountSignedInAccount();
        }
    });
    if (leftSideMenuController_) {
        leftSideMenuController_->updateUserInfo();
    }
    // The counts are told of the account change before the notification goes out, so its observers
    // run after that step. The two failure callbacks keep the same order.
    profileEntryRecount().followAccount(accountBefore);
    announceAccountChange();
}

// A failed check makes the session a guest's: level 0 is set and saved between reading the old
// account and passing it to followAccount.
void AppDelegate::sessionCheckTokenFailed() {
    std::scoped_lock guard(sessionLock_);
    const std::string accountBefore = ProfileEntryRecount::signedInAccount();
    const auto api = KRAPI::sharedKRAPI();
    api->setAccessLevel(0);
    api->saveAccessLevel();
    profileEntryRecount().followAccount(accountBefore);
    announceAccountChange();
}

// The object is created at its first use and stays owned by the delegate, so the reference must
// not be kept beyond the delegate's life.
ProfileEntryRecount& AppDelegate::profileEntryRecount() {
    if (!profileEntryRecount_) {
        profileEntryRecount_ = std::make_unique<ProfileEntryRecount>();
    }
    return *profileEntryRecount_;
}

// The common end of the callbacks that change the access level. A successful sign-in reaches it
// through sessionCheckTokenSucceeded.
void AppDelegate::announceAccountChange() {
    bannerFollowsAccount();
    fnd::NotificationCenter::defaultCenter().post(kAccountChangedNotification);
}

void AppDelegate::sessionAuthUserSucceeded(const KestalAPIResult& result) {
    // The lock stays held during the call to sessionCheckTokenSucceeded at the end, which takes it
    // again on the same thread. sessionLock_ therefore has to be a recursive lock; a plain mutex
    // would hang here.
    std::scoped_lock guard(sessionLock_);
    kit::ProgressHUD::showSuccessWithStatus(fnd::LocalizedStrings::localizedString("Login Success"));
    if (!result.username || !result.accessLevel) {
        reportSessionAssert();
    }
    const auto api = KRAPI::sharedKRAPI();
    api->setEmailAddress(result.email.value_or(""));
    const auto profile = api->activeProfile();
    // Favourites move only when the guest's local profile is the active one, so this test has to
    // come before the active profile is cleared below. The move only queues requests; their
    // replies arrive later.
    if (profile && profile->profileID() == KRProfile::kLocalProfileID) {
        resetDefaultProfile();
        moveLocalProfileSpotsToAccount();
        api->clearKRAPIRequestCache();
    }
    api->setActiveProfile(nullptr);
    // Access level, stored credentials, profile and announcement are handled by the same path as a
    // token check, so a sign-in adds only what comes before this call.
    sessionCheckTokenSucceeded(result);
}

// Each favourite leaves the device's list only once the server has taken it,
// so a spot the server refused is still there for the next sign-in.
void AppDelegate::moveLocalProfileSpotsToAccount() {
    // The loop runs over its own copy of the list, so replies that shorten the stored one do not
    // disturb it.
    const auto spots = KRAPIProfileLocalSpots::load();
    const auto api = KRAPI::sharedKRAPI();
    for (const auto& spot : spots) {
        auto request = fnd::make<KRAPIProfileAddSpotToProfileRequest>();
        // A success reply removes the favourite from the device, so it must come from the server
        // itself. A cached reply could remove a spot the account never received.
        request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
        request->setSpot(spot);
        const std::uint64_t spotID = spot->spotID();
        // The handler keeps the spot that was sent, since its id alone would not pick out the
        // right entry in the stored list.
        request->setOnSuccess([spotID, sent = spot](net::HttpRequest& finished) {
            auto& reply = static_cast<KRAPIProfileAddSpotToProfileRequest&>(finished);
            // Reaching the success handler only means that an answer came; status 0 in it means
            // that the server took the spot.
            if (reply.statusCode() != 0) {
                fnd::Log::warning(fnd::format("favourite %lu stays on the device: the server refused it",
                                              static_cast<unsigned long>(spotID)));
                return;
            }
            forgetLocalFavourite(*sent);
        });
        request->setOnFailure([spotID](net::HttpRequest&) {
            fnd::Log::warning(
                fnd::format("favourite %lu stays on the device: the server could not be reached",
                            static_cast<unsigned long>(spotID)));
        });
        api->enqueueAPIRequest(request);
    }
}

void AppDelegate::sessionAuthUserFailed() {
    std::scoped_lock guard(sessionLock_);
    kit::ProgressHUD::showErrorWithStatus(fnd::LocalizedStrings::localizedString("Failed Login"));
    // This must precede the changes below, which turn the session into a guest's and drop the
    // stored user name.
    const std::string accountBefore = ProfileEntryRecount::signedInAccount();
    const auto api = KRAPI::sharedKRAPI();
    api->setAccessLevel(0);
    api->setEmailAddress("");
    api->saveAccessLevel();
    api->removeSettingsKey("credentials_username");
    profileEntryRecount().followAccount(accountBefore);
    announceAccountChange();
}

// The account went to a token that is no longer the session's: the user is
// told the sign-in did not take, and the newer session keeps its state.
void AppDelegate::sessionAuthUserOutdated() {
    std::scoped_lock guard(sessionLock_);
    kit::ProgressHUD::showErrorWithStatus(fnd::LocalizedStrings::localizedString("Failed Login"));
}

void AppDelegate::showSignInAlertView() {
    if (KRAPI::sharedKRAPI()->accessLevel() != 0) {
        return;
    }
    // The alert starts without a cancel title and its buttons are added one by one, so Sign in is
    // 0, Sign up is 1 and Cancel is 2. The click handler relies on that order.
    auto alert = fnd::make<ui::AlertView>(fnd::localized("Sign In"), "", weak_from_this(), "");
    alert->addButtonWithTitle(fnd::localized("Sign in"));
    alert->addButtonWithTitle(fnd::localized("Sign up / Learn more"));
    alert->setCancelButtonIndex(alert->addButtonWithTitle(fnd::localized("Cancel")));
    alert->setTag(kGuestPromptAlertTag);
    alert->show();
}

void AppDelegate::showSignInView() {
    // Here Cancel goes in through the constructor and comes first, so OK is button 1, unlike in
    // the guest prompt, where the sign-in button is 0.
    auto alert =
        fnd::make<ui::AlertView>(fnd::localized("Sign In"), "", weak_from_this(), fnd::localized("Cancel"),
                                 std::vector<std::string>{fnd::localized("OK")});
    // This style supplies the two text fields the click handler reads: the login at index 0 and
    // the password at index 1.
    alert->setAlertViewStyle(ui::AlertViewStyle::LoginAndPasswordInput);
    alert->setTag(kSignInDialogAlertTag);
    alert->show();
}

void AppDelegate::receiveMessageNotification(const fnd::Notification& notification) {
    // Reading a value that is not text as a string would throw, so such an object is logged as
    // (null).
    fnd::Log::info(fnd::format("Successfully received the notification: %@",
                               notification.object.is_string() ? notification.object.get<std::string>()
                                                               : std::string("(null)")));
    // Only the SignInRequired message leads to an alert. An object of another type compares
    // unequal and ends here too.
    if (notification.name != "MessageNotification" || notification.object != "SignInRequired") {
        return;
    }
    auto alert = fnd::make<ui::AlertView>(
        fnd::localized("Sign In"), fnd::localized("Please sign in to use this feature."), weak_from_this(),
        fnd::localized("Cancel"), std::vector<std::string>{fnd::localized("Sign In")});
    alert->setTag(kSignInRequiredAlertTag);
    alert->show();
}

void AppDelegate::alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) {
    switch (alert.tag()) {
    case kGuestPromptAlertTag:
        if (buttonIndex == 0) {
            showSignInView();
        } else if (buttonIndex == 1) {
            pushSignUpForm();
        }
        break;
    case kSignInDialogAlertTag:
        if (buttonIndex == 1) {
            const auto userField = alert.textFieldAtIndex(0);
            const auto passwordField = alert.textFieldAtIndex(1);
            // A missing field is read as empty text, and the request is sent even so; it is the
            // session's answer that decides.
            const std::string username = userField ? userField->text() : std::string();
            const std::string password = passwordField ? passwordField->text() : std::string();
            // The progress display stays up until one of the sessionAuthUser callbacks replaces it
            // with a success or an error.
            kit::ProgressHUD::showWithStatus(fnd::LocalizedStrings::localizedString("Logging In"));
            // The name is stored before the answer is known, so it is kept after a failed sign-in
            // as well.
            userDefaults_->setObject("userName", username);
            userDefaults_->synchronize();
            KRAPI::sharedKRAPI()->sessionAuthUser(
                username, password,
                std::static_pointer_cast<KestalAPISessionAuthUserDelegate>(shared_from_this()));
        }
        break;
    case kSignInRequiredAlertTag:
        if (buttonIndex == 1) {
            fnd::Log::info("sign in required");
            if (leftSideMenuController_) {
                leftSideMenuController_->navigateToSettings();
            }
        }
        break;
    case kReviewPromptAlertTag:
        reviewAlertClickedButtonAtIndex(buttonIndex);
        break;
    case kServerMessageAlertTag:
        messageAlertClickedButtonAtIndex(buttonIndex);
        break;
    default:
        break;
    }
}

// The form's view is laid straight over the window and its controller is not presented, so
// topmostScreen does not see it. The frame is set at each showing because a form that is kept may
// have been sized for other window bounds.
void AppDelegate::showAccountForm(const std::shared_ptr<ui::ViewController>& form) {
    if (!window_) {
        fnd::Log::info("no window to show the account form over");
        return;
    }
    const auto view = form->view();
    view->setFrame(window_->bounds());
    window_->addSubview(view);
}

void AppDelegate::pushSignUpForm() {
    // If a navigation controller is on top, such as the wizard's, the form is pushed there, where
    // the user sees it. Otherwise the cast gives null and the centre of the side menu container
    // takes the form.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(topmostScreen());
    if (!navigation && containerViewController_) {
        navigation = containerViewController_->centerViewController();
    }
    if (!navigation) {
        fnd::Log::info("no navigation to show the sign-up form in");
        return;
    }
    navigation->pushViewController(AccountScreens::make(AccountScreens::Kind::SignUp), true);
}

void AppDelegate::showSignUpView() {
    // The form is made once and shown again at later calls, so it comes back in the state it was
    // left in. showSignUpViewModal makes a new one each time.
    if (!signUpViewController_) {
        signUpViewController_ = AccountScreens::make(AccountScreens::Kind::SignUp);
    }
    showAccountForm(signUpViewController_);
}

void AppDelegate::showSignUpViewModal() {
    showAccountForm(AccountScreens::make(AccountScreens::Kind::SignUp, true));
}

void AppDelegate::showUpdateAccountView() {
    if (!updateAccountViewController_) {
        updateAccountViewController_ = AccountScreens::make(AccountScreens::Kind::UpdateAccount);
    }
    showAccountForm(updateAccountViewController_);
}

void AppDelegate::verifyUnitsSet() {
    const auto api = KRAPI::sharedKRAPI();
    // A single unit that is missing or not a number is enough to ask the server for the defaults.
    const bool allNumbers =
        std::all_of(kSessionUnitKeys.begin(), kSessionUnitKeys.end(), [&](const char* key) {
            const auto value = api->settingsValueForKey(key);
            return value && value->is_number();
        });
    if (allNumbers) {
        return;
    }
    // The moment of asking is noted before the request goes out, so that a choice made from then
    // on can be told from the older settings when the reply is stored.
    defaultUnits_.noteAsked();
    const auto delegate = std::static_pointer_cast<KRAPIGetDefaultUnitsDelegate>(shared_from_this());
    try {
        // Language en and country US give en-us, the same form as the fixed text used below when
        // this block throws.
        const auto locale = fnd::Locale::current();
        const std::string text = fnd::format("%@-%@", fnd::TextCase::lower(locale.languageCode()),
                                             fnd::TextCase::lower(locale.countryCode()));
        fnd::Log::info(fnd::format("locale:  %@", text));
        KRAPIGetDefaultUnits::requestWithLocale(text, delegate);
    } catch (const std::exception& error) {
        fnd::Log::warning(fnd::format("locale unreadable (%@); asking for en-us", std::string(error.what())));
        KRAPIGetDefaultUnits::requestWithLocale("en-us", delegate);
    }
}

// A unit the user chose while the request was out (on the settings screen,
// say) stays chosen.
void AppDelegate::profileListRequestSucceeded(KRAPIGetDefaultUnits& request) {
    defaultUnits_.storeReply(request);
    fnd::Log::info("finished saving default locale settings");
}

void AppDelegate::profileListRequestFailed() {
    fnd::Log::info("failed setting default setting values...");
    // Without an answer from the server the units come from the fallbacks, and no new request is
    // made here.
    defaultUnits_.storeFallbacks();
}
