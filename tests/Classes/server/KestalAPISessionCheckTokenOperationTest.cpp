#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KestalAPISessionCheckTokenOperation.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/app/ReportRecorder.h"
#include "support/app/SessionOperationTest.h"
#include "tools/standin-server/AlertService.h"
#include "tools/standin-server/SessionService.h"

namespace check_token_test {

using Events = std::vector<std::string>;
using MessageAction = KRApplicationServices::MessageAction;

standin::Reply checkTokenJsonReply(const fnd::Value& reply) {
    return standin::Reply{.body = reply.dump()};
}

// A check reply of a guest, with the user object's fields replaced by
// `changes` (a null removes the field).
fnd::Value checkTokenUserReply(const fnd::Value& changes, const fnd::Value& status = {{"status_code", 0}}) {
    fnd::Value user{{"access_level", 0},  {"tl_username", "Guest"},    {"email", ""},
                    {"show_ads", "true"}, {"show_ads_toggle", "true"}, {"default_ads_toggle_state", "1"},
                    {"member_id", "555"}, {"active_profile_id", 0},    {"messages", fnd::Value::array()}};
    for (const auto& [key, value] : changes.items()) {
        // A field given as null is left out of the reply altogether, so {"member_id", nullptr}
        // sends a user without member_id. Nulls deeper down, as in a message's actions, are sent
        // as they are.
        if (value.is_null()) {
            user.erase(key);
        } else {
            user[key] = value;
        }
    }
    return fnd::Value{{"status", status}, {"tl_user", user}};
}

class KestalAPISessionCheckTokenOperationTest : public velmora::test::SessionOperationTest {
protected:
    // Starts one check and returns when it has settled. A token has to be stored first: without
    // one the facade hands back a get-token operation, the cast gives null and the expectation
    // below fails.
    std::shared_ptr<KestalAPISessionCheckTokenOperation> check() {
        const std::size_t before = delegate->events.size();
        auto operation = std::dynamic_pointer_cast<KestalAPISessionCheckTokenOperation>(
            KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(delegate));
        EXPECT_NE(operation, nullptr);
        EXPECT_TRUE(waitForEvents(before + 1));
        EXPECT_TRUE(waitForIdleQueue());
        return operation;
    }

    // The canned reply answers repeated checks until another setReply or registerRoutes takes the
    // path over; the message test relies on this for four checks in a row.
    void answerCheckWith(const fnd::Value& reply) {
        server().setReply(restPath("session/checkToken"), checkTokenJsonReply(reply));
    }
};

// A guest causes neither request, an account causes both, and an account without a push token only
// fetches its devices. The stored user name matters too: with "Guest" in credentials_username
// neither request is made, although the result still carries the account's name and access level
// 1.
TEST_F(KestalAPISessionCheckTokenOperationTest, AccountsRegisterThePushTokenAndFetchThisPhone) {
    struct Case {
        const char* name;
        const char* account; // nullptr: a guest
        bool pushToken;
        const char* storedUsername;
        std::size_t registrations;
        std::size_t deviceFetches;
    };
    const Case cases[] = {
        {"guest", nullptr, true, nullptr, 0, 0},
        {"account", kRiderUsername, true, nullptr, 1, 1},
        {"account without push token", kRiderUsername, false, nullptr, 0, 1},
        {"account stored as Guest", kRiderUsername, true, "Guest", 0, 0},
    };
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_wind_speed");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRecordedRequests();
        delegate->lastResult.reset();
        const auto suite = KRAPI::userDefaults();
        // The check keeps a nonzero lastProfileViewed, so the 701 written for one account case
        // would still be there in the next, and its expectation would pass without a new write.
        for (const char* key :
             {"credentials_username", "lastProfileViewed", "widget_profile_id", "memberID"}) {
            suite->removeObjectForKey(key);
        }
        if (c.storedUsername) {
            KRAPI::sharedKRAPI()->saveSettingsValue(c.storedUsername, "credentials_username");
        }
        const std::string token = c.account ? storeSignedInToken(c.account) : storeNewToken();
        services->pushToken = c.pushToken ? std::optional<std::string>(kPushToken) : std::nullopt;

        auto operation = check();
        EXPECT_EQ(delegate->events.back(), "sessionCheckTokenSucceeded");
        EXPECT_EQ(receivedCount("alert/registerIPhoneToken"), c.registrations);
        EXPECT_EQ(receivedCount("alert/getAlertDevices"), c.deviceFetches);
        ASSERT_TRUE(delegate->lastResult.has_value());
        const KestalAPIResult& result = *delegate->lastResult;
        EXPECT_EQ(result.accessLevel, c.account ? 1u : 0u);
        EXPECT_EQ(result.username, c.account ? c.account : "Guest");
        EXPECT_EQ(result.email, c.account ? c.account : "");
        EXPECT_EQ(result.iphoneAlertDevice != nullptr, c.deviceFetches > 0);
        if (result.iphoneAlertDevice) {
            EXPECT_EQ(result.iphoneAlertDevice->deviceID(), kRiderDevice);
        }
        if (c.registrations > 0) {
            const auto registration = received("alert/registerIPhoneToken")[0];
            EXPECT_EQ(registration.queryValue("iphone_token"), kPushToken);
            EXPECT_EQ(registration.queryValue("units_wind"), "kts");
            EXPECT_EQ(registration.queryValue("tl_token"), token);
        }
        EXPECT_EQ(suite->objectForKey("memberID"), fnd::Value(c.account ? "100044" : ""));
        // For a guest, profile id 0 is stored as 0 in lastProfileViewed but as -1 in
        // widget_profile_id; an account gets its profile 701 in both.
        EXPECT_EQ(suite->objectForKey("lastProfileViewed"), fnd::Value(c.account ? 701 : 0));
        EXPECT_EQ(suite->objectForKey("widget_profile_id"), fnd::Value(c.account ? 701 : -1));
        EXPECT_EQ(KRAPI::sharedKRAPI()->accessLevel(), 0u) << "the facade is the delegate's to change";
    }
}

// Three endings are told apart. An empty or refused token gives the failed event and one fetch of
// a new token; a server error status gives the failed event but no fetch; a missing or unusable
// answer gives the succeeded event without a result, and no fetch either.
TEST_F(KestalAPISessionCheckTokenOperationTest, RefusedTokensFailAndAnUnreachableServerGivesNoResult) {
    struct Case {
        const char* name;
        const char* storedToken; // nullptr: a new session the stand-in then forgets
        std::optional<standin::Fault> fault;
        const char* reply;
        const char* event;
        std::size_t checkCalls;
        std::size_t reports;
        int tokenFetches;
        // What the check leaves of "hasAds", set to "false" beforehand.
        const char* hasAds;
    };
    // The hasAds column shows how far the check got: it becomes "true" where the server's reply
    // had a status to read, even an error, and keeps "false" where nothing was sent, the
    // connection dropped or the body could not be used. Malformed JSON gives two reports, an HTTP
    // error one and a dropped connection none.
    const Case cases[] = {
        {"empty token", "", std::nullopt, nullptr, "sessionCheckTokenFailed", 0, 1, 1, "false"},
        {"refused token", nullptr, std::nullopt, nullptr, "sessionCheckTokenFailed", 1, 1, 1, "true"},
        {"no network", "0123456789abcdef", standin::Fault{.dropConnection = true}, nullptr,
         "sessionCheckTokenSucceeded(none)", 1, 0, 0, "false"},
        {"server error", "0123456789abcdef", std::nullopt, R"({"status":{"status_code":99}})",
         "sessionCheckTokenFailed", 1, 1, 0, "true"},
        {"not JSON", "0123456789abcdef", standin::Fault{.malformedBody = true}, nullptr,
         "sessionCheckTokenSucceeded(none)", 1, 2, 0, "false"},
        {"HTTP 500", "0123456789abcdef", standin::Fault{.httpStatus = 500}, nullptr,
         "sessionCheckTokenSucceeded(none)", 1, 1, 0, "false"},
        {"HTTP 503 with an empty body", "0123456789abcdef",
         standin::Fault{.httpStatus = 503, .emptyBody = true}, nullptr, "sessionCheckTokenSucceeded(none)", 1,
         1, 0, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRecordedRequests();
        const int fetchesBefore = services->tokenFetches;
        const std::size_t newTokensBefore = services->tokenDelegate->events.size();
        KRAPI::userDefaults()->setObject("hasAds", "false");
        if (c.storedToken) {
            KRAPI::sharedKRAPI()->saveSettingsValue(c.storedToken, "tl_token");
        } else {
            session().forgetToken(storeNewToken());
        }
        if (c.fault) {
            server().injectFault(restPath("session/checkToken"), *c.fault);
        } else if (c.reply) {
            server().setReply(restPath("session/checkToken"), standin::Reply{.body = c.reply});
        }
        velmora::test::ReportRecorder reports;
        const std::size_t before = delegate->events.size();

        auto operation = check();
        if (c.tokenFetches > 0) {
            // A fetch gives its delegate two events, the new token and then the access level
            // result, so waiting for just one might look at the settings too early.
            ASSERT_TRUE(waitForEvents(*services->tokenDelegate, newTokensBefore + 2));
            ASSERT_TRUE(waitForIdleQueue());
        }
        ASSERT_EQ(delegate->events.size(), before + 1);
        EXPECT_EQ(delegate->events.back(), c.event);
        EXPECT_EQ(receivedCount("session/checkToken"), c.checkCalls);
        EXPECT_EQ(reports.count(), c.reports);
        EXPECT_EQ(services->tokenFetches - fetchesBefore, c.tokenFetches);
        EXPECT_EQ(operation->accessLevel(), 0u);
        EXPECT_EQ(KRAPI::userDefaults()->stringForKey("hasAds"), c.hasAds);
        if (c.tokenFetches > 0) {
            EXPECT_EQ(KRAPI::userDefaults()->stringForKey("tl_token"),
                      services->tokenDelegate->tokens.back());
        }
        // Faults and canned replies would carry over to the next case. clearFaults removes the
        // first, and registering the session routes again replaces the second, such as the status
        // 99 reply.
        server().clearFaults();
        server().service<standin::SessionService>()->registerRoutes(server());
    }
}

TEST_F(KestalAPISessionCheckTokenOperationTest, UserRecordSetsTheAdvertisingAndProfileSettings) {
    struct Case {
        const char* name;
        fnd::Value userChanges;
        fnd::Value presets;  // settings before the check
        fnd::Value expected; // settings after it; null: absent
        // Rows that leave this out send a success status. The last row sends a status with no
        // status_code, which must still count as success.
        fnd::Value status = {{"status_code", 0}, {"status_message", "OK"}};
    };
    // The value's type matters for show_ads: the text "false" sets hasAds to "false" and ads to 1,
    // while the boolean false leaves both absent. For default_ads_toggle_state the number 0 and
    // the text "0" act alike. A missing member_id does not keep the old setting, so memberID goes
    // from "7" to "". Stored profile 7 with widget profile 3 survives active_profile_id 42, but a
    // stored 0 counts as no profile viewed and both become 42.
    const Case cases[] = {
        {"default ads state number 0",
         {{"default_ads_toggle_state", 0}},
         {},
         {{"hasAds", "false"}, {"ads", 1}}},
        {"default ads state text 0",
         {{"default_ads_toggle_state", "0"}},
         {},
         {{"hasAds", "false"}, {"ads", 1}}},
        {"show ads text false", {{"show_ads", "false"}}, {}, {{"hasAds", "false"}, {"ads", 1}}},
        {"show ads boolean false", {{"show_ads", false}}, {}, {{"hasAds", nullptr}, {"ads", nullptr}}},
        {"toggles as sent",
         {{"show_ads_toggle", false}, {"default_ads_toggle_state", nullptr}},
         {{"defaultAdsToggleState", "1"}},
         {{"showAdsToggle", false}, {"defaultAdsToggleState", nullptr}}},
        {"no member id", {{"member_id", nullptr}}, {{"memberID", "7"}}, {{"memberID", ""}}},
        {"no profile viewed, profile 0", {}, {}, {{"lastProfileViewed", 0}, {"widget_profile_id", -1}}},
        {"no profile viewed, profile 42",
         {{"active_profile_id", 42}},
         {{"lastProfileViewed", 0}},
         {{"lastProfileViewed", 42}, {"widget_profile_id", 42}}},
        {"profile viewed stays",
         {{"active_profile_id", 42}},
         {{"lastProfileViewed", 7}, {"widget_profile_id", 3}},
         {{"lastProfileViewed", 7}, {"widget_profile_id", 3}}},
        {"status without code", {{"member_id", "88"}}, {}, {{"memberID", "88"}}, {{"status_message", "OK"}}},
    };
    const std::string token = storeNewToken();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto suite = KRAPI::userDefaults();
        for (const char* key : {"hasAds", "ads", "showAdsToggle", "defaultAdsToggleState", "memberID",
                                "lastProfileViewed", "widget_profile_id"}) {
            suite->removeObjectForKey(key);
        }
        for (const auto& [key, value] : c.presets.items()) {
            suite->setObject(key, value);
        }
        answerCheckWith(checkTokenUserReply(c.userChanges, c.status));
        check();
        EXPECT_EQ(delegate->events.back(), "sessionCheckTokenSucceeded");
        for (const auto& [key, value] : c.expected.items()) {
            // An absent setting is turned into null, which lets null in the expected column mean
            // that the key must not exist. Keys a row does not list are not compared.
            EXPECT_EQ(suite->objectForKey(key).value_or(nullptr), value) << key;
        }
    }

    velmora::test::ReportRecorder reports;
    answerCheckWith(checkTokenUserReply({{"tl_username", nullptr}, {"access_level", 3}}));
    check();
    ASSERT_TRUE(delegate->lastResult.has_value());
    EXPECT_EQ(delegate->lastResult->accessLevel, 3u);
    EXPECT_FALSE(delegate->lastResult->username.has_value());
    EXPECT_FALSE(delegate->lastResult->email.has_value()) << "the result ends at the missing user name";
    std::size_t assertions = 0;
    for (const auto& report : reports.reports()) {
        assertions += report.title.find(" Assert") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(assertions, 1u) << "a user record without user name";
}

// The check takes the first entry whose type is iPhone, whatever the case of its letters. Trouble
// with the list is reported, but the check still succeeds in all these cases.
TEST_F(KestalAPISessionCheckTokenOperationTest, AlertDeviceIsTheFirstPhoneOfTheAccount) {
    const auto phone = [](int id, fnd::Value type) {
        return fnd::Value{{"id", id},
                          {"type", type},
                          {"alerts_enabled", true},
                          {"max_message_count", 50},
                          {"message_count", 2}};
    };
    fnd::Value broken = phone(9, "iPhone");
    broken["id"] = fnd::Value::array({9});
    struct Case {
        const char* name;
        fnd::Value reply;
        std::optional<std::uint64_t> device;
        const char* report;
    };
    // A second phone is reported and the first, id 1, is kept. "IPHONE" and "iphone" match, but
    // "Phone", "Tablet" and null do not. The broken entry, whose id is an array, is reported and
    // skipped, so device 6 after it is found.
    const Case cases[] = {
        {"two phones",
         {{"status", {{"status_code", 0}}}, {"alert_devices", {phone(1, "iPhone"), phone(2, "iPhone")}}},
         1,
         "More than one Phone device within alert devices."},
        {"type in other letters",
         {{"status", {{"status_code", 0}}}, {"alert_devices", {phone(3, "IPHONE")}}},
         3,
         nullptr},
        {"no phone",
         {{"status", {{"status_code", 0}}},
          {"alert_devices", {phone(4, "Tablet"), phone(5, nullptr), phone(7, "Phone")}}},
         std::nullopt,
         "No Phone device found."},
        {"broken entry",
         {{"status", {{"status_code", 0}}}, {"alert_devices", {broken, phone(6, "iphone")}}},
         6,
         "Exception on alert device creation. Caught "},
        {"refused",
         {{"status", {{"status_code", 10}}}},
         std::nullopt,
         "Error on alert.getAlertDevices method."},
    };
    // The device list is requested for accounts and not for guests, so a guest token would leave
    // these replies unused.
    storeSignedInToken(kRiderUsername);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().setReply(restPath("alert/getAlertDevices"), checkTokenJsonReply(c.reply));
        velmora::test::ReportRecorder reports;
        auto operation = check();
        EXPECT_EQ(delegate->events.back(), "sessionCheckTokenSucceeded");
        EXPECT_EQ(operation->iphoneAlertDevice() != nullptr, c.device.has_value());
        if (operation->iphoneAlertDevice() && c.device) {
            EXPECT_EQ(operation->iphoneAlertDevice()->deviceID(), *c.device);
            EXPECT_EQ(delegate->lastResult->iphoneAlertDevice, operation->iphoneAlertDevice());
        }
        EXPECT_EQ(reports.count(), c.report ? 1u : 0u);
        if (c.report) {
            EXPECT_EQ(reports.countContaining(c.report), 1u);
        }
    }
}

// Each check shows at most one message, the first readable one that is not yet in
// deliveredMessagesArray. Three readable messages therefore take three checks, and the fourth
// shows none.
TEST_F(KestalAPISessionCheckTokenOperationTest, EachServerMessageIsShownOncePerRun) {
    // Message 10, with text in place of an action list and no message or expire_time, is passed
    // over. Missing actions, as in 12, and null actions, as in 13, do not keep a message from
    // being shown.
    const fnd::Value messages = fnd::Value::array(
        {{{"id", 10}, {"title", "Unreadable"}, {"actions", "open"}},
         {{"id", 11},
          {"title", "First"},
          {"message", "One"},
          {"expire_time", "2030-01-01 00:00:00"},
          {"actions",
           {{{"type", "url"}, {"label", "Open"}, {"url", "https://example.org/a"}},
            {{"type", "dismiss"}, {"label", "Later"}, {"url", nullptr}}}}},
         {{"id", 12}, {"title", "Second"}, {"message", "Two"}, {"expire_time", "2030-01-01 00:00:00"}},
         {{"id", 13},
          {"title", "Third"},
          {"message", "Three"},
          {"expire_time", "2030-01-01 00:00:00"},
          {"actions", nullptr}}});
    storeNewToken();
    answerCheckWith(checkTokenUserReply({{"messages", messages}}));
    std::vector<std::string> shown;
    for (int run = 0; run < 4; ++run) {
        auto operation = check();
        shown.push_back(services->messages.size() > static_cast<std::size_t>(run)
                            ? services->messages[run].title
                            : std::string("(none)"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"First", "Second", "Third", "(none)"}));
    ASSERT_GE(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].message, "One");
    EXPECT_EQ(
        services->messages[0].actions,
        (std::vector<MessageAction>{{"url", "Open", "https://example.org/a"}, {"dismiss", "Later", ""}}));
    EXPECT_TRUE(services->messages[1].actions.empty());
    // Each entry pairs the id, sent as a number and stored as text, with the expiry time. Message
    // 10 is not there, since it was not shown.
    EXPECT_EQ(KRAPI::userDefaults()->objectForKey("deliveredMessagesArray"),
              fnd::Value::parse(R"([["11","2030-01-01 00:00:00"],["12","2030-01-01 00:00:00"],
                                    ["13","2030-01-01 00:00:00"]])"));

    // The seeded account's message, once per run of the application.
    server().service<standin::SessionService>()->registerRoutes(server());
    services->messages.clear();
    storeSignedInToken(kRiderUsername);
    check();
    check();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, "Welcome aboard");
    EXPECT_EQ(services->messages[0].actions.size(), 2u);
    // It is the stored list that holds the message back: with the same token and routes, emptying
    // it brings the message up again.
    KRAPI::userDefaults()->setObject("deliveredMessagesArray", fnd::Value::array());
    check();
    EXPECT_EQ(services->messages.size(), 2u) << "a new run shows it again";
}

} // namespace check_token_test
