/*
 * Drives the alert methods of a running server through the same form parameters a client sends,
 * and reads the results back through the list calls. The tests start from two seeded alerts: 7001,
 * which fires whenever its station reports, and 7002, which does not fire today. Changes are
 * checked by fetching the list again instead of trusting the reply to the change. Besides the life
 * of an alert, they cover refused forms, access by guests and unknown sessions, the history of
 * sent messages and the phones that receive them.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "StandinRest.h"
#include "tools/standin-server/AlertService.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace alert_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::statusOf;

class AlertServiceTest : public standin_rest::SignedInTest {
protected:
    // Fetches the list anew at each call, so a test sees what the server holds now. Type 4 matches
    // the device of the seeded alerts; another type, such as 99, would give an empty list.
    nlohmann::json alerts() { return asUser("alert", "getAlerts", {{"device_type_ids", "4"}})["alerts"]; }

    // Returns a JSON null when no alert has the id, which the deletion test relies on. Reading a
    // key of that null gives another null, so a check such as alertWithId(id)["enabled"] == false
    // fails cleanly for a lost alert instead of passing by accident.
    nlohmann::json alertWithId(std::uint64_t id) {
        for (const auto& alert : alerts()) {
            if (alert["id"] == id) {
                return alert;
            }
        }
        return nullptr;
    }

    // Takes an id from the catalogue of the running server, because a spot the server does not
    // know is answered with notFound and would hide what a test wants to see.
    std::string someSpotId() {
        return std::to_string(server().service<standin::SpotService>()->catalog().spots().at(42).id);
    }

    // The form a new alert sends, as the alert requests build it.
    Params newAlertForm() {
        // The order matters: MalformedFormsChangeNothing removes "days" by its position, which is
        // 5 when spot_id is 0. The lower threshold of 12 matters as well, since the case with an
        // upper threshold of 8 is refused only because it lies below it. The empty upper threshold
        // means no limit and comes back as 0.
        return {{"spot_id", someSpotId()},
                {"profile_id", std::to_string(kMasterProfile)},
                {"alert_devices", std::to_string(kDevice)},
                {"start_time", "06:00:00"},
                {"end_time", "18:00:00"},
                {"days", "1,2,3,4,5"},
                {"directions", "8,9,10,11,12"},
                {"frequency", "120"},
                {"min_threshold", "12"},
                {"max_threshold", ""},
                {"trigger", "Gust"}};
    }
};

TEST_F(AlertServiceTest, SeededAlertsComeInTheServerForm) {
    auto list = alerts();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& alert : list) {
        for (const char* key : {"id", "spot_id", "active", "enabled", "model_ids", "is_extended_fx",
                                "min_threshold", "max_threshold", "trigger", "directions", "frequency",
                                "days", "start_time", "end_time", "alert_devices"}) {
            EXPECT_TRUE(alert.contains(key)) << key;
        }
        EXPECT_EQ(alert["alert_devices"], nlohmann::json::array({kDevice}));
    }
    EXPECT_EQ(list[0]["id"], 7001);
    EXPECT_EQ(list[0]["active"], true) << "an open range fires whenever the station reports";
    EXPECT_EQ(list[0]["max_threshold"], 0) << "no upper limit";
    EXPECT_EQ(list[1]["active"], false) << "no storm today";
    EXPECT_EQ(list[1]["trigger"], "Gust");
    EXPECT_EQ(list[1]["model_ids"], nlohmann::json::array({3, 7}));
    EXPECT_EQ(list[1]["is_extended_fx"], true);
    EXPECT_EQ(list[1]["days"], nlohmann::json::array({0, 6}));

    // A device type that no alert uses filters out both alerts, whereas leaving the filter out
    // returns both.
    EXPECT_TRUE(asUser("alert", "getAlerts", {{"device_type_ids", "99"}})["alerts"].empty());
    EXPECT_EQ(asUser("alert", "getAlerts")["alerts"].size(), 2u) << "no device filter";
}

TEST_F(AlertServiceTest, AlertsAreAddedChangedSwitchedAndDeleted) {
    auto added = asUser("alert", "addAlert", newAlertForm());
    ASSERT_EQ(statusOf(added), Envelope::success);
    // The server assigns the id and hands it back here; the later steps use it to find, change and
    // delete this one alert.
    std::uint64_t id = added["alert_id"].get<std::uint64_t>();

    auto stored = alertWithId(id);
    ASSERT_FALSE(stored.is_null());
    EXPECT_EQ(stored["spot_id"].get<std::uint64_t>(), std::stoull(someSpotId()));
    EXPECT_EQ(stored["min_threshold"], 12);
    EXPECT_EQ(stored["max_threshold"], 0);
    EXPECT_EQ(stored["trigger"], "Gust");
    EXPECT_EQ(stored["days"], nlohmann::json::array({1, 2, 3, 4, 5}));
    EXPECT_EQ(stored["frequency"], 120);
    // Neither enabled nor model_ids is in the form, so this and the next check show what the
    // server fills in: a new alert is switched on and has no models.
    EXPECT_EQ(stored["enabled"], true);
    EXPECT_TRUE(stored["model_ids"].empty());

    // The update sends some fields only, and several of them in a loose form that the server has
    // to normalise. "average" is stored as "Average", "6,0,6" as [0, 6], "7:30" as "07:30:00" and
    // "-1" as an empty model list. The fields left out, such as end_time, keep their values from
    // the add.
    auto updated = asUser("alert", "updateAlert",
                          {{"alert_id", std::to_string(id)},
                           {"min_threshold", "15"},
                           {"max_threshold", "30"},
                           {"trigger", "average"},
                           {"days", "6,0,6"},
                           {"start_time", "7:30"},
                           {"model_ids", "-1"},
                           {"is_extended_fx", "true"}});
    ASSERT_EQ(statusOf(updated), Envelope::success);
    stored = alertWithId(id);
    EXPECT_EQ(stored["min_threshold"], 15);
    EXPECT_EQ(stored["max_threshold"], 30);
    EXPECT_EQ(stored["trigger"], "Average");
    EXPECT_EQ(stored["days"], nlohmann::json::array({0, 6})) << "sorted, without repeats";
    EXPECT_EQ(stored["start_time"], "07:30:00");
    EXPECT_EQ(stored["end_time"], "18:00:00") << "fields not sent stay";
    EXPECT_TRUE(stored["model_ids"].empty()) << "-1 means forecasts without a model";
    EXPECT_EQ(stored["is_extended_fx"], true);

    EXPECT_EQ(statusOf(asUser("alert", "changeAlertStatus",
                              {{"alert_id", std::to_string(id)}, {"enabled", "false"}})),
              Envelope::success);
    EXPECT_EQ(alertWithId(id)["enabled"], false);
    // Switching an alert off also makes it inactive, whatever the wind does.
    EXPECT_EQ(alertWithId(id)["active"], false);

    EXPECT_EQ(statusOf(asUser("alert", "deleteAlert", {{"alert_id", std::to_string(id)}})),
              Envelope::success);
    EXPECT_TRUE(alertWithId(id).is_null());
    EXPECT_EQ(alerts().size(), 2u);
    // Once deleted, the id must be unknown to the methods that take one. The form carries
    // "enabled" so that changeAlertStatus has its parameter and the missing alert is what it
    // reports.
    for (const char* method : {"deleteAlert", "updateAlert", "changeAlertStatus"}) {
        EXPECT_EQ(statusOf(asUser("alert", method, {{"alert_id", std::to_string(id)}, {"enabled", "true"}})),
                  Envelope::notFound)
            << method;
    }
}

TEST_F(AlertServiceTest, MalformedFormsChangeNothing) {
    // One field of an otherwise good form is spoiled per case, so the status can be put down to
    // that field. When failsAnUpdate is false, no update is sent for the case.
    struct Case {
        const char* field;
        const char* value;
        int status;
        // Whether an update of a seeded alert with this field fails too.
        bool failsAnUpdate;
    };
    // Days run from 0 to 6, so "1,7" is refused, and so is direction 16. A well-formed id that
    // cannot be found, like spot 999999999 or profile 601, gives notFound, while spot 0 counts as
    // an invalid parameter. The upper threshold of 8 is valid by itself and fails only next to the
    // lower threshold of 12 in the form.
    for (const Case& test : {Case{"frequency", "45", Envelope::invalidParameter, true},
                             Case{"days", "1,7", Envelope::invalidParameter, true},
                             Case{"directions", "16", Envelope::invalidParameter, true},
                             Case{"directions", "north", Envelope::invalidParameter, true},
                             Case{"trigger", "Sometimes", Envelope::invalidParameter, true},
                             Case{"start_time", "25:00:00", Envelope::invalidParameter, true},
                             Case{"end_time", "", Envelope::invalidParameter, true},
                             Case{"max_threshold", "8", Envelope::invalidParameter, false},
                             Case{"max_threshold", "-5", Envelope::invalidParameter, true},
                             Case{"min_threshold", "-3", Envelope::invalidParameter, true},
                             Case{"is_extended_fx", "maybe", Envelope::invalidParameter, true},
                             Case{"spot_id", "999999999", Envelope::notFound, false},
                             Case{"spot_id", "0", Envelope::invalidParameter, false},
                             Case{"profile_id", "601", Envelope::notFound, false}}) {
        SCOPED_TRACE(std::string(test.field) + "=" + test.value);
        Params form = newAlertForm();
        bool replaced = false;
        // Overwrites the value in place, since appending would send the field twice. Only
        // is_extended_fx is not part of the form and has to be appended.
        for (auto& [key, value] : form) {
            if (key == test.field) {
                value = test.value;
                replaced = true;
            }
        }
        if (!replaced) {
            form.emplace_back(test.field, test.value);
        }
        EXPECT_EQ(statusOf(asUser("alert", "addAlert", form)), test.status);
        if (test.failsAnUpdate) {
            EXPECT_EQ(
                statusOf(asUser("alert", "updateAlert", {{"alert_id", "7001"}, {test.field, test.value}})),
                test.status);
        }
    }
    // The count shows that no refused add left an alert behind. The frequency of 7001 shows that
    // the refused update with "45" did not get through.
    EXPECT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alertWithId(7001)["frequency"], 60);

    Params missing = newAlertForm();
    missing.erase(missing.begin() + 5); // "days"
    EXPECT_EQ(statusOf(asUser("alert", "addAlert", missing)), Envelope::invalidParameter);
}

TEST_F(AlertServiceTest, DevicesAndAlertsBelongToSignedInAccounts) {
    auto devices = asUser("alert", "getAlertDevices");
    ASSERT_EQ(statusOf(devices), Envelope::success);
    ASSERT_EQ(devices["alert_devices"].size(), 1u);
    const auto& device = devices["alert_devices"][0];
    EXPECT_EQ(device["id"], kDevice);
    EXPECT_EQ(device["type"], "iPhone");
    EXPECT_EQ(device["alerts_enabled"], true);
    EXPECT_EQ(device["max_message_count"], 200);
    // The seeded count and the messages its alerts sent it lately.
    const auto history = asUser("alert", "getAlertHistory")["alert_records"];
    ASSERT_FALSE(history.empty()) << "alert 7001 fires whenever its station reports";
    // With 5 records in the history the device would report 22. The device was read before the
    // history, so the sum holds only while no further message is sent between the two calls.
    EXPECT_EQ(device["message_count"], 17 + static_cast<int>(history.size()));

    // A guest has a valid session without an account and is told to sign in, while an unknown
    // token is refused as such. The refusal has to come before any work is done: the list includes
    // deleteAlert and changeAlertStatus, and alert 7001 must still be there and enabled after the
    // loop.
    for (const char* method :
         {"getAlerts", "addAlert", "updateAlert", "deleteAlert", "changeAlertStatus", "getAlertDevices"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(statusOf(asGuest("alert", method, {{"alert_id", "7001"}})), Envelope::signInRequired);
        EXPECT_EQ(statusOf(withToken("nope", "alert", method, {{"alert_id", "7001"}})),
                  Envelope::invalidToken);
    }
    EXPECT_EQ(alertWithId(7001)["enabled"], true);
}

TEST_F(AlertServiceTest, AddWithAnAlertIdChangesThatAlert) {
    // With an alert_id, addAlert works as an update: the fields a new alert could not do without,
    // such as spot_id, may be missing. The comma at the end of "0,6," and "3001," must not count
    // as an empty, invalid entry.
    Params change = {{"alert_id", "7002"},
                     {"min_threshold", "20"},
                     {"is_extended_fx", "false"},
                     {"days", "0,6,"},
                     {"alert_devices", "3001,"}};
    auto changed = asUser("alert", "addAlert", change);
    ASSERT_EQ(statusOf(changed), Envelope::success);
    EXPECT_EQ(changed["alert_id"], 7002);
    EXPECT_EQ(alerts().size(), 2u) << "no new alert";
    EXPECT_EQ(alertWithId(7002)["min_threshold"], 20);
    EXPECT_EQ(alertWithId(7002)["is_extended_fx"], false);
    // An unknown id is an error here and does not lead to a new alert.
    EXPECT_EQ(statusOf(asUser("alert", "addAlert", {{"alert_id", "1"}})), Envelope::notFound);
}

TEST_F(AlertServiceTest, HistoryListsTheMessagesOfFiringAlertsNewestFirst) {
    auto history = asUser("alert", "getAlertHistory");
    ASSERT_EQ(statusOf(history), Envelope::success);
    const auto& records = history["alert_records"];
    ASSERT_FALSE(records.empty());
    EXPECT_LE(records.size(), standin::AlertService::kHistoryLimit);
    // Sorts after any time that starts with "2014", so the first record passes the comparison. The
    // times have a fixed width and run from year to second, which makes comparing them as text the
    // same as comparing them as times. As the comparison is strict, two records with the same time
    // would fail.
    std::string previous = "9999";
    for (const auto& record : records) {
        EXPECT_EQ(record["alert_id"], 7001) << "7002 asks for gusts no station reaches";
        // Zone names under Etc have their sign reversed, so Etc/GMT+8 is eight hours behind UTC
        // and agrees with the short name GMT-8.
        EXPECT_EQ(record["timezone"], "Etc/GMT+8");
        EXPECT_EQ(record["timezone_short"], "GMT-8");
        const std::string sent = record["time_sent"];
        EXPECT_LT(sent, previous) << "newest first, one per hour at most";
        previous = sent;
    }
    EXPECT_EQ(records[0]["time_sent"], "2014-03-05 04:00:00") << "the hour of the test clock, local time";
    EXPECT_EQ(statusOf(asGuest("alert", "getAlertHistory")), Envelope::signInRequired);
}

TEST_F(AlertServiceTest, PushTokensMakeThePhoneAnAlertDevice) {
    const std::string pushToken(64, 'a');
    // Asks the server again for the devices of whichever session is given, because the test looks
    // at two accounts.
    auto devicesOf = [&](const std::string& token) {
        return withToken(token, "alert", "getAlertDevices")["alert_devices"];
    };

    // The seeded phone already holds a push token: a new one is a new phone.
    ASSERT_EQ(statusOf(asUser("alert", "registerIPhoneToken",
                              {{"iphone_token", pushToken}, {"units_wind", "kts"}})),
              Envelope::success);
    auto devices = devicesOf(userToken());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1]["type"], "iPhone");
    EXPECT_EQ(devices[1]["address"], pushToken);
    // Registering again with another wind unit is accepted and adds no second device, as the push
    // token decides which phone is meant.
    ASSERT_EQ(statusOf(asUser("alert", "registerIPhoneToken",
                              {{"iphone_token", pushToken}, {"units_wind", "mph"}})),
              Envelope::success);
    EXPECT_EQ(devicesOf(userToken()).size(), 2u) << "the same token keeps its device";

    EXPECT_EQ(statusOf(asUser("alert", "unregisterIPhoneToken", {{"iphone_token", pushToken}})),
              Envelope::success);
    devices = devicesOf(userToken());
    ASSERT_EQ(devices.size(), 2u);
    // Unregistering empties the address and leaves the device in the list, so the count stays at
    // 2.
    EXPECT_EQ(devices[1]["address"], "");

    // An account whose phone has no push token yet lends it that phone.
    const std::string rider = session().issueToken();
    ASSERT_TRUE(session().signIn(rider, "rider@example.com"));
    ASSERT_EQ(statusOf(withToken(rider, "alert", "registerIPhoneToken",
                                 {{"iphone_token", pushToken}, {"units_wind", "kph"}})),
              Envelope::success);
    devices = devicesOf(rider);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]["id"], 3101);
    EXPECT_EQ(devices[0]["address"], pushToken);

    struct Case {
        const char* name;
        std::string token;
        const char* method;
        Params params;
        int status;
    };
    // Registering needs an account, a push token and a known wind unit. Unregistering is more
    // lenient: a guest gets success, though a session the server does not know is still refused.
    for (const Case& test : {Case{"unit unknown",
                                  userToken(),
                                  "registerIPhoneToken",
                                  {{"iphone_token", pushToken}, {"units_wind", "bft"}},
                                  Envelope::invalidParameter},
                             Case{"no push token",
                                  userToken(),
                                  "registerIPhoneToken",
                                  {{"units_wind", "kph"}},
                                  Envelope::invalidParameter},
                             Case{"guest registers",
                                  guestToken(),
                                  "registerIPhoneToken",
                                  {{"iphone_token", pushToken}, {"units_wind", "kph"}},
                                  Envelope::signInRequired},
                             Case{"guest unregisters",
                                  guestToken(),
                                  "unregisterIPhoneToken",
                                  {{"iphone_token", pushToken}},
                                  Envelope::success},
                             Case{"unknown session",
                                  "nope",
                                  "unregisterIPhoneToken",
                                  {{"iphone_token", pushToken}},
                                  Envelope::invalidToken}}) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(statusOf(withToken(test.token, "alert", test.method, test.params)), test.status);
    }
}

} // namespace alert_service_test
