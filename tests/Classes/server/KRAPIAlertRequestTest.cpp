#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIAlertAddAlertRequest.h"
#include "Classes/server/KRAPIAlertChangeAlertStatusRequest.h"
#include "Classes/server/KRAPIAlertDeleteAlertRequest.h"
#include "Classes/server/KRAPIAlertGetAlertsRequest.h"
#include "Classes/server/KRAPIAlertUpdateAlertRequest.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/MainLoop.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace {

using AlertQuery = std::map<std::string, std::string>;

constexpr const char* kAlertPath = "/krengine/rest/alert/";
constexpr std::uint64_t kTesterDevice = 3001;

// These keys are left out when a query is compared. The tests compare whole maps, so a new key
// sent with all alert requests must be added here or those comparisons fail.
const std::set<std::string> kCommonAlertRequestKeys{
    "device_id", "device_type", "device_os", "vl_ver", "tl_apikey", "v", "tl_token", "activity", "format"};

AlertQuery alertMethodQuery(const standin::Request& request) {
    AlertQuery query;
    for (const auto& [key, value] : request.queryPairs) {
        if (kCommonAlertRequestKeys.count(key) == 0) {
            // Assignment keeps the last value if a key occurs twice, so a repeated key does not
            // show up in the comparison.
            query[key] = value;
        }
    }
    return query;
}

std::shared_ptr<KRAlertDevice> alertDeviceWithID(std::uint64_t deviceID) {
    return KRAlertDevice::initWithAlertDeviceData(KRDataRow(fnd::Value{
        {"id", deviceID}, {"alerts_enabled", true}, {"max_message_count", 200}, {"message_count", 1}}));
}

// An alert entry of the server's form; `changes` replaces or removes fields.
fnd::Value serverAlert(std::uint64_t alertID, const fnd::Value& changes = fnd::Value::object()) {
    // The defaults describe an alert that belongs to the tester's device and so passes the list's
    // device filter. Its max_threshold of 0 means no upper limit, and its frequency of 60 is in
    // minutes.
    fnd::Value alert{{"id", alertID},
                     {"spot_id", 77},
                     {"active", false},
                     {"enabled", true},
                     {"model_ids", fnd::Value::array()},
                     {"is_extended_fx", false},
                     {"min_threshold", 10},
                     {"max_threshold", 0},
                     {"trigger", "Average"},
                     {"directions", {0, 4}},
                     {"frequency", 60},
                     {"days", {1, 2}},
                     {"start_time", "08:00:00"},
                     {"end_time", "18:30:00"},
                     {"alert_devices", {kTesterDevice}}};
    for (const auto& [key, value] : changes.items()) {
        // Null stands for a missing field: {"max_threshold", nullptr} yields an entry without that
        // key, not one whose value is null.
        if (value.is_null()) {
            alert.erase(key);
        } else {
            alert[key] = value;
        }
    }
    return alert;
}

// The smallest float whose quotient by the conversion factor is exactly
// `milesPerHour`, so that rounding sees a true half.
std::optional<float> metresPerSecondFor(float milesPerHour) {
    // The product is rounded to a float, so dividing it again may miss the wanted value by a step.
    // For 2.5 that could give slightly less than 2.5, which rounds to 2 and not to 3. The search
    // therefore starts eight floats below the product and climbs.
    float candidate = milesPerHour * KRAlert::kMetresPerSecondPerMilePerHour;
    for (int step = 0; step < 8; ++step) {
        candidate = std::nextafter(candidate, -INFINITY);
    }
    // Sixteen tries cover the range from eight floats below the product to seven above it. The
    // first exact match is also the smallest in that range, and without a match the caller gets an
    // empty result.
    for (int step = 0; step < 16; ++step) {
        if (candidate / KRAlert::kMetresPerSecondPerMilePerHour == milesPerHour) {
            return candidate;
        }
        candidate = std::nextafter(candidate, INFINITY);
    }
    return std::nullopt;
}

// One object serves all five kinds of request, and each callback adds one to the same counter. A
// failed list counts as well, so waiting ends on failure too, and a test has to check the content
// of the answer itself.
class AlertRequestRecorder : public KRAPIAlertGetAlertsRequestDelegate,
                             public KRAPIAlertAddAlertRequestDelegate,
                             public KRAPIAlertUpdateAlertRequestDelegate,
                             public KRAPIAlertDeleteAlertRequestDelegate,
                             public KRAPIAlertChangeAlertStatusRequestDelegate {
public:
    void alertListRequestSucceeded(KRAPIAlertGetAlertsRequest&) override { ++calls; }
    void alertListRequestFailed() override { ++calls; }
    void alertAddAlertProcessed() override { ++calls; }
    void alertUpdateAlertProcessed() override { ++calls; }
    void alertDeleteAlertProcessed() override { ++calls; }
    void alertChangeAlertStatusProcessed() override { ++calls; }

    int calls = 0;
};

class KRAPIAlertRequestTest : public velmora::test::StandinServerTest {
protected:
    void SetUp() override {
        StandinServerTest::SetUp();
        KRAPI::sharedKRAPI()->setIphoneAlertDevice(alertDeviceWithID(kTesterDevice));
    }

    // The shared KRAPI object outlives the test, so device and profile are taken out again before
    // the server stops.
    void TearDown() override {
        auto api = KRAPI::sharedKRAPI();
        api->setIphoneAlertDevice(nullptr);
        api->setActiveProfile(nullptr);
        StandinServerTest::TearDown();
    }

    // Both sides must know the same token: the session accepts it as belonging to "tester", and
    // the saved setting makes the client send it as tl_token.
    void signIn() {
        const std::string token = session().issueToken();
        ASSERT_TRUE(session().signIn(token, "tester"));
        KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token");
    }

    // Starts a request and pumps the main loop until the recorder has been called once more. The
    // count is taken before start runs, so a callback made during the start is noticed too. If no
    // answer comes, the expectation fails but the request is still returned.
    template <typename Start> auto answered(Start start) {
        const int before = recorder->calls;
        auto request = start();
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return recorder->calls > before; }));
        return request;
    }

    std::vector<std::shared_ptr<KRAlert>> alertsFromReply(const fnd::Value& alerts) {
        // Without clearing the cache, a second call in the same test could be given the earlier
        // answer instead of the reply set here.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().setReply(
            std::string(kAlertPath) + "getAlerts",
            standin::Reply{.status = 200,
                           .body = fnd::Value{{"status", {{"status_code", 0}}}, {"alerts", alerts}}.dump()});
        return answered([&] { return KRAPIAlertGetAlertsRequest::requestWithDelegate(recorder); })
            ->receivedAlerts();
    }

    AlertQuery lastSent(const std::string& method) {
        const auto requests = server().recordedRequests(kAlertPath + method);
        EXPECT_FALSE(requests.empty()) << method;
        // The expectation above does not stop the function, so the empty case needs its own
        // result; back() on an empty list would be undefined.
        return requests.empty() ? AlertQuery{} : alertMethodQuery(requests.back());
    }

    velmora::test::TempHome home;
    std::shared_ptr<AlertRequestRecorder> recorder = std::make_shared<AlertRequestRecorder>();
};

TEST_F(KRAPIAlertRequestTest, NewAlertGoesOutInTheServerFormAndComesBack) {
    signIn();
    KRAPI::sharedKRAPI()->setActiveProfile(KRProfile::initWithProfileData(KRDataRow(
        fnd::Value{{"profile_id", 501}, {"name", "Favorites"}, {"master", true}, {"alerts_enabled", true}})));
    // The spot is taken from the server's own catalogue, so the id in the request is one the
    // server knows.
    const std::uint64_t spotID = server().service<standin::SpotService>()->catalog().spots().front().id;
    auto spot = KRSpot::initWithSpotData(KRDataRow(fnd::Value{{"spot_id", spotID},
                                                              {"name", "S"},
                                                              {"type", 1},
                                                              {"spot_rank", 1},
                                                              {"provider", 1},
                                                              {"spot_status", 1}}));

    velmora::test::ReportRecorder reports;
    answered([&] { return KRAPIAlertAddAlertRequest::requestWithAlert(KRAlert::init(), spot, recorder); });
    // These are the values of a fresh alert: 06:00 to 18:00, all seven days, all sixteen
    // directions, every 60 minutes and at least 10 miles per hour. The missing upper limit goes
    // out as an empty text, not as 0.
    const AlertQuery expected{{"spot_id", std::to_string(spotID)},
                              {"profile_id", "501"},
                              {"alert_devices", "3001"},
                              {"start_time", "06:00:00"},
                              {"end_time", "18:00:00"},
                              {"days", "0,1,2,3,4,5,6"},
                              {"directions", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"},
                              {"frequency", "60"},
                              {"min_threshold", "10"},
                              {"max_threshold", ""},
                              {"trigger", "Average"}};
    EXPECT_EQ(lastSent("addAlert"), expected);
    EXPECT_EQ(reports.count(), 0u);

    auto list = answered([&] { return KRAPIAlertGetAlertsRequest::requestWithDelegate(recorder); });
    // The account starts with two alerts, and the new one is appended, so it is read from the
    // back.
    ASSERT_EQ(list->receivedAlerts().size(), 3u);
    const auto& stored = list->receivedAlerts().back();
    EXPECT_EQ(stored->spotID(), spotID);
    // The 10 miles per hour that were sent come back as 10 x 0.44704 = 4.4704 metres per second,
    // and the 60 minutes as frequency index 1.
    EXPECT_FLOAT_EQ(stored->minimumWind(), 4.4704f);
    EXPECT_TRUE(stored->unboundedMaximumWind());
    EXPECT_TRUE(stored->averageTrigger());
    EXPECT_EQ(stored->frequency(), 1u);
    EXPECT_EQ(stored->directionsText(), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
    EXPECT_EQ(KRAlert::timeText(*stored->startTime()), "06:00:00");
}

TEST_F(KRAPIAlertRequestTest, SeededAlertsOfTheAccountAreRead) {
    signIn();
    auto list = answered([&] { return KRAPIAlertGetAlertsRequest::requestWithDelegate(recorder); });
    EXPECT_EQ(list->alertDeviceID(), kTesterDevice);
    EXPECT_EQ(
        server().recordedRequests("/krengine/rest/alert/getAlerts").back().queryValue("device_type_ids"),
        "4");
    ASSERT_EQ(list->receivedAlerts().size(), 2u);
    // The second seeded alert differs from a fresh one in nearly all fields, so a value left at
    // its default would be noticed.
    const auto& gusts = list->receivedAlerts()[1];
    EXPECT_EQ(gusts->alertID(), 7002u);
    EXPECT_FLOAT_EQ(gusts->minimumWind(), 70 * 0.44704f);
    EXPECT_FLOAT_EQ(gusts->maximumWind(), 90 * 0.44704f);
    EXPECT_FALSE(gusts->unboundedMaximumWind());
    EXPECT_FALSE(gusts->averageTrigger());
    EXPECT_EQ(gusts->directionsText(), "10,11,12,13,14");
    EXPECT_EQ(gusts->daysText(), "0,6");
    EXPECT_EQ(gusts->frequency(), 2u);
    EXPECT_EQ(gusts->models(), "3,7");
    EXPECT_TRUE(gusts->modelRange());
    // Models and range are filled in, yet the forecast switch is off: it is not derived from them.
    EXPECT_FALSE(gusts->forecastEnabled());
    EXPECT_EQ(KRAlert::timeText(*gusts->endTime()), "18:00:00");
}

TEST(KRAlertThresholdTest, WholeMilesPerHourRoundHalfAwayFromZero) {
    // None of these lies near a half: 5.5 / 0.44704 is about 12.3 and 5.1 / 0.44704 about 11.4.
    // They check the conversion, and the second table checks the rounding.
    const std::pair<float, const char*> plain[] = {
        {5.5f, "12"}, {5.1f, "11"}, {4.4704f, "10"}, {11.176f, "25"}};
    for (const auto& [metresPerSecond, text] : plain) {
        EXPECT_EQ(KRAlert::thresholdText(metresPerSecond), text) << metresPerSecond;
    }
    // printf alone would give 0, 2, 12 and -2 for these.
    const std::pair<float, const char*> halves[] = {{0.5f, "1"}, {2.5f, "3"}, {12.5f, "13"}, {-2.5f, "-3"}};
    for (const auto& [milesPerHour, text] : halves) {
        const auto metresPerSecond = metresPerSecondFor(milesPerHour);
        // If no float gives the exact half, the test stops here, since a value just beside it
        // would say nothing about how halves round.
        ASSERT_TRUE(metresPerSecond) << milesPerHour;
        EXPECT_EQ(KRAlert::thresholdText(*metresPerSecond), text) << milesPerHour;
    }
}

TEST_F(KRAPIAlertRequestTest, ServerFormIsReadFieldByField) {
    velmora::test::ReportRecorder reports;
    // Each entry changes only the fields under test, and its position in the result is its id less
    // one.
    const auto alerts = alertsFromReply({
        serverAlert(1, {{"max_threshold", 25}, {"min_threshold", 12}}),
        serverAlert(2, {{"max_threshold", 0}, {"trigger", "AVERAGE"}}),
        serverAlert(3, {{"max_threshold", -4}, {"trigger", "gust"}}),
        serverAlert(4, {{"max_threshold", nullptr}, {"trigger", "Lull"}, {"frequency", 720}}),
        serverAlert(5, {{"frequency", 45}}),
        serverAlert(6, {{"directions", {3, 16, -1}}, {"days", {0, 7}}}),
        serverAlert(7, {{"min_threshold", 30}, {"max_threshold", 20}, {"model_ids", {3, 7}}}),
    });
    ASSERT_EQ(alerts.size(), 7u);

    EXPECT_FLOAT_EQ(alerts[0]->maximumWind(), 11.176f);
    EXPECT_FALSE(alerts[0]->unboundedMaximumWind());
    EXPECT_EQ(KRAlert::thresholdText(alerts[0]->maximumWind()), "25");
    EXPECT_EQ(KRAlert::thresholdText(alerts[0]->minimumWind()), "12");
    // A maximum of 0, a negative one and a missing one all mean no upper limit, and the stored
    // maximum is then 0 in each case.
    for (int index : {1, 2, 3}) {
        EXPECT_TRUE(alerts[index]->unboundedMaximumWind()) << index;
        EXPECT_EQ(alerts[index]->maximumWind(), 0) << index;
    }
    // The trigger is matched without regard to case, so "AVERAGE" counts as average, while "gust"
    // and "Lull" do not.
    EXPECT_TRUE(alerts[0]->averageTrigger());
    EXPECT_TRUE(alerts[1]->averageTrigger());
    EXPECT_FALSE(alerts[2]->averageTrigger());
    EXPECT_FALSE(alerts[3]->averageTrigger());
    // The index stands for a number of minutes: 60 is index 1 and 720 is index 4. The 45 of the
    // next alert fits none and falls back to index 5.
    EXPECT_EQ(alerts[3]->frequency(), 4u);
    EXPECT_EQ(alerts[4]->frequency(), 5u) << "an unknown frequency is the daily one";
    // Directions run from 0 to 15 and days from 0 to 6. The 16, the -1 and the 7 are dropped one
    // by one, and the valid index beside them is kept.
    EXPECT_EQ(alerts[5]->directionsText(), "3");
    EXPECT_EQ(alerts[5]->daysText(), "0");
    // This is the alert whose minimum of 30 exceeds its maximum of 20. The contradiction is
    // reported, but the alert stays in the list and its other fields are read.
    EXPECT_EQ(alerts[6]->models(), "3,7");
    EXPECT_FALSE(alerts[0]->models()) << "an empty model list is none";
    EXPECT_EQ(alerts[0]->daysText(), "1,2");
    EXPECT_EQ(KRAlert::timeText(*alerts[0]->endTime()), "18:30:00");

    // The frequency, the three indexes out of range and the inverted range.
    EXPECT_EQ(reports.count(), 5u);
}

TEST_F(KRAPIAlertRequestTest, ListKeepsOnlyAlertsOfThisPhone) {
    // Only entries 1 and 5 name device 3001 as a number inside a list. The text "3001" in entry 6
    // and the bare number in entry 7 do not count. Entry 9 does belong to this phone, but its
    // directions are a text, so no alert can be made from it.
    const fnd::Value alerts{serverAlert(1),
                            serverAlert(2, {{"alert_devices", {3002}}}),
                            serverAlert(3, {{"alert_devices", fnd::Value::array()}}),
                            serverAlert(4, {{"alert_devices", nullptr}}),
                            serverAlert(5, {{"alert_devices", {3002, 3001}}}),
                            serverAlert(6, {{"alert_devices", {"3001"}}}),
                            serverAlert(7, {{"alert_devices", 3001}}),
                            serverAlert(8, {{"alert_devices", {0}}}),
                            serverAlert(9, {{"directions", "north"}})};
    auto ids = [](const std::vector<std::shared_ptr<KRAlert>>& list) {
        std::vector<std::uint64_t> found;
        for (const auto& alert : list) {
            found.push_back(alert->alertID());
        }
        return found;
    };
    velmora::test::ReportRecorder reports;
    EXPECT_EQ(ids(alertsFromReply(alerts)), (std::vector<std::uint64_t>{1, 5}));
    // One bad entry costs only itself: it is reported once, and the rest of the list is still
    // read.
    EXPECT_EQ(reports.countContaining("Exception on alert creation. Caught"), 1u);

    // Without a device the phone's id counts as 0, so the same reply now yields just entry 8,
    // which names device 0.
    KRAPI::sharedKRAPI()->setIphoneAlertDevice(nullptr);
    EXPECT_EQ(ids(alertsFromReply(alerts)), (std::vector<std::uint64_t>{8}));
}

TEST_F(KRAPIAlertRequestTest, ForecastKeysGoOnlyWithForecasts) {
    struct Case {
        const char* name;
        bool forecast;
        std::optional<std::string> models;
        bool longRange;
        std::optional<std::string> modelIDs, extended;
    };
    // With forecasts off neither key is sent, even though models and range are set. With forecasts
    // on, absent models become "-1" while an empty text stays empty, so the two must not be
    // treated alike.
    const std::vector<Case> cases = {
        {"no forecasts", false, "3,7", true, std::nullopt, std::nullopt},
        {"models none", true, std::nullopt, false, "-1", "false"},
        {"models empty", true, std::string(), true, "", "true"},
        {"two models", true, "3,7", false, "3,7", "false"},
    };
    std::uint64_t alertID = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new id, from 101 to 104, so the alert_id check proves that the query
        // read is from this case and not the one before.
        auto alert = KRAlert::initWithAlertData(KRDataRow(serverAlert(++alertID)));
        alert->setForecastEnabled(c.forecast);
        alert->setModels(c.models);
        alert->setModelRange(c.longRange);
        answered([&] { return KRAPIAlertUpdateAlertRequest::requestWithAlert(alert, recorder); });
        auto sent = lastSent("updateAlert");
        EXPECT_EQ(sent["alert_id"], std::to_string(alertID));
        auto valueOf = [&](const char* key) {
            // The count comes first because operator[] would insert the missing key, and absent
            // could no longer be told from empty.
            return sent.count(key) ? std::optional(sent[key]) : std::nullopt;
        };
        EXPECT_EQ(valueOf("model_ids"), c.modelIDs);
        EXPECT_EQ(valueOf("is_extended_fx"), c.extended);
    }
}

TEST_F(KRAPIAlertRequestTest, SendingWithoutDeviceOrWithABadFrequencyIsReported) {
    KRAPI::sharedKRAPI()->setIphoneAlertDevice(nullptr);
    auto alert = KRAlert::init();
    // 9 is no valid frequency index. The request is still sent, with the 1440 minutes of a whole
    // day in its place, and with device 0 because none is set.
    alert->setFrequency(9);
    velmora::test::ReportRecorder reports;
    answered([&] { return KRAPIAlertUpdateAlertRequest::requestWithAlert(alert, recorder); });
    auto sent = lastSent("updateAlert");
    EXPECT_EQ(sent["alert_devices"], "0");
    EXPECT_EQ(sent["frequency"], "1440");
    EXPECT_EQ(sent["alert_id"], "0");
    // Other reports may be recorded during the request, so only titles containing " Assert" are
    // counted: one for the missing device and one for the frequency.
    std::size_t assertions = 0;
    for (const auto& report : reports.reports()) {
        assertions += report.title.find(" Assert") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(assertions, 2u);
}

TEST_F(KRAPIAlertRequestTest, DeleteAndStatusChangeSendTheAlertAsItWas) {
    auto alert = KRAlert::initWithAlertData(KRDataRow(serverAlert(4242)));
    answered([&] { return KRAPIAlertDeleteAlertRequest::requestWithAlert(alert, recorder); });
    EXPECT_EQ(lastSent("deleteAlert"), (AlertQuery{{"alert_id", "4242"}}));

    alert->setEnabled(false);
    // This request is started without answered(), because the alert has to change between the
    // start and the first turn of the loop. The server still receives "false", so the request
    // takes its values when it is made.
    auto change = KRAPIAlertChangeAlertStatusRequest::requestWithAlert(alert, recorder);
    alert->setEnabled(true);
    // Taking the count after the start works only because the answer is delivered while the loop
    // runs, which begins on the next line.
    const int before = recorder->calls;
    EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return recorder->calls > before; }));
    EXPECT_EQ(lastSent("changeAlertStatus"), (AlertQuery{{"alert_id", "4242"}, {"enabled", "false"}}));
}

TEST(KRAlertTest, FlagsOutsideTheirRangesAreReported) {
    auto alert = KRAlert::init();
    velmora::test::ReportRecorder reports;
    alert->setDirection(16, false);
    alert->setDay(7, false);
    EXPECT_FALSE(alert->direction(16));
    EXPECT_FALSE(alert->day(7));
    // Two setters and two getters were called with an index just past the end (16 and 7), and each
    // call reports once. The getters answer false.
    EXPECT_EQ(reports.count(), 4u);
    // The highest direction and the lowest day are valid, so they change only their own flag and
    // the report count stays at 4. A fresh alert has all flags on, which is why direction 14 is
    // still set.
    alert->setDirection(15, false);
    alert->setDay(0, false);
    EXPECT_FALSE(alert->direction(15));
    EXPECT_TRUE(alert->direction(14));
    EXPECT_EQ(alert->daysText(), "1,2,3,4,5,6");
    EXPECT_EQ(reports.count(), 4u);
}

TEST(KRAlertTest, UpdateCopiesAllButTheForecastSwitch) {
    // The values differ from those of a fresh alert, so each check below fails if its field is not
    // copied.
    auto source = KRAlert::initWithAlertData(KRDataRow(serverAlert(
        9, {{"model_ids", {4}}, {"is_extended_fx", true}, {"max_threshold", 40}, {"active", true}})));
    // Switched on in the source only, so the target's false at the end shows that this one field
    // keeps its own value.
    source->setForecastEnabled(true);
    auto target = KRAlert::init();
    target->updateAlertWith(*source);
    EXPECT_EQ(target->alertID(), 9u);
    EXPECT_EQ(target->spotID(), 77u);
    EXPECT_EQ(target->maximumWind(), source->maximumWind());
    EXPECT_FALSE(target->unboundedMaximumWind());
    EXPECT_EQ(target->directionsText(), "0,4");
    EXPECT_EQ(target->daysText(), "1,2");
    EXPECT_EQ(target->startTime(), source->startTime());
    EXPECT_EQ(target->models(), "4");
    EXPECT_TRUE(target->modelRange());
    EXPECT_TRUE(target->active());
    EXPECT_FALSE(target->forecastEnabled());

    // Updating an alert with itself must not lose its data, as could happen if fields were cleared
    // before being copied.
    target->updateAlertWith(*target);
    EXPECT_EQ(target->alertID(), 9u);
}

TEST(KRAlertTest, NewAlertWindowReadsInTheDevicesShortStyle) {
    auto alert = KRAlert::init();
    ASSERT_TRUE(alert->startTime() && alert->endTime());
    // The text follows the device's settings, so the checks look for fragments: "6:00" is found in
    // both "6:00 AM" and "06:00", while ":00:00" would appear only if seconds were printed.
    const std::string start = KRAlert::copyTimeAsString(*alert->startTime());
    const std::string end = KRAlert::copyTimeAsString(*alert->endTime());
    EXPECT_NE(start.find("6:00"), std::string::npos) << start;
    EXPECT_EQ(start.find(":00:00"), std::string::npos) << "no seconds: " << start;
    EXPECT_EQ(start.find("1970"), std::string::npos) << "no date: " << start;
    // On a 12-hour clock 06:00 and 18:00 share the same digits, so this fails if the half of the
    // day is left out.
    EXPECT_NE(start, end);
}

} // namespace
