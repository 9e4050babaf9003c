#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRTwoLabelValueTableCell.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KestalAPIResult.h"
#include "Classes/server/Utils.h"
#include "Classes/settings/KRActivitySelectionViewController.h"
#include "Classes/settings/KRSettingsViewController.h"
#include "Classes/settings/KRUpdateAccountViewController.h"
#include "Classes/settings/SettingsHooks.h"
#include "Classes/settings/SettingsScreenTest.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuViewController.h"
#include "SXLibrary/TableViewController/SXBaseTableCell.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/kit/FormRoot.h"
#include "platform/net/DownloadCache.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlCache.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tools/standin-server/Fault.h"
#include "tools/standin-server/Service.h"

namespace settings_screen_test {

using Rows = const std::shared_ptr<KRLabelValueTableCell>& (KRSettingsViewController::*)() const;

class KRSettingsViewControllerTest : public velmora::test::SettingsScreenTest {
protected:
    // Makes a fresh screen each time and waits for the requests that opening it sets off, so that
    // their replies do not arrive in the middle of a test's own steps.
    void showSettings() {
        settings = KRSettingsViewController::init();
        show(settings);
        ASSERT_TRUE(waitForIdleQueue());
    }
    // The session asks the server for the locale's units from a background
    // queue, so an idle request queue does not mean they have landed; their
    // reply would overwrite a unit the test chose before it.
    [[nodiscard]] static bool waitForDefaultUnits() {
        // The units count as landed once all four keys hold numbers; a text or an absent value
        // means the wait goes on.
        const auto landed = [] {
            return std::all_of(std::begin(kServerUnitKeys), std::end(kServerUnitKeys), [](const char* key) {
                const auto value = stored(key);
                return value && value->is_number();
            });
        };
        // The order matters: the units' replies are awaited first, and only then can an idle queue
        // mean that nothing more will be written.
        return pumpUntil(landed) && waitForIdleQueue();
    }
    // Returns false when the row has no index path in the table, so a row that is not on show
    // fails the caller's assertion instead of being tapped blindly.
    bool tapRow(const std::shared_ptr<SXTableViewRow>& row) {
        const auto path = settings->indexPathOfRow(*row);
        return path && ui::Driver(window_).tapRow(settings->tableView(), *path);
    }
    // Opens the row's list, taps the choice and leaves the list.
    void choose(const std::shared_ptr<KRLabelValueTableCell>& row, long choice) {
        ASSERT_TRUE(tapRow(row));
        finishTransition();
        const auto& list = row->subCellListViewController();
        ASSERT_EQ(navigation->topViewController(), list);
        ASSERT_TRUE(ui::Driver(window_).tapRow(list->tableView(), {0, choice}));
        // An alert raised by the choice lies over the list. The list is then left open and the
        // caller answers the alert, as the advertising test does.
        if (!ui::Driver(window_).visibleAlert()) {
            leaveList();
        }
    }
    void leaveList() {
        ASSERT_TRUE(ui::Driver(window_).tapBackButton());
        finishTransition();
    }
    std::shared_ptr<ui::AlertView> alert() const {
        // Null when no alert is up, and also when the visible one is not an AlertView.
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }
    // The server's answer sets these four units. Pressure is not among them, and the wave height
    // is not among the three units that are uploaded later.
    static constexpr const char* kServerUnitKeys[] = {"units_distance", "units_wave_height", "units_wind_speed",
                                                      "units_temperature"};
    static std::optional<fnd::Value> stored(const char* key) {
        return KRAPI::sharedKRAPI()->settingsValueForKey(key);
    }
    // Keeps the two empty outcomes apart: "(none)" for an absent key, "" for a value that has no
    // text.
    static std::string storedText(const char* key) {
        const auto value = stored(key);
        return value ? fnd::textValue(*value).value_or("") : "(none)";
    }
    // The visible rows of the "Credentials" section, by their text.
    std::vector<std::string> credentialsRows() const {
        std::vector<std::string> texts;
        const auto section = settings->visibleSectionAtIndex(0);
        for (long i = 0; i < section->numberOfVisibleRowsInSection(); ++i) {
            // The cast is used unchecked, so every visible row of this section has to be an
            // SXBaseTableCell.
            const auto row = std::dynamic_pointer_cast<SXBaseTableCell>(section->visibleRowAtIndex(i));
            texts.push_back(row->label()->text());
        }
        return texts;
    }
    // One entry for each upload, in the order the requests were recorded: distance, speed,
    // temperature. The request calls the last two units_speed and units_temp, unlike the stored
    // keys units_wind_speed and units_temperature.
    std::vector<std::tuple<std::string, std::string, std::string>> uploadedUnits() {
        std::vector<std::tuple<std::string, std::string, std::string>> units;
        for (const auto& request : received("profile/updateUserSettings")) {
            units.emplace_back(request.queryValue("units_distance"), request.queryValue("units_speed"),
                               request.queryValue("units_temp"));
        }
        return units;
    }

    // The fixture's own reference keeps the screen alive; a test that wants to see the screen
    // destroyed has to let go of it.
    std::shared_ptr<KRSettingsViewController> settings;
};

TEST_F(KRSettingsViewControllerTest, TheScreenShowsItsSectionsAndTheStoredChoicesAndRendersToPng) {
    // Stored before the screen opens, because the test reads the cells as they were filled on
    // opening. Index 1 is not the default, so a cell that ignored the stored value would show up.
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_wind_speed");
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_pressure");
    KRAPI::sharedKRAPI()->saveSettingsValue(9, "sort_alert");
    const auto options = fnd::make<OptionsMenuViewController>();
    // The panel has to be in place before the screen shows, since opening the screen is what fills
    // it.
    app->setRightOptionsMenuController(options);
    showSettings();
    // The right-hand panel has no options for this screen.
    ASSERT_TRUE(options->root());
    EXPECT_EQ(options->root()->title(), "Options");

    EXPECT_EQ(settings->title(), "Setup & Help");
    // The test has stored no activity itself; after opening, the first one is found in the
    // settings.
    EXPECT_EQ(storedText("primaryActivity"), "Windsurf");
    std::vector<std::string> captions;
    for (const auto& section : settings->sections()) {
        captions.push_back(section->caption().value_or("(none)"));
    }
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Credentials", "Help", "Units", "List sorting", "Misc", "(none)"}));
    EXPECT_EQ(settings->speedUnitCell()->value()->text(), "Knots - kts");
    EXPECT_EQ(settings->pressureUnitCell()->value()->text(), "Inches of Mercury - \"Hg");
    EXPECT_EQ(settings->distanceUnitCell()->value()->text(), "Kilometers - km");
    // An index outside the choices marks none.
    EXPECT_EQ(settings->alertsSortCell()->value()->text(), "");
    EXPECT_EQ(settings->primaryActivityCell()->value()->text(), "Windsurf");

    ui::Driver driver(window_);
    const auto caption = driver.findByText("Units");
    ASSERT_TRUE(caption);
    // Being found is not enough: a label can exist in the view tree and still be scrolled away or
    // covered.
    EXPECT_TRUE(driver.isVisible(*caption));
    const auto value = driver.findByText("Knots - kts");
    ASSERT_TRUE(value);
    EXPECT_TRUE(driver.isVisible(*value));
    const auto png = std::filesystem::path(::testing::TempDir()) / "settings_screen.png";
    ASSERT_TRUE(driver.saveScreenshot(png));
    const auto bytes = fnd::AtomicFile::read(png);
    ASSERT_TRUE(bytes);
    // A PNG file starts with a byte that is not text, followed by the letters "PNG", so the
    // comparison begins at the second byte.
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
}

TEST_F(KRSettingsViewControllerTest, EachChoiceRowStoresTheIndexItsListIsLeftWith) {
    struct Case {
        const char* key;
        Rows row;
        long choice;
        std::string shown;
    };
    // Each entry names the stored key, the getter of its row, the index to tap and the text the
    // row must then show. For "ads" the index 0 means "Yes", so a stored zero stands for ads being
    // on.
    const std::vector<Case> cases{
        {"units_distance", &KRSettingsViewController::distanceUnitCell, 1, "Miles - mi"},
        {"units_wind_speed", &KRSettingsViewController::speedUnitCell, 2, "Meter/Second - m/s"},
        {"units_temperature", &KRSettingsViewController::temperatureUnitCell, 1,
         "\u00b0Fahrenheit - \u00b0F"},
        {"units_pressure", &KRSettingsViewController::pressureUnitCell, 1, "Inches of Mercury - \"Hg"},
        {"units_wave_height", &KRSettingsViewController::waveHeightUnitCell, 1, "Feet - ft"},
        {"sort_alert", &KRSettingsViewController::alertsSortCell, 4, "Latest Reading"},
        {"sort_favorite", &KRSettingsViewController::favoriteSortCell, 6, "User Defined"},
        {"auto_refresh", &KRSettingsViewController::refreshRateCell, 6, "Never"},
        {"time_display", &KRSettingsViewController::timeStampCell, 1, "Absolute"},
        {"ads", &KRSettingsViewController::adsCell, 0, "Yes"},
    };
    showSettings();
    // Without this wait a late reply with the default units could overwrite an index chosen in the
    // loop.
    ASSERT_TRUE(waitForDefaultUnits());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Calls the getter named by the table entry on the current screen; one loop can thus serve
        // ten different rows.
        const auto row = (settings.get()->*c.row)();
        choose(row, c.choice);
        EXPECT_EQ(navigation->topViewController(), settings);
        // The setting holds the bare index, not the text shown in the row.
        EXPECT_EQ(stored(c.key), fnd::Value(c.choice));
        EXPECT_EQ(row->value()->text(), c.shown);
    }
    // "Never" was chosen for the refresh rate; the cache time is then 86400 seconds, which is one
    // day, and not zero or without end.
    EXPECT_EQ(KRAPI::sharedKRAPI()->secondsToCache(), 86400);
    EXPECT_EQ(storedText("hasAds"), "true");

    // Leaving a list without a change still stores its index.
    KRAPI::sharedKRAPI()->removeSettingsKey(std::string_view("units_wave_height"));
    ASSERT_TRUE(tapRow(settings->waveHeightUnitCell()));
    finishTransition();
    leaveList();
    // The loop left this list at index 1. The key was removed since, so finding 1 again shows that
    // leaving the list wrote it, not the earlier choice.
    EXPECT_EQ(stored("units_wave_height"), fnd::Value(1));
}

TEST_F(KRSettingsViewControllerTest, EachTimeTheScreenDisappearsItUploadsTheThreeServerUnitsOnce) {
    showSettings();
    // The default units asked for when the screen first showed must have
    // landed before the test takes them away, or stores its own.
    ASSERT_TRUE(waitForDefaultUnits());
    for (const char* key : kServerUnitKeys) {
        KRAPI::sharedKRAPI()->removeSettingsKey(std::string_view(key));
    }
    // Uploads and other requests made while the screen opened must not count towards the single
    // upload expected next.
    standin->server().clearRecordedRequests();
    // Never stored: the first choice of each, as the screen marks them.
    navigation->pushViewController(fnd::make<ui::ViewController>(), false);
    ASSERT_TRUE(pumpUntil([&] { return uploadedUnits().size() == 1; }));
    EXPECT_EQ(uploadedUnits().at(0), std::make_tuple("km", "kph", "c"));
    navigation->popViewController(false);

    // Opening a list covers the screen: the stored units go up, and the new
    // choice goes up the next time.
    standin->server().clearRecordedRequests();
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "units_distance");
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "units_temperature");
    // The speed unit is still absent when its list opens, so the upload made at that moment says
    // "kph". Index 2 is stored when the list is left and reaches the server as "mps" only when the
    // screen is covered again.
    choose(settings->speedUnitCell(), 2);
    // Lets the first upload arrive before the second is set off, so that their recorded order is
    // certain.
    ASSERT_TRUE(waitForIdleQueue());
    navigation->pushViewController(fnd::make<ui::ViewController>(), false);
    ASSERT_TRUE(pumpUntil([&] { return uploadedUnits().size() == 2; }));
    EXPECT_EQ(uploadedUnits().at(0), std::make_tuple("km", "kph", "c"));
    EXPECT_EQ(uploadedUnits().at(1), std::make_tuple("km", "mps", "c"));
    ASSERT_TRUE(waitForIdleQueue());
    // Counted again once the queue is idle: a repeated upload would have arrived by now and made
    // it three.
    EXPECT_EQ(uploadedUnits().size(), 2u);
}

TEST_F(KRSettingsViewControllerTest, TheCredentialsRowsFollowTheAccountState) {
    struct Case {
        const char* name;
        std::uint64_t accessLevel;
        const char* username;
        const char* email;
        std::vector<std::string> rows;
        std::string usernameValue;
    };
    // The cases below keep pointers into this string, so it has to outlive them.
    const std::string generated = "a81f0c@devices.velmora.invalid";
    // Access level 0 means guest whatever name is stored, and the name "Guest" counts as signed
    // out even at level 1. A generated address asks for "Sign up" while the name equals the part
    // before the @ (a81f0c); with another name, kiter, the same address gets "Sign out".
    const std::vector<Case> cases{
        {"guest", 0, "tester", "tester@example.com", {"Sign in", "Reset Password"}, "<< not set >>"},
        {"stored name Guest", 1, "Guest", "", {"Sign in", "Reset Password"}, "<< not set >>"},
        {"e-mail account",
         1,
         "tester",
         "tester@example.com",
         {"Username", "Sign out", "Reset Password"},
         "tester"},
        {"generated account",
         1,
         "a81f0c",
         generated.c_str(),
         {"Username", "Sign up", "Reset Password"},
         "Not Set"},
        {"generated address, renamed",
         1,
         "kiter",
         generated.c_str(),
         {"Username", "Sign out", "Reset Password"},
         "kiter"},
    };
    showSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KRAPI::sharedKRAPI()->saveSettingsValue(c.username, "credentials_username");
        KRAPI::sharedKRAPI()->saveSettingsValue(c.email, "credentials_email_address");
        // One screen passes through all the states in turn, so rows hidden for one case have to
        // come back for the next.
        settings->updateCredentialsSectionWithAccessLevel(c.accessLevel);
        EXPECT_EQ(credentialsRows(), c.rows);
        // The cell's value is kept up to date even while the row itself is hidden, as it is for a
        // guest.
        EXPECT_EQ(settings->usernameCell()->value()->text(), c.usernameValue);
    }
}

// A sign-in through the delegate's dialog ends while the screen stays up:
// its rows follow at once, and so they do when a token check finds the
// session gone.
TEST_F(KRSettingsViewControllerTest, TheCredentialsRowsFollowTheSessionWhileTheScreenShows) {
    showSettings();
    ASSERT_EQ(credentialsRows(), (std::vector<std::string>{"Sign in", "Reset Password"}));
    KestalAPIResult signedIn;
    signedIn.accessLevel = 1;
    signedIn.username = "tester";
    signedIn.email = "tester@example.com";
    // The result is handed straight to the delegate, so the rows must follow from its notice to
    // the screen and not from a reply or a new opening.
    app->sessionAuthUserSucceeded(signedIn);
    EXPECT_EQ(credentialsRows(), (std::vector<std::string>{"Username", "Sign out", "Reset Password"}));
    EXPECT_EQ(settings->usernameCell()->value()->text(), "tester");

    app->sessionCheckTokenFailed();
    EXPECT_EQ(credentialsRows(), (std::vector<std::string>{"Sign in", "Reset Password"}));
    // Gives requests set off by the lost session time to end before the fixture is taken down.
    ASSERT_TRUE(waitForIdleQueue());
}

// Signed in from the screen's own row to an account without ads: the
// account's answer stores its choice, and "Show Ads" shows it at once.
TEST_F(KRSettingsViewControllerTest, TheAdsRowFollowsAnAccountSignedInWhileTheScreenShows) {
    SettingsHooks::setSignInView([this] { app->showSignInView(); });
    // The hook holds this test object, so it must be taken out on every way out of the test,
    // including a failed assertion.
    fnd::ScopeGuard unhook([] { SettingsHooks::setSignInView(nullptr); });
    // Starts from "Yes", so that the "No" expected at the end can only come from the account.
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "ads");
    showSettings();
    ASSERT_EQ(settings->adsCell()->value()->text(), "Yes");
    KRAPI::sharedKRAPI()->saveSettingsValue(standin->session().issueToken(), "tl_token");

    ASSERT_TRUE(tapRow(settings->accountSwitchCell()));
    const auto dialog = alert();
    // The two fields take the name and the password passed to the driver below; the check comes
    // first because both texts need a field to go into.
    ASSERT_TRUE(dialog && dialog->numberOfTextFields() == 2);
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(1, {"tester", "breeze-2014"}));
    // The access level turns from 0 once the sign-in has been answered. The queue is then drained
    // as well, because the rows and the ads choice are judged after all replies.
    ASSERT_TRUE(pumpUntil([] { return KRAPI::sharedKRAPI()->accessLevel() != 0; }));
    ASSERT_TRUE(waitForIdleQueue());

    // Index 1 is "No" in the list of the ads row.
    EXPECT_EQ(storedText("ads"), "1") << "the account shows no ads";
    EXPECT_EQ(settings->adsCell()->value()->text(), "No");
    EXPECT_EQ(credentialsRows(), (std::vector<std::string>{"Username", "Sign out", "Reset Password"}));
}

TEST_F(KRSettingsViewControllerTest, AGuestsSignInRowOpensTheSignInDialogAndChangesNothing) {
    int signIns = 0;
    // The hook only counts, so no dialog opens and any change to the rows would be the screen's
    // own doing.
    SettingsHooks::setSignInView([&] { ++signIns; });
    showSettings();
    ASSERT_TRUE(tapRow(settings->accountSwitchCell()));
    EXPECT_EQ(signIns, 1);
    EXPECT_FALSE(alert());
    EXPECT_EQ(credentialsRows(), (std::vector<std::string>{"Sign in", "Reset Password"}));
    // The hook refers to the local counter and must not stay in place after the test returns.
    SettingsHooks::setSignInView(nullptr);
}

TEST_F(KRSettingsViewControllerTest, SignOutAsksFirstThenResetsTheDeviceAndStartsANewAnonymousSession) {
    struct Case {
        const char* name;
        const char* username;
        const char* email;
        bool throughUsernameRow;
    };
    // A generated account is offered "Sign up" where others see "Sign out", so its way out is the
    // user name row; the other case uses the account row.
    const std::vector<Case> cases{
        {"e-mail account, account row", "tester", "tester@example.com", false},
        {"generated account, username row", "c0ffee", "c0ffee@devices.velmora.invalid", true},
    };
    const auto suite = app->userDefaults();
    const auto diskCache = fnd::AppDirectories::documents() / "kestal.cache";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string token = signIn(c.username, c.email);
        // Every value stored from here on differs from what the sign-out must leave behind (for
        // example 7 against 0 and -1), so that a reset which did not happen is noticed.
        KRAPI::sharedKRAPI()->saveSettingsValue(1, "ads");
        suite->setObject("hasAds", "false");
        suite->setObject("lastProfileViewed", 7);
        suite->setObject("widget_profile_id", 7);
        fnd::Value saved = fnd::Value::array();
        saved.push_back(fnd::Value::object());
        saved[0]["name"] = "Map 1";
        app->setLocalContainersRaw(saved);
        // Writes the cache file, whose removal is checked at the end of the case.
        app->saveDiskCache();
        // Replies the account got, as the request layers keep them.
        net::CachedResponse reply;
        // The address carries the account's token, and the reply is put into both caches under it;
        // the sign-out has to clear each of them.
        reply.url = standin->server().baseAddress() + "krengine/rest/profile/getProfiles?tl_token=" + token;
        reply.body = "{\"profiles\": []}";
        net::DownloadCache::sharedCache()->storeResponse(reply, net::CacheStoragePolicy::Permanent);
        net::UrlCache::shared()->storeCachedResponse(reply);
        showSettings();
        // Both branches of the choice need one type, so the user name cell is cast up to the row
        // type that tapRow takes.
        const auto row = c.throughUsernameRow
                             ? std::static_pointer_cast<SXTableViewRow>(settings->usernameCell())
                             : settings->accountSwitchCell();

        // "Cancel" keeps everything.
        ASSERT_TRUE(tapRow(row));
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->message(), "Do you really want to sign out?");
        EXPECT_EQ(alert()->buttonTitleAtIndex(0), "OK");
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(1));
        // A cancelled question must leave both the session's level and the stored name as they
        // were.
        EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 1u);
        EXPECT_EQ(storedText("credentials_username"), c.username);

        // Cleared after the cancelled round, so that the purge and the new token counted below
        // belong to the confirmed sign-out.
        standin->server().clearRecordedRequests();
        ASSERT_TRUE(tapRow(row));
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        // Read straight after the button, without waiting for a reply: the device's own state is
        // reset at once, and only the token depends on the server.
        EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 0u);
        EXPECT_EQ(storedText("tl_session_auth_access_level"), "0");
        EXPECT_EQ(KRAPI::sharedKRAPI()->emailAddress(), "");
        EXPECT_FALSE(stored("credentials_username"));
        EXPECT_FALSE(stored("credentials_email_address"));
        EXPECT_FALSE(net::DownloadCache::sharedCache()->cachedResponse(reply.url));
        EXPECT_EQ(net::DownloadCache::sharedCache()->entryCount(net::CacheStoragePolicy::Permanent), 0u);
        EXPECT_FALSE(net::UrlCache::shared()->cachedResponse(reply.url));
        EXPECT_EQ(credentialsRows(), (std::vector<std::string>{"Sign in", "Reset Password"}));
        EXPECT_EQ(suite->integerForKey("lastProfileViewed"), 0);
        // The widget's profile goes to -1, not to 0 like the last viewed profile, so the two keys
        // cannot share one check.
        EXPECT_EQ(suite->integerForKey("widget_profile_id"), -1);
        EXPECT_EQ(storedText("hasAds"), "true");
        EXPECT_EQ(stored("ads"), fnd::Value(0));
        EXPECT_EQ(settings->adsCell()->value()->text(), "Yes");
        EXPECT_TRUE(app->localContainersRaw().empty());
        // Both forms of the saved maps are checked, the raw value and the list made from it.
        EXPECT_TRUE(app->localContainers().empty());
        EXPECT_EQ(menu->badge, 2);
        ASSERT_TRUE(KRAPI::sharedKRAPI()->activeProfile());
        EXPECT_EQ(KRAPI::sharedKRAPI()->activeProfile()->profileID(), 1u);

        // The purge ends in a new anonymous token, and the disk cache goes.
        ASSERT_TRUE(pumpUntil([&] { return !received("session/getToken").empty(); }));
        ASSERT_EQ(received("session/purgeToken").size(), 1u);
        EXPECT_EQ(received("session/purgeToken").at(0).queryValue("tl_token"), token);
        EXPECT_FALSE(std::filesystem::exists(diskCache));
        ASSERT_TRUE(waitForIdleQueue());
        // The old screen and its window go away here, so the next case starts with a newly opened
        // one.
        navigation.reset();
        window_.reset();
    }
}

// The user signs out and goes to another screen before the server has
// answered: the closed screen still finishes the sign-out.
TEST_F(KRSettingsViewControllerTest, ASignOutFinishesAfterItsScreenHasBeenClosed) {
    const auto diskCache = fnd::AppDirectories::documents() / "kestal.cache";
    const std::string token = signIn("tester", "tester@example.com");
    app->saveDiskCache();
    // Makes the later check meaningful: the file can only be seen to vanish if it was there.
    ASSERT_TRUE(std::filesystem::exists(diskCache));
    showSettings();
    // The reply to the purge is held back once, which keeps the sign-out unfinished while its
    // screen is being closed.
    standin->server().injectFault(standin::Service::restPath("session", "purgeToken"),
                                  standin::Fault{.held = true, .times = 1});

    ASSERT_TRUE(tapRow(settings->accountSwitchCell()));
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
    // What the side menu does when another row is chosen.
    navigation->setViewControllers({fnd::make<ui::ViewController>()}, false);
    finishTransition();
    // With the stack replaced and the fixture's reference dropped, the weak pointer shows whether
    // the running sign-out is still holding the screen.
    const std::weak_ptr<KRSettingsViewController> closed = settings;
    settings.reset();
    // Waits until the purge has reached the server and then lets its reply go, so the answer
    // surely comes after the screen was closed.
    ASSERT_TRUE(velmora::test::releaseOnceHeld(standin->server())) << "the sign-out was sent";

    ASSERT_TRUE(pumpUntil([&] { return !received("session/getToken").empty(); }))
        << "no new anonymous session after the sign-out";
    ASSERT_TRUE(waitForIdleQueue());
    EXPECT_FALSE(std::filesystem::exists(diskCache));
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
    ASSERT_TRUE(stored);
    // A token must be stored, and a different one: the old token staying in place would mean that
    // no new session began.
    EXPECT_NE(fnd::textValue(*stored), token);
    // Checked only after the queue is idle, since the pending work may hold the screen until then.
    EXPECT_TRUE(closed.expired()) << "the screen is let go of once the sign-out has finished";
}

// A check of the account's token that the server answers only after the
// sign-out speaks of a session that is over: it writes nothing back. The
// server gives no new token meanwhile, so the answer comes while the
// account's token is still the one stored: only the sign-out itself tells
// that the answer no longer counts.
TEST_F(KRSettingsViewControllerTest, ASignOutLeavesNoTraceOfTheAccountEvenWhenAnOlderCheckAnswersAfterIt) {
    const std::string token = signIn("tester", "tester@example.com");
    app->userDefaults()->setObject("userName", "tester");
    // A complete, successful answer: if it were taken at face value, it would sign the account in
    // again and store its name, address and member id.
    const std::string accountAnswer = R"({"status": {"status_code": 0, "status_message": "Success"},
        "tl_user": {"access_level": 1, "tl_username": "tester", "email": "tester@example.com",
                    "member_id": "501", "active_profile_id": 501, "messages": []}})";
    // The screen checks the token as it opens; the check held is the test's own.
    showSettings();
    // The fault below applies to one request only. The screen's own check has to be over first, or
    // it would be the one held back.
    ASSERT_TRUE(waitForIdleQueue());
    standin->server().injectFault(standin::Service::restPath("session", "checkToken"),
                                  standin::Fault{.held = true, .setBody = accountAnswer, .times = 1});
    standin->server().injectFault(standin::Service::restPath("session", "getToken"),
                                  standin::Fault{.httpStatus = 500});
    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(app);
    // The check must already be waiting at the server when the user signs out, otherwise it would
    // not be the older of the two.
    ASSERT_TRUE(pumpUntil([&] { return standin->server().heldReplyCount() == 1; }));

    ASSERT_TRUE(tapRow(settings->accountSwitchCell()));
    ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
    // The sign-out has ended in a refused token request: only the held check
    // is left.
    auto& queue = KRAPI::sharedKRAPI()->operationQueue();
    // Both conditions are needed: the token request shows that the sign-out got to its last step,
    // and a single operation left in the queue is the held check.
    ASSERT_TRUE(
        pumpUntil([&] { return !received("session/getToken").empty() && queue.operationCount() == 1; }));
    // States the condition the test rests on: with the token unchanged, comparing tokens could not
    // tell the late answer from a valid one.
    ASSERT_EQ(storedText("tl_token"), token);
    standin->server().releaseHeldReplies();
    ASSERT_TRUE(waitForIdleQueue());
    // Runs what the reply has posted to the main loop; without it the checks could pass before the
    // late answer had a chance to write anything.
    fnd::MainLoop::main().runPending();

    EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 0u);
    EXPECT_EQ(storedText("tl_session_auth_access_level"), "0");
    for (const char* key : {"credentials_username", "credentials_email_address", "userName"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(stored(key)) << storedText(key);
    }
    // 501 is the member id in the held answer, so finding it would mean that the answer was used.
    EXPECT_NE(storedText("memberID"), "501");
    EXPECT_EQ(credentialsRows(), (std::vector<std::string>{"Sign in", "Reset Password"}));
}

TEST_F(KRSettingsViewControllerTest, PasswordResetAsksForTheNameAndReportsOnlySuccess) {
    struct Case {
        const char* name;
        long button;
        const char* username;
        std::size_t sent;
        bool success;
    };
    // Cancelling sends nothing. An unknown name is sent like a known one, but no "Success" alert
    // may follow.
    const std::vector<Case> cases{
        {"cancel", 0, "rider@example.com", 0, false},
        {"known name", 1, "rider@example.com", 1, true},
        {"unknown name", 1, "nobody@example.com", 1, false},
    };
    KRAPI::sharedKRAPI()->saveSettingsValue(standin->session().issueToken(), "tl_token");
    showSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin->server().clearRecordedRequests();
        ASSERT_TRUE(tapRow(settings->resetPasswordButtonCell()));
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), "Reset Password");
        EXPECT_EQ(alert()->message(), "Enter your username please");
        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(c.button, {c.username}));
        ASSERT_TRUE(waitForIdleQueue());
        const auto requests = received("member/sendPasswordResetToken");
        ASSERT_EQ(requests.size(), c.sent);
        if (c.sent) {
            // The name has to reach the server as typed, under tl_username.
            EXPECT_EQ(requests.at(0).queryValue("tl_username"), c.username);
            // Each outcome asks for a check of the session.
            ASSERT_TRUE(pumpUntil([&] {
                // Either request will do: the session is checked with the token it has, or a new
                // token is fetched.
                return !received("session/checkToken").empty() || !received("session/getToken").empty();
            }));
        }
        const auto shown = alert();
        // The failed case may show some other alert; only the title "Success" decides, and having
        // no alert counts as no success.
        EXPECT_EQ(shown && shown->title() == "Success", c.success);
        if (shown) {
            // Without success both sides are the empty text, so the wording of another alert is
            // not judged.
            EXPECT_EQ(c.success ? shown->message() : "",
                      c.success ? "Password successfuly reset. Please check your email" : "");
            ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        }
        ASSERT_TRUE(waitForIdleQueue());
        // Alerts that arrived with later replies are closed too, since one left open would cover
        // the row the next case taps.
        while (alert()) {
            ASSERT_TRUE(ui::Driver(window_).pressAlertButton(0));
        }
    }
}

TEST_F(KRSettingsViewControllerTest, TheUpdateAccountRowPresentsTheFormInItsOwnNavigationController) {
    // The name equals the part before the @, which makes this a generated account, the kind that
    // is shown the "Sign up" row.
    signIn("feed01", "feed01@devices.velmora.invalid");
    showSettings();
    ASSERT_TRUE(tapRow(settings->createAccountButtonCell()));
    finishTransition();
    const auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    // The form sits inside a navigation controller of its own, so it is looked for as that
    // controller's top screen and not as the presented one.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRUpdateAccountViewController>(presented->topViewController()));
    EXPECT_EQ(presented->topViewController()->title(), "Sign up");

    // Closed after the account got its address, the screen shows the new state.
    KRAPI::sharedKRAPI()->saveSettingsValue("rider@example.com", "credentials_username");
    KRAPI::sharedKRAPI()->saveSettingsValue("rider@example.com", "credentials_email_address");
    navigation->dismissViewController(false);
    finishTransition();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(settings->usernameCell()->value()->text(), "rider@example.com");
    EXPECT_TRUE(settings->createAccountButtonCell()->hidden());
}

TEST_F(KRSettingsViewControllerTest, TheHelpRowsOpenTheHelpSitePagesAndTheSupportFormGetsNoToken) {
    // Every token check (the screen asks again each time it shows) stores
    // the server's member id.
    const std::string token = signIn("helpdesk", "helpdesk@example.com", "m&1 2");
    showSettings();
    // The id comes from the check made on opening, so it has to be there before the feedback
    // address is built from it.
    ASSERT_EQ(storedText("memberID"), "m&1 2");
    const std::string host = fnd::AppConfig::webHost() + "help";

    struct Case {
        const char* name;
        const std::shared_ptr<KRButtonTableCell>& (KRSettingsViewController::*row)() const;
        std::string address;
    };
    const std::string information =
        fnd::UrlEscape::escapeComponent(KRSettingsViewController::deviceInformationText());
    // In the expected address "m&1 2" has become "m%261%202": %26 for the ampersand, %20 for the
    // blank. The device text is escaped the same way, so a character such as & in it cannot start
    // a new field.
    const std::vector<Case> cases{
        {"FAQ", &KRSettingsViewController::faqCell, host + "/forums"},
        {"feedback, signed in", &KRSettingsViewController::feedbackCell,
         host + "/anonymous_requests/new?ticket[fields][22212038]=m%261%202&ticket[fields][22595576]=" +
             information},
        {"survey", &KRSettingsViewController::surveyCell, host + "/survey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browserAddresses.clear();
        ASSERT_TRUE(tapRow((settings.get()->*c.row)()));
        finishTransition();
        // Compares the whole list, so opening a page twice or opening another one as well would
        // fail.
        ASSERT_EQ(browserAddresses, std::vector<std::string>{c.address});
        EXPECT_EQ(navigation->topViewController()->title(), c.address);
        EXPECT_EQ(settings->navigationItem()->backBarButtonItem()->title(), "Back");
        const auto page = net::HttpClient::get(c.address, 10);
        // The address is also fetched, which shows that the server understands it and not only
        // that it is spelled as expected.
        EXPECT_EQ(page.statusCode, 200) << page.body;
        // Going back shows the settings again, and the next case taps a row there.
        navigation->popViewController(false);
    }

    // The help desk sees the member id and the device text, never the token.
    const auto form =
        net::HttpClient::get(browserAddresses.empty() ? cases[1].address : cases[1].address, 10);
    // The server writes the id into HTML, where the ampersand reads "&amp;"; finding it whole
    // means that escaping and unescaping agree.
    EXPECT_NE(form.body.find("m&amp;1 2"), std::string::npos) << form.body;
    EXPECT_NE(form.body.find("|(redacted)"), std::string::npos) << form.body;
    EXPECT_EQ(form.body.find(token), std::string::npos);
    const auto information_text = KRSettingsViewController::deviceInformationText();
    EXPECT_NE(information_text.find("|v"), std::string::npos);
    EXPECT_EQ(information_text.find(token), std::string::npos);

    // A guest's form carries the device text only.
    KRAPI::sharedKRAPI()->setAccessLevel(0);
    // At access level 0 the member field is left out altogether, not sent empty, and the device
    // text becomes the first parameter.
    EXPECT_EQ(KRSettingsViewController::feedbackAddress(),
              host + "/anonymous_requests/new?ticket[fields][22595576]=" + information);

    // The terms rows share one page screen.
    ASSERT_TRUE(tapRow(settings->fineprintCell()));
    finishTransition();
    navigation->popViewController(false);
    ASSERT_TRUE(tapRow(settings->disclaimerCell()));
    finishTransition();
    // Two rows were opened but only one page was made: the second tap reuses the screen and loads
    // another address and title into it.
    EXPECT_EQ(madePages.size(), 1u);
    EXPECT_EQ(navigation->topViewController(), settings->webView());
    EXPECT_EQ(pageAddresses, (std::vector<std::string>{host + "/entries/22783962-Terms-Conditions",
                                                       host + "/entries/22801323-Disclaimer"}));
    EXPECT_EQ(pageTitles, (std::vector<std::string>{"Terms and Conditions", "Disclaimer"}));
    for (const auto& address : pageAddresses) {
        EXPECT_EQ(net::HttpClient::get(address, 10).statusCode, 200);
    }
}

TEST_F(KRSettingsViewControllerTest, ChoosingFewerAdsAsksOnceAndTheAnswerDecides) {
    struct Case {
        const char* name;
        long button;
        std::int64_t ads;
        std::string hasAds;
        std::string shown;
    };
    // Only button 2 confirms the reduced number, storing index 1 and "false". Cancelling and
    // keeping the regular number both end in index 0 and "true".
    const std::vector<Case> cases{
        {"Cancel", 0, 0, "true", "Yes"},
        {"keep the regular number", 1, 0, "true", "Yes"},
        {"reduced number", 2, 1, "false", "No"},
    };
    showSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with ads on, as the last answer may have left them reduced.
        KRAPI::sharedKRAPI()->saveSettingsValue(0, "ads");
        app->userDefaults()->setObject("hasAds", "true");
        choose(settings->adsCell(), 1);
        ASSERT_TRUE(alert());
        EXPECT_TRUE(settings->alertOpen());
        EXPECT_EQ(alert()->title(), "Please consider keeping all ads on");
        EXPECT_EQ(alert()->buttonTitleAtIndex(1), "OK, keep the regular number of ads.");
        EXPECT_EQ(alert()->buttonTitleAtIndex(2), "No - display the reduced number of ads.");
        // The flag is already "false" while the question is open, so the answers that keep the ads
        // have to set it back to "true".
        EXPECT_EQ(storedText("hasAds"), "false");
        // A second tap meanwhile asks no second time.
        const auto first = alert();
        const auto& list = settings->adsCell()->subCellListViewController();
        // The list's handler is called directly, because the open alert lies over the list and
        // takes the taps.
        list->tableViewDidSelectRowAtIndexPath(*list->tableView(), {0, 1});
        // The same alert object must still be showing; an equal-looking second one would fail.
        EXPECT_EQ(alert(), first);

        ASSERT_TRUE(ui::Driver(window_).pressAlertButton(c.button));
        finishTransition();
        EXPECT_FALSE(alert());
        EXPECT_FALSE(settings->alertOpen());
        // No back button is tapped here: the answer itself closes the list and returns to the
        // settings.
        EXPECT_EQ(navigation->topViewController(), settings);
        EXPECT_EQ(stored("ads"), fnd::Value(c.ads));
        EXPECT_EQ(storedText("hasAds"), c.hasAds);
        EXPECT_EQ(settings->adsCell()->value()->text(), c.shown);
    }

    // Another list's "No" is not the advertising choice.
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "ads");
    app->userDefaults()->setObject("hasAds", "true");
    // This is also index 1, the position of "No" in the ads list, so a check by index alone would
    // wrongly ask here.
    choose(settings->distanceUnitCell(), 1);
    EXPECT_FALSE(alert());
    EXPECT_EQ(storedText("hasAds"), "true");
}

TEST_F(KRSettingsViewControllerTest, ATabletInLandscapeLeavesRoomForTheSideBannerWhileAdsShow) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::LandscapeLeft);
    showSettings();
    // Taken from the orientation-dependent bounds, since the width wanted is the one of the screen
    // as it is held.
    const double width = Utils::getCurrentScreenBoundsDependOnOrientation().width();
    settings->shrinkTableViewForAd();
    // While ads show, the table gives up 160 points of its width for the banner.
    EXPECT_EQ(settings->tableView()->frame().width(), width - 160);
    // With ads off, the next turn has to give the table its full width back. The argument of the
    // call below names the orientation that was left.
    app->userDefaults()->setObject("hasAds", "false");
    settings->didRotateFromInterfaceOrientation(fnd::InterfaceOrientation::Portrait);
    EXPECT_EQ(settings->tableView()->frame().width(), width);
    // After a turn the table spans the screen's view below the bars, not the
    // screen's whole height, and keeps the tablet strip's room below its
    // last row.
    EXPECT_EQ(settings->tableView()->frame().height(), settings->view()->bounds().height());
    EXPECT_LT(settings->tableView()->frame().height(), Utils::getCurrentScreenBoundsDependOnOrientation().height());
    EXPECT_EQ(settings->tableView()->contentInset().bottom, 160);
}

TEST_F(KRSettingsViewControllerTest, ThePrimaryActivityRowPushesThePickerAndShowsWhatItStored) {
    showSettings();
    ASSERT_TRUE(tapRow(settings->primaryActivityCell()));
    finishTransition();
    const auto picker =
        std::dynamic_pointer_cast<KRActivitySelectionViewController>(navigation->topViewController());
    ASSERT_TRUE(picker);
    // Row 1 is "Kite", which differs from the "Windsurf" found on a fresh screen, so the change
    // can be seen in the cell.
    ASSERT_TRUE(ui::Driver(window_).pickRow(picker->activityPickerView(), 1, 0));
    ASSERT_TRUE(ui::Driver(window_).tapBackButton());
    // The picker stores its row while it goes away, so both the setting and the cell are read
    // after the transition.
    finishTransition();
    EXPECT_EQ(storedText("primaryActivity"), "Kite");
    EXPECT_EQ(settings->primaryActivityCell()->value()->text(), "Kite");
    // Leaving the picker reloads the side menu, and only once.
    EXPECT_EQ(menu->reloads, 1);
}

} // namespace settings_screen_test
