#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "support/app/AppDelegateTest.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/SessionService.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace {

constexpr const char* kRiderAccount = "rider@example.com";
constexpr const char* kRiderSecret = "offshore-2014";
// Id the alert device must have in KRAPI once a check has brought the rider's account.
constexpr std::uint64_t kRiderAlertDevice = 3101;

// Counts the delegate's calls in place of acting on them. The header count doubles as a signal: a
// check that fails or confirms a guest may change nothing else, so tests wait for this number to
// rise to know that the answer has been handled.
class SessionSideMenu : public SideMenuScreen {
public:
    void updateUserInfo() override { ++headerUpdates; }
    void navigateToSettings() override { ++settingsShown; }
    int headerUpdates = 0;
    int settingsShown = 0;
};

// Builds a favourite from a server-style row. Only the id and the name vary, so two favourites can
// share a spot id and differ in name alone, which one of the tests below needs.
std::shared_ptr<KRSpot> sessionTestSpot(std::uint64_t spotID, const std::string& name) {
    const fnd::Value row{{"spot_id", spotID}, {"fav_spot_id", 0}, {"name", name},    {"type", 1},
                         {"spot_rank", 1.0},  {"provider", 1},    {"spot_status", 1}};
    return KRSpot::initWithSpotData(KRDataRow(row));
}

class AppDelegateSessionTest : public velmora::test::AppDelegateTest {
protected:
    // The base set-up comes first because it provides the app used here. The counting menu goes in
    // before any session call, so header updates are counted from zero.
    void SetUp() override {
        AppDelegateTest::SetUp();
        ui::Application::shared().resetForTests();
        menu = std::make_shared<SessionSideMenu>();
        app->setLeftSideMenuController(menu);
        // The callback captures this fixture, which lives for one test only, so TearDown has to
        // remove the observer under the same key.
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "TLTokenSet", [this](const fnd::Notification&) { ++tokenSetPosts; });
    }
    void TearDown() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        ui::Application::shared().resetForTests();
        AppDelegateTest::TearDown();
    }

    // An optional holding an empty string still counts as true, so EXPECT_FALSE(setting(key))
    // passes only when the key has no string at all.
    std::optional<std::string> setting(const char* key) { return app->userDefaults()->stringForKey(key); }
    // Puts a token in the settings without a request to the server, so a test picks the session
    // itself. Storing a second token while a request is out is how the tests replace a session.
    // The expired-session test relies on this write posting no TLTokenSet.
    std::string storeToken(const std::string& token) {
        KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token");
        return token;
    }
    // Null both when no panel is up and when the visible panel is not an alert view.
    std::shared_ptr<ui::AlertView> visibleAlert() {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().visibleAlertPanel());
    }
    // Looks through the whole list of panels and not just the visible one, so a message is found
    // even if another alert lies over it.
    bool alertShownWithMessage(const std::string& message) {
        for (const auto& panel : ui::Application::shared().alertPanels()) {
            const auto alert = std::dynamic_pointer_cast<ui::AlertView>(panel);
            if (alert && alert->message() == message) {
                return true;
            }
        }
        return false;
    }
    // Types into the sign-in dialog and presses "OK".
    void signInThroughDialog(const std::string& username, const std::string& password) {
        app->showSignInView();
        const auto dialog = visibleAlert();
        // An ASSERT leaves this helper only; the calling test carries on after it. The null check
        // has to precede the uses of the dialog below.
        ASSERT_TRUE(dialog);
        // Tag 100 tells the sign-in dialog from the prompt that leads to it, whose tag is 0.
        ASSERT_EQ(dialog->tag(), 100);
        ASSERT_EQ(dialog->numberOfTextFields(), 2);
        dialog->textFieldAtIndex(0)->setText(username);
        dialog->textFieldAtIndex(1)->setText(password);
        dialog->pressButton(1);
        // Reads the first status ever recorded, so a second sign-in within one test would not be
        // checked by this line.
        EXPECT_EQ(kit::ProgressHUD::history().front().status, "Logging In");
        // Nothing has been pumped since the button press, so the typed name is stored under this
        // key before the server has answered. The key credentials_username is a different one and
        // is set only by a sign-in or check that succeeds.
        EXPECT_EQ(setting("userName"), username);
    }
    // False also when there is no active profile, which is the state a signed-in user is expected
    // to be in.
    bool localProfileActive() {
        const auto profile = KRAPI::sharedKRAPI()->activeProfile();
        return profile && profile->profileID() == KRProfile::kLocalProfileID;
    }

    std::shared_ptr<SessionSideMenu> menu;
    int tokenSetPosts = 0;
};

TEST_F(AppDelegateSessionTest, ANewInstallGetsATokenAndAsksForTheUnitsOfItsLocale) {
    // The locale has to be set before the token request, because the units asked for later depend
    // on it: en_GB gives miles and mph but Celsius and metres.
    fnd::Locale::setCurrentForTests("en_GB");
    // The first-run wizard comes up if this key is missing when a token arrives; storing an
    // activity keeps it out of this test.
    KRAPI::sharedKRAPI()->saveSettingsValue("Kite", "primaryActivity");

    KRAPI::sharedKRAPI()->sessionGetTokenDelegate(app);
    // The request count rises when the server gets the request, before its answer is stored.
    // Waiting for a unit as well makes sure that the answer has been taken in.
    ASSERT_TRUE(pumpUntil([&] {
        return server().requestCount("/krengine/rest/profile/getDefaultSettings") == 1 &&
               KRAPI::sharedKRAPI()->settingsValueForKey("units_temperature");
    }));
    // Put back before the checks, since a failing ASSERT below would leave the test early and hand
    // en_GB on to later tests, which expect the Fahrenheit and feet of en_US.
    fnd::Locale::setCurrentForTests("en_US");

    const auto token = setting("tl_token");
    ASSERT_TRUE(token);
    EXPECT_TRUE(session().isKnownToken(*token));
    EXPECT_EQ(tokenSetPosts, 1);
    EXPECT_TRUE(localProfileActive()) << "the guest's check result sets up the local profile";
    EXPECT_GE(menu->headerUpdates, 1);
    const auto api = KRAPI::sharedKRAPI();
    EXPECT_EQ(api->settingsValueForKey("units_distance"), fnd::Value(1)) << "mi";
    EXPECT_EQ(api->settingsValueForKey("units_wind_speed"), fnd::Value(3)) << "mph";
    EXPECT_EQ(api->settingsValueForKey("units_temperature"), fnd::Value(0)) << "c";
    EXPECT_EQ(api->settingsValueForKey("units_wave_height"), fnd::Value(0)) << "m";
}

TEST_F(AppDelegateSessionTest, StoredUnitsAreNotAskedForAgain) {
    const auto api = KRAPI::sharedKRAPI();
    api->saveSettingsValue("Kite", "primaryActivity");
    for (const char* key : {"units_distance", "units_wave_height", "units_wind_speed", "units_temperature"}) {
        api->saveSettingsValue(1, key);
    }
    // All four units are present, so this call has nothing to ask for, and the request count at
    // the end must still be zero.
    app->verifyUnitsSet();
    // Calls the failure handler directly, with no request out. The wind speed was stored as 1
    // above, so a 3 afterwards can only come from the handler.
    app->profileListRequestFailed();
    EXPECT_EQ(api->settingsValueForKey("units_wind_speed"), fnd::Value(3)) << "a failed request stores mph";
    EXPECT_EQ(server().requestCount("/krengine/rest/profile/getDefaultSettings"), 0u);
}

// The user may choose a unit on the settings screen while the default units
// are on their way: neither the answer nor the fallbacks of a failure undo it.
TEST_F(AppDelegateSessionTest, LateDefaultUnitsKeepAUnitChosenWhileTheyWereAskedFor) {
    const auto api = KRAPI::sharedKRAPI();
    for (const bool serverFails : {false, true}) {
        SCOPED_TRACE(serverFails ? "the request fails" : "the server answers");
        // The fault of the failing round has no limit on its uses, so faults are cleared at the
        // start of a round to keep one round from affecting another.
        server().clearFaults();
        if (serverFails) {
            server().injectFault("/krengine/rest/profile/getDefaultSettings", {.httpStatus = 500});
        }
        // Without this the second round would find the units stored by the first, and
        // verifyUnitsSet would have nothing to request.
        for (const char* key :
             {"units_distance", "units_wave_height", "units_wind_speed", "units_temperature"}) {
            api->removeSettingsKey(key);
        }
        app->verifyUnitsSet();
        // No pumping happens between the request and this write, so the choice falls while the
        // answer is still on its way.
        api->saveSettingsValue(0, "units_wind_speed");
        // The test never sets the temperature itself, so its appearance shows that the answer, or
        // the fallbacks of the failure, have been stored.
        ASSERT_TRUE(pumpUntil([&] { return api->settingsValueForKey("units_temperature").has_value(); }));
        // The fallback for wind speed is 3, so a 0 here proves the rider's choice was kept and not
        // overwritten with an equal value.
        EXPECT_EQ(api->settingsValueForKey("units_wind_speed"), fnd::Value(0)) << "km/h, as chosen";
        EXPECT_EQ(api->settingsValueForKey("units_distance"), fnd::Value(1)) << "mi";
        EXPECT_EQ(api->settingsValueForKey("units_temperature"), fnd::Value(1)) << "f";
        EXPECT_EQ(api->settingsValueForKey("units_wave_height"), fnd::Value(1)) << "ft";
    }
}

TEST_F(AppDelegateSessionTest, ACheckedTokenBringsTheAccountAndTheGuestLosesTheStoredName) {
    const std::string token = storeToken(session().issueToken());
    // Signs the token in on the server alone. The application still takes itself for a guest, and
    // only the check can tell it about the account.
    ASSERT_TRUE(session().signIn(token, kRiderAccount));
    // Makes the local profile active first, so that its absence after the check means the check
    // removed it.
    app->setLocalProfile();

    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
    ASSERT_TRUE(pumpUntil([] { return KRAPI::sharedKRAPI()->accessLevel() != 0; }));
    const auto api = KRAPI::sharedKRAPI();
    EXPECT_EQ(setting("credentials_username"), kRiderAccount);
    EXPECT_EQ(setting("credentials_email_address"), kRiderAccount);
    EXPECT_EQ(api->emailAddress(), kRiderAccount);
    ASSERT_TRUE(api->iphoneAlertDevice());
    EXPECT_EQ(api->iphoneAlertDevice()->deviceID(), kRiderAlertDevice);
    EXPECT_FALSE(api->activeProfile()) << "a signed-in user leaves the local profile";
    // Exactly one update for one check; the wait for a count of 2 below builds on this.
    EXPECT_EQ(menu->headerUpdates, 1);

    // The same check for a guest token: the stored name goes, the e-mail stays.
    storeToken(session().issueToken());
    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
    ASSERT_TRUE(pumpUntil([&] { return menu->headerUpdates == 2; }));
    EXPECT_EQ(api->accessLevel(), 0u);
    EXPECT_FALSE(setting("credentials_username"));
    EXPECT_EQ(setting("credentials_email_address"), kRiderAccount);
    EXPECT_TRUE(localProfileActive());
}

TEST_F(AppDelegateSessionTest, ACheckThatGetsNoAnswerKeepsTheSignedInUser) {
    const std::string token = storeToken(session().issueToken());
    ASSERT_TRUE(session().signIn(token, kRiderAccount));
    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
    ASSERT_TRUE(pumpUntil([] { return KRAPI::sharedKRAPI()->accessLevel() != 0; }));
    const auto api = KRAPI::sharedKRAPI();
    // Both the level in memory and the stored one are noted here, because a failed check could
    // spoil either, and a wrong stored level would outlast the running application.
    const std::uint64_t signedInLevel = api->accessLevel();
    const auto storedLevel = app->userDefaults()->integerForKey("tl_session_auth_access_level");
    ASSERT_NE(storedLevel, 0);

    struct Case {
        const char* name;
        standin::Fault fault;
    };
    // Each fault is good for one request, so the check of its own round uses it up and the next
    // case starts without it.
    const Case cases[] = {
        {"HTTP 500", standin::Fault{.httpStatus = 500, .times = 1}},
        {"HTTP 503", standin::Fault{.httpStatus = 503, .times = 1}},
        {"malformed body", standin::Fault{.malformedBody = true, .times = 1}},
        {"empty body", standin::Fault{.emptyBody = true, .times = 1}},
        {"dropped connection", standin::Fault{.dropConnection = true, .times = 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        server().injectFault("/krengine/rest/session/checkToken", test.fault);
        const int updatesBefore = menu->headerUpdates;
        KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
        // The header is refreshed even after a failed check. Without this wait the checks below
        // would pass before the bad answer had arrived.
        ASSERT_TRUE(pumpUntil([&] { return menu->headerUpdates > updatesBefore; }));
        EXPECT_EQ(api->accessLevel(), signedInLevel);
        EXPECT_EQ(app->userDefaults()->integerForKey("tl_session_auth_access_level"), storedLevel);
        EXPECT_EQ(setting("credentials_username"), kRiderAccount);
        // A check without an answer is not an expired session: the old token stays and no new one
        // takes its place.
        EXPECT_EQ(setting("tl_token"), token);
    }
}

TEST_F(AppDelegateSessionTest, ACheckOfAReplacedTokenChangesNothing) {
    const std::string signedIn = storeToken(session().issueToken());
    ASSERT_TRUE(session().signIn(signedIn, kRiderAccount));
    standin::Fault slow;
    // The delay leaves time to store another token before the answer to the first token's check
    // arrives.
    slow.delaySeconds = 0.3;
    slow.times = 1;
    server().injectFault("/krengine/rest/session/checkToken", slow);

    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
    storeToken(session().issueToken());
    // The expected outcome is that nothing changes, so there is no change to wait for; an empty
    // operation queue marks the end of the check instead.
    ASSERT_TRUE(pumpUntil([] { return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0; }));
    // Shows that the check did reach the server; otherwise the unchanged state below would prove
    // nothing.
    EXPECT_EQ(server().requestCount("/krengine/rest/session/checkToken"), 1u);
    EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 0u) << "the older session's account is not taken";
    EXPECT_FALSE(setting("credentials_username"));
    EXPECT_EQ(menu->headerUpdates, 0);
    EXPECT_FALSE(setting("memberID")) << "nothing of the older session's user reaches the settings";
    EXPECT_FALSE(setting("lastProfileViewed"));
}

// The token stays the same through a sign-in: a check asked before it took
// effect speaks of the guest the session was then, and must not make the
// signed-in user a guest again when its answer comes after the sign-in's.
TEST_F(AppDelegateSessionTest, AGuestVerdictAskedBeforeASignInDoesNotUndoIt) {
    // A fixed guest answer is needed because the reply goes out after the sign-in, and it has to
    // speak of the session as it was when the check was asked.
    const std::string guestAnswer = R"({"status": {"status_code": 0, "status_message": "OK"},
        "tl_user": {"access_level": 0, "tl_username": "Guest", "email": "", "member_id": "",
                    "active_profile_id": 0, "messages": []}})";
    storeToken(session().issueToken());
    server().injectFault("/krengine/rest/session/checkToken",
                         standin::Fault{.held = true, .setBody = guestAnswer, .times = 1});
    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
    // Waiting for the held reply proves that the check was received before the sign-in begins.
    ASSERT_TRUE(pumpUntil([&] { return server().heldReplyCount() == 1; }));

    signInThroughDialog(kRiderAccount, kRiderSecret);
    // The sign-in has to be complete before the reply is released, so that the guest verdict is
    // the last to arrive.
    ASSERT_TRUE(pumpUntil([&] { return setting("credentials_username") == kRiderAccount; }));
    server().releaseHeldReplies();
    ASSERT_TRUE(pumpUntil([] { return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0; }));
    EXPECT_EQ(server().requestCount("/krengine/rest/session/checkToken"), 1u);
    // An empty operation queue may still leave work waiting on the main loop. Running it gives the
    // late verdict its chance to do harm before the state is checked.
    fnd::MainLoop::main().runPending();

    EXPECT_NE(KRAPI::sharedKRAPI()->accessLevel(), 0u);
    EXPECT_NE(app->userDefaults()->integerForKey("tl_session_auth_access_level"), 0);
    EXPECT_EQ(setting("credentials_username"), kRiderAccount);
}

TEST_F(AppDelegateSessionTest, ASignInForAReplacedTokenSignsNobodyIn) {
    storeToken(session().issueToken());
    app->setLocalProfile();
    standin::Fault slow;
    slow.delaySeconds = 0.3;
    slow.times = 1;
    server().injectFault("/krengine/rest/session/authUser", slow);

    signInThroughDialog(kRiderAccount, kRiderSecret);
    // The OK button has already been pressed, so the sign-in under way belongs to the first token,
    // and its success must not pass to this one.
    storeToken(session().issueToken());
    ASSERT_TRUE(pumpUntil([] { return KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0; }));
    EXPECT_EQ(server().requestCount("/krengine/rest/session/authUser"), 1u);
    // The password was right, yet the rider sees a failure, because the session that was signed in
    // is no longer the one in use.
    EXPECT_EQ(kit::ProgressHUD::state().status, "Failed Login");
    EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 0u);
    EXPECT_FALSE(setting("credentials_username"));
    EXPECT_TRUE(localProfileActive()) << "the newer session keeps the guest's profile";
    EXPECT_EQ(menu->headerUpdates, 0);
    EXPECT_FALSE(setting("memberID")) << "nothing of the account's user reaches the settings";
    EXPECT_FALSE(setting("lastProfileViewed"));
}

TEST_F(AppDelegateSessionTest, AnExpiredSessionWarnsTheSignedInUserAndGetsANewToken) {
    const std::string token = storeToken(session().issueToken());
    ASSERT_TRUE(session().signIn(token, kRiderAccount));
    const auto api = KRAPI::sharedKRAPI();
    // Sets up a signed-in user by hand, in memory and in the settings, so no check has to succeed
    // first. The warning is meant for such a user.
    api->setAccessLevel(1);
    api->saveAccessLevel();
    api->saveSettingsValue(kRiderAccount, "credentials_username");
    // From here on the server does not know the token, which makes the next check find an expired
    // session.
    session().forgetToken(token);

    api->sessionCheckTokenDelegate(app);
    ASSERT_TRUE(pumpUntil([&] {
        const auto stored = setting("tl_token");
        // The stored token may still be the old one or read INVALID_TOKEN on the way, so the wait
        // ends only at a value that is neither.
        return tokenSetPosts == 1 && stored && *stored != token && *stored != "INVALID_TOKEN";
    }));
    EXPECT_TRUE(alertShownWithMessage(
        "Your session has been expired. Please go to settings tab and sign-in, again."));
    EXPECT_TRUE(session().isKnownToken(*setting("tl_token")));
    // The header may be refreshed later than the new token is stored, so this needs a wait of its
    // own.
    ASSERT_TRUE(pumpUntil([&] { return menu->headerUpdates >= 1; }));
    EXPECT_EQ(api->accessLevel(), 0u);
    EXPECT_FALSE(AppDelegate::userIsSignedIn());
}

TEST_F(AppDelegateSessionTest, AWrongPasswordLeavesTheGuest) {
    storeToken(session().issueToken());
    app->setLocalProfile();
    signInThroughDialog(kRiderAccount, "not-the-password");
    // The HUD status marks the end of the attempt; the alert and the guest state are meaningful
    // only after it.
    ASSERT_TRUE(pumpUntil([] { return kit::ProgressHUD::state().status == "Failed Login"; }));
    EXPECT_EQ(kit::ProgressHUD::state().display, kit::ProgressHUDDisplay::Error);
    EXPECT_TRUE(alertShownWithMessage("Username or password is wrong."));
    EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 0u);
    EXPECT_FALSE(setting("credentials_username"));
    EXPECT_TRUE(localProfileActive());
}

TEST_F(AppDelegateSessionTest, SignInMovesTheGuestsFavouritesAndKeepsTheOneTheServerRefused) {
    const auto& catalog = server().service<standin::SpotService>()->catalog();
    ASSERT_FALSE(catalog.spots().empty());
    const auto& known = catalog.spots()[0];
    // An id the server is expected not to find in its catalogue, so it refuses this add while it
    // accepts the one for the known spot.
    constexpr std::uint64_t kUnknownSpot = 987654321;
    KRAPIProfileLocalSpots::save(
        {sessionTestSpot(known.id, known.name), sessionTestSpot(kUnknownSpot, "Nowhere")});
    storeToken(session().issueToken());
    app->setLocalProfile();

    signInThroughDialog(kRiderAccount, kRiderSecret);
    // Two requests alone are not enough, as the second may be counted before its answer is
    // handled. The stored list shrinking from two to one shows that the accepted favourite has
    // left the device.
    ASSERT_TRUE(pumpUntil([&] {
        return server().requestCount("/krengine/rest/profile/addSpotToProfile") == 2 &&
               KRAPIProfileLocalSpots::load().size() == 1;
    }));
    const auto kept = KRAPIProfileLocalSpots::load();
    EXPECT_EQ(kept[0]->spotID(), kUnknownSpot);
    EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 1u);
    EXPECT_EQ(setting("credentials_username"), kRiderAccount);
    EXPECT_FALSE(KRAPI::sharedKRAPI()->activeProfile());
    EXPECT_EQ(app->userDefaults()->integerForKey("lastProfileViewed"), 0);
}

// Two favourites of one spot under different names: the server refuses one
// of the two adds, and only the one it took leaves the device.
TEST_F(AppDelegateSessionTest, OnlyTheFavouriteTheServerTookLeavesTheDevice) {
    const auto& known = server().service<standin::SpotService>()->catalog().spots().at(0);
    KRAPIProfileLocalSpots::save(
        {sessionTestSpot(known.id, known.name), sessionTestSpot(known.id, "Home beach")});
    storeToken(session().issueToken());
    app->setLocalProfile();
    // Spoils the answer to one add only. Both favourites carry the same spot id, so removing the
    // accepted one by id alone would take the refused one too and leave none. Which add meets the
    // fault is left open, so the test checks the number that stays and not the name.
    standin::Fault refused;
    refused.malformedBody = true;
    refused.times = 1;
    server().injectFault("/krengine/rest/profile/addSpotToProfile", refused);

    signInThroughDialog(kRiderAccount, kRiderSecret);
    ASSERT_TRUE(pumpUntil([&] {
        return server().requestCount("/krengine/rest/profile/addSpotToProfile") == 2 &&
               KRAPI::sharedKRAPI()->operationQueue().operationCount() == 0;
    }));
    // Lets removals still queued on the main loop happen first, so a favourite wrongly dropped
    // late would show in the count.
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(KRAPIProfileLocalSpots::load().size(), 1u)
        << "the refused favourite stays for the next sign-in";
}

TEST_F(AppDelegateSessionTest, PromptsLeadToTheSignInDialogOrTheSettingsScreen) {
    app->showSignInAlertView();
    auto prompt = visibleAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->tag(), 0);
    ASSERT_EQ(prompt->numberOfButtons(), 3);
    EXPECT_EQ(prompt->buttonTitleAtIndex(1), "Sign up / Learn more");
    prompt->pressButton(1);
    EXPECT_FALSE(visibleAlert()) << "the second button only closes the prompt";

    // The first button opens the sign-in dialog in place of the prompt; tag 100 confirms which of
    // the two is up.
    app->showSignInAlertView();
    visibleAlert()->pressButton(0);
    ASSERT_TRUE(visibleAlert());
    EXPECT_EQ(visibleAlert()->tag(), 100);
    // Closes the dialog without signing in, so the alert looked up next can only come from the
    // notification.
    visibleAlert()->pressButton(0);

    fnd::NotificationCenter::defaultCenter().post("MessageNotification", "SignInRequired");
    const auto required = visibleAlert();
    ASSERT_TRUE(required);
    EXPECT_EQ(required->message(), "Please sign in to use this feature.");
    // In this alert the second button leads to the settings screen, whereas in the prompt above
    // the second button only closes it.
    required->pressButton(1);
    EXPECT_EQ(menu->settingsShown, 1);

    // A level other than 0 is enough to count as signed in here; no token or account is needed.
    KRAPI::sharedKRAPI()->setAccessLevel(1);
    app->showSignInAlertView();
    EXPECT_FALSE(visibleAlert()) << "a signed-in user is not prompted";
}

} // namespace
