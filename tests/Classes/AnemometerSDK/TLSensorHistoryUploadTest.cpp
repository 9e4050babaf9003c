#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/SensorObservations.h"
#include "Classes/AnemometerSDK/TLSensorHistory.h"
#include "Classes/AnemometerSDK/UnsentReportSender.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/kit/Analytics.h"
#include "platform/net/HttpClient.h"
#include "support/LogCapture.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "tools/standin-server/AnalyticsService.h"
#include "tools/standin-server/OnsiteReportService.h"
#include "tools/standin-server/Server.h"

namespace {

// Faults, replaced routes and recorded requests are all looked up by these paths, so they must
// match what the client really calls; otherwise a count of 0 requests would prove nothing.
constexpr const char* kReportPath = "/krengine/rest/collection/onsiteReport";
constexpr const char* kSamplePath = "/krengine/rest/collection/mobileWeatherStation";
constexpr const char* kDeletePath = "/krengine/rest/report/deleteMobileObsReport";
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

class TLSensorHistoryUploadTest : public velmora::test::StandinServerTest {
protected:
    // First in, last out: the store and the uploads end before the home goes.
    velmora::test::TempHome home_;

    // The base class goes first because server() is used right after it. The tracker is shared by
    // all tests in the process, so it is emptied here too, in case an earlier test left events in
    // it.
    void SetUp() override {
        StandinServerTest::SetUp();
        store_ = TLSensorHistory::init();
        reports_ = server().service<standin::OnsiteReportService>();
        ASSERT_TRUE(reports_);
        kit::Analytics::shared().resetForTests();
    }

    // Each upload posts an analytics event that dispatches at once: both
    // end here, not in a later test.
    void TearDown() override {
        // The order matters: pending work runs first and may start a dispatch, the dispatch is
        // waited for, the tracker is emptied, and only then does the base class end, so the server
        // can still answer until the last event is out.
        auto& loop = fnd::MainLoop::main();
        loop.runPending();
        loop.pumpUntil([] { return !kit::Analytics::shared().isDispatching(); });
        kit::Analytics::shared().resetForTests();
        StandinServerTest::TearDown();
    }

    // Writes to the same settings the uploads read their token, units and activity from.
    void setSetting(const char* key, const fnd::Value& value) {
        KRAPI::userDefaults()->setObject(key, value);
    }

    // Direction, position and note are fixed, and the mobile id is empty. A failed save is
    // recorded and gives -1, because ASSERT_TRUE cannot be used in a function that returns a
    // value.
    std::int64_t saveReport(float average = 5, float gust = 8, float airTemperature = 68,
                            const std::string& sky = "Sunny") {
        const auto id = store_->saveOnsiteReport(270, average, gust, 37.77f, -122.42f, "Steady breeze",
                                                 airTemperature, sky, "");
        EXPECT_TRUE(id);
        return id.value_or(-1);
    }

    // The report as the stand-in received it last.
    nlohmann::json lastReportBody() {
        // The body nests its fields under onsite_report, and this returns the inner object. Tests
        // that upload more than once get the newest request.
        const auto requests = server().recordedRequests(kReportPath);
        if (requests.empty()) {
            ADD_FAILURE() << "no report reached the server";
            return nullptr;
        }
        return nlohmann::json::parse(requests.back().body, nullptr, false)
            .value("onsite_report", nlohmann::json());
    }

    // A failed upload must write nothing from the answer, not even a narrative that came with it.
    // The 0 and the empty values are how columns that were never filled read back.
    void expectUnsent(std::int64_t id) {
        const auto row = store_->getReportById(id);
        EXPECT_EQ(row->report_is_transmitted(), 0);
        EXPECT_EQ(row->report_id(), 0);
        EXPECT_EQ(row->url(), std::nullopt);
        EXPECT_EQ(row->narrative(), std::nullopt);
    }

    // Makes a set of two entries. The second has neither windSpeed3s nor a position, so uploads
    // meet an uneven set. The first speed is the caller's, which allows two sets to differ.
    std::shared_ptr<SensorObservations> sampleSet(double firstSpeed) {
        auto set = SensorObservations::init();
        set->setTimestamp("2015-06-01 17:03:21+0000");
        set->setTimezone("Europe/Zurich");
        set->setObservations(fnd::Value::array(
            {{{"windSpeed3s", firstSpeed},
              {"anemometer",
               {{"windSpeed", firstSpeed}, {"windDirectionDegreesTrue", 200}, {"timestamp", "17:03:20"}}},
              {"deviceLocation", {{"latitude", 47.1}, {"longitude", 8.5}}}},
             {{"anemometer",
               {{"windSpeed", 4.0}, {"windDirectionDegreesTrue", 210}, {"timestamp", "17:03:21"}}}}}));
        return set;
    }

    std::shared_ptr<TLSensorHistory> store_;
    std::shared_ptr<standin::OnsiteReportService> reports_;
};

TEST_F(TLSensorHistoryUploadTest, AStoredReportIsSentItsRowTakesTheAnswerAndTheMapShowsIt) {
    setSetting("tl_token", kToken);
    setSetting("primaryActivity", "Kite");
    // With this setting at 1 the request asks for kts, and the narrative that the server writes
    // comes back in that unit.
    setSetting("sensor_speed_settings_key", 1);
    const std::int64_t id = saveReport();

    // The call returns after the answer has been written to the row, so the checks below need no
    // main loop.
    ASSERT_TRUE(store_->transmitReport(id));

    const auto requests = server().recordedRequests(kReportPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.queryValue("response_units_wind"), "kts") << "the wind-meter speed unit";
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_FALSE(request.header("accept-language").empty());

    const nlohmann::json body = lastReportBody();
    EXPECT_EQ(body.value("tl_token", ""), kToken);
    EXPECT_EQ(body.value("primaryActivity", ""), "Kite");
    EXPECT_EQ(body.value("note", ""), "Steady breeze");
    // The fallback x differs from the expected empty text, so the check fails if the key is
    // missing. The fallback for model works the same way.
    EXPECT_EQ(body.value("mobile_obs_id", "x"), "");
    EXPECT_EQ(body.value("applicationIdentifier", ""), fnd::Bundle::identifier() + ".ios");
    EXPECT_EQ(body.value("uniqueIdentifier", ""), fnd::Device::vendorIdentifier());
    EXPECT_EQ(body.value("model", "?"), TLSensorHistory::platform());
    EXPECT_EQ(body.value("timestamp", ""), TLSensorHistory::getUTCFormateDate(fnd::Clock::now()));
    // Stored as a float, 37.77 is not exactly 37.77 when widened to double. The exact match shows
    // that the body carries the short decimal form and not the widened digits.
    EXPECT_EQ(body.value("latitude", 0.0), 37.77);
    EXPECT_EQ(body.value("longitude", 0.0), -122.42);
    // Metres per second go out as miles per hour, single precision; the lull
    // carries the average.
    EXPECT_EQ(body.value("windAvg", 0.0), 11.1845);
    EXPECT_EQ(body.value("windLull", 0.0), 11.1845);
    // The factor is 2.2369: an average of 5 gives 11.1845 and a gust of 8 gives 17.8952.
    EXPECT_EQ(body.value("windGust", 0.0), 17.8952);
    EXPECT_EQ(body.value("windDir", 0.0), 270.0);
    EXPECT_EQ(body.value("airTemp", 0.0), 68.0);
    EXPECT_EQ(body.value("sky", ""), "Sunny");

    ASSERT_EQ(reports_->reports().size(), 1u);
    const auto kept = reports_->reports().front();
    const auto row = store_->getReportById(id);
    EXPECT_EQ(row->report_is_transmitted(), 1);
    EXPECT_EQ(row->report_id(), kept.id);
    // The client takes the report's address from the status message of the answer, so that text is
    // data here and not just something to display.
    EXPECT_EQ(row->url(), kept.shortUrl) << "the answer's status message";
    EXPECT_EQ(row->narrative(), kept.narrative);
    EXPECT_NE(kept.narrative.find("kts"), std::string::npos) << kept.narrative;

    // The map's onsite layer asks for the reports of its box.
    const auto map = net::HttpClient::get(
        server().baseAddress() + "krengine/rest/report/getOnsiteReportSet?units_wind=mph&units_temp=f&"
                                 "units_distance=mi&time_start_offset_minutes=4320&report_type=human&"
                                 "lat_min=37.000000&lat_max=38.000000&lon_min=-123.000000&lon_max=-122."
                                 "000000&zoom=10.000000&tl_token=x&activity=Kite");
    ASSERT_TRUE(map.receivedReply());
    const auto pins =
        nlohmann::json::parse(map.body, nullptr, false).value("onsite_reports", nlohmann::json());
    ASSERT_EQ(pins.size(), 1u) << map.body;
    EXPECT_EQ(pins[0].value("onsite_report_id", 0), kept.id);
    EXPECT_EQ(pins[0].value("notes", ""), "Steady breeze");
    EXPECT_EQ(pins[0].value("short_url", ""), *row->url());
    // The request asks for mph, so the average is the same 11.1845 that was sent. The tolerance
    // allows for rounding on the server.
    EXPECT_NEAR(pins[0].value("avg", 0.0), 11.1845, 0.001);
    EXPECT_EQ(pins[0].value("wind_dir", 0), 270);
}

// Fields without a value are left out of the body instead of being sent as 0 or an empty text.
// Each case lists both the keys that must be there and those that must not, so an empty body would
// not pass.
TEST_F(TLSensorHistoryUploadTest, BodyKeysGoOnlyWithTheirValues) {
    struct Case {
        const char* name;
        float average;
        float gust;
        float airTemperature;
        std::string sky;
        bool storeToken;
        bool storeActivity;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // A gust of 0 holds back all four wind keys, even though the average is 5. In the next case a
    // temperature of 0 and an empty sky count as not given.
    const std::vector<Case> cases{
        {"average without gust",
         5,
         0,
         68,
         "Sunny",
         true,
         true,
         {"airTemp", "sky"},
         {"windAvg", "windGust", "windLull", "windDir"}},
        {"no temperature, no sky", 5, 8, 0, "", true, true, {"windAvg", "windDir"}, {"airTemp", "sky"}},
        {"no token stored",
         5,
         8,
         68,
         "Sunny",
         false,
         true,
         {"latitude", "primaryActivity", "note", "windAvg"},
         {"tl_token"}},
        {"no primary activity",
         5,
         8,
         68,
         "Sunny",
         true,
         false,
         {"tl_token", "note", "mobile_obs_id"},
         {"primaryActivity"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one settings store, so both keys are removed first; otherwise the token
        // of the first case would still be there for the case that wants none.
        KRAPI::userDefaults()->removeObjectForKey("tl_token");
        KRAPI::userDefaults()->removeObjectForKey("primaryActivity");
        if (c.storeToken) {
            setSetting("tl_token", kToken);
        }
        if (c.storeActivity) {
            setSetting("primaryActivity", "Windsurf");
        }
        const std::int64_t id = saveReport(c.average, c.gust, c.airTemperature, c.sky);
        EXPECT_TRUE(store_->transmitReport(id));
        const nlohmann::json body = lastReportBody();
        for (const auto& key : c.present) {
            EXPECT_TRUE(body.contains(key)) << key;
        }
        for (const auto& key : c.absent) {
            EXPECT_FALSE(body.contains(key)) << key;
        }
    }
}

TEST_F(TLSensorHistoryUploadTest, AReportStaysUnsentUnderEachFaultAndALaterUploadSendsIt) {
    // The facade sets the client's default time-out when it is first made,
    // so make it before shortening the time-out for this test.
    KRAPI::sharedKRAPI();
    const double previousTimeout = net::HttpClient::defaultTimeoutSeconds();
    // A guard restores the value even when a failed ASSERT leaves the test early, so later tests
    // do not inherit the short time-out.
    fnd::ScopeGuard restoreTimeout([&] { net::HttpClient::setDefaultTimeoutSeconds(previousTimeout); });

    // Each case sets one of the two: a fault put in front of the route, or an answer text that
    // replaces the route's own.
    struct Case {
        const char* name;
        std::optional<standin::Fault> fault;
        // An answer of the route itself, once, instead of a fault.
        std::optional<std::string> answer;
    };
    // With times set to 1, each fault hits the first upload and lets the second through. The last
    // answer, 500, is a marker for the handler below and not a body to send.
    const std::vector<Case> cases{
        {"error status", standin::Fault{.httpStatus = 500, .times = 1}, std::nullopt},
        {"malformed body", standin::Fault{.malformedBody = true, .times = 1}, std::nullopt},
        {"dropped connection", standin::Fault{.dropConnection = true, .times = 1}, std::nullopt},
        {"time-out", standin::Fault{.delaySeconds = 3, .times = 1}, std::nullopt},
        {"no id", std::nullopt, R"({"status_code": 0, "status_message": "thanks", "narrative": "n"})"},
        {"an id that is no number", std::nullopt, R"({"onsite_report_id": "soon", "status_message": "x"})"},
        {"error status with an id", std::nullopt, "500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t id = saveReport();
        if (c.fault) {
            server().injectFault(kReportPath, *c.fault);
        }
        if (c.answer) {
            // The handler is kept by the server after this block ends, so it shares ownership of
            // the flag and holds its own copy of the text. References to the locals here would
            // dangle by the second upload.
            auto answered = std::make_shared<std::atomic<bool>>(false);
            const std::string text = *c.answer;
            server().setRoute(kReportPath, [this, answered, text](const standin::Request& request) {
                // exchange gives the old value: false for the first request, which gets the bad
                // answer, and true from then on, so the later upload reaches the real service.
                if (answered->exchange(true)) {
                    return reports_->onsiteReport(request);
                }
                if (text == "500") {
                    // The body holds a usable id on purpose: the status has to win, and 99 must
                    // not end up in the row.
                    return standin::Reply{.status = 500, .body = R"({"onsite_report_id": 99})"};
                }
                return standin::Reply{.body = text};
            });
        }
        const std::size_t before = reports_->reports().size();

        // Only the faulty upload runs under a short time-out: on a busy
        // machine a healthy one may take longer than that.
        net::HttpClient::setDefaultTimeoutSeconds(0.5);
        EXPECT_FALSE(store_->transmitReport(id));
        net::HttpClient::setDefaultTimeoutSeconds(previousTimeout);
        // Checked before the second upload, since a success would fill the row and hide what the
        // failed one wrote.
        expectUnsent(id);

        EXPECT_TRUE(store_->transmitReport(id)) << "a later upload";
        // A request that timed out on our side may still be stored by the
        // server when its delay ends, so count at least the later upload.
        const auto stored = reports_->reports();
        EXPECT_GE(stored.size(), before + 1);
        const auto row = store_->getReportById(id);
        EXPECT_EQ(row->report_is_transmitted(), 1);
        // Looks through all stored reports because a timed-out request may have been stored as
        // well, in which case the row's report need not be the last.
        EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                                [&](const auto& report) { return report.id == row->report_id(); }));
        server().clearFaults();
        // Puts the service's own handlers back over the replaced route, so the next case starts
        // without this one's answer.
        reports_->registerRoutes(server());
    }
}

// The server stored the report, but its answer came after the client had
// given up: the upload again must not make a second report.
TEST_F(TLSensorHistoryUploadTest, AReportWhoseAnswerWasLostIsKeptOnceWhenSentAgain) {
    KRAPI::sharedKRAPI();
    const double previousTimeout = net::HttpClient::defaultTimeoutSeconds();
    fnd::ScopeGuard restoreTimeout([&] { net::HttpClient::setDefaultTimeoutSeconds(previousTimeout); });
    const std::int64_t id = saveReport();
    const std::size_t before = reports_->reports().size();
    // The server waits 1 second and the client gives up after 0.3, so the report is stored
    // although the client counts the upload as failed.
    server().injectFault(kReportPath, standin::Fault{.delaySeconds = 1, .times = 1});

    net::HttpClient::setDefaultTimeoutSeconds(0.3);
    EXPECT_FALSE(store_->transmitReport(id));
    net::HttpClient::setDefaultTimeoutSeconds(previousTimeout);
    // The second upload must not start until the first has been stored. Sent earlier, it could
    // arrive first, and the test would no longer show a repeat.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return reports_->reports().size() > before; }))
        << "the late upload reaches the server";

    EXPECT_TRUE(store_->transmitReport(id));
    const auto stored = reports_->reports();
    ASSERT_EQ(stored.size(), before + 1);
    // The row must point to the one report on the server, so that a later delete by that id finds
    // it.
    EXPECT_EQ(store_->getReportById(id)->report_id(), stored.back().id);
}

TEST_F(TLSensorHistoryUploadTest, ReportsLeftUnsentAreSentAtTheNextStartAndWhenTheServerIsBack) {
    const std::int64_t first = saveReport();
    const std::int64_t second = saveReport(3, 4);
    const std::size_t before = reports_->reports().size();
    // No times are given, so this fault stays until clearFaults and both rows meet it.
    server().injectFault(kReportPath, standin::Fault{.httpStatus = 503});

    const auto sender = UnsentReportSender::make();
    sender->start();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !sender->isSending(); }));
    expectUnsent(first);
    expectUnsent(second);
    // Two requests for two rows: a pass tries each row once and leaves further tries to the timer.
    EXPECT_EQ(server().requestCount(kReportPath), 2u);

    server().clearFaults();
    // Moves the clock by one full retry interval instead of waiting for it. No second start is
    // needed, since the sender sets its own retry after a failed pass.
    fnd::MainLoop::main().advance(UnsentReportSender::kRetrySeconds);
    // Waiting for the sender to be idle is not enough, because it may not have begun yet; the
    // second row must have gone as well.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [&] { return !sender->isSending() && store_->getReportById(second)->report_is_transmitted() == 1; }));
    EXPECT_EQ(store_->getReportById(first)->report_is_transmitted(), 1);
    EXPECT_EQ(reports_->reports().size(), before + 2);

    // Nothing left: a later start sends nothing.
    server().clearRecordedRequests();
    sender->start();
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return !sender->isSending(); }));
    // Passing another interval shows that a pass with nothing to send makes no request later
    // either.
    fnd::MainLoop::main().advance(UnsentReportSender::kRetrySeconds);
    fnd::MainLoop::main().runPending();
    EXPECT_EQ(server().requestCount(kReportPath), 0u);
}

TEST_F(TLSensorHistoryUploadTest, NoRowSendsNothing) {
    // A missing row is a failure, not a success with nothing to do, and it must be noticed before
    // any request is made.
    EXPECT_FALSE(store_->transmitReport(4242));
    EXPECT_EQ(server().requestCount(kReportPath), 0u);
}

TEST_F(TLSensorHistoryUploadTest, TheSessionTokenNeverReachesTheConsole) {
    setSetting("tl_token", kToken);
    const auto previousLevel = fnd::Log::minimumLevel();
    fnd::ScopeGuard restoreLevel([&] { fnd::Log::setMinimumLevel(previousLevel); });
    // The body is looked for among all messages down to Debug. At a higher minimum level the line
    // could be missing, and the search for the token would then pass without having tested
    // anything.
    fnd::Log::setMinimumLevel(fnd::LogLevel::Debug);
    velmora::test::LogCapture console;

    // The capture has to exist before the upload, since it is the upload that writes the lines.
    ASSERT_TRUE(store_->transmitReport(saveReport()));

    bool sawBody = false;
    for (const auto& line : console.lines()) {
        EXPECT_EQ(line.find(kToken), std::string::npos) << line;
        sawBody = sawBody || line.find("report_JSON") != std::string::npos;
    }
    // Without this, a log with no body line would pass the token check. The line must be there,
    // and the token must not be in it.
    EXPECT_TRUE(sawBody) << "the body is written, redacted";
    EXPECT_EQ(lastReportBody().value("tl_token", ""), kToken) << "the server still gets it";
}

TEST_F(TLSensorHistoryUploadTest, APostUploadsItsRowTwoSecondsLaterOnItsOwnQueueAndCountsIt) {
    auto& analytics = kit::Analytics::shared();
    const auto collector = server().service<standin::AnalyticsService>();
    ASSERT_TRUE(collector);
    // Reads the collector afresh on each call and keeps the events for posted reports, leaving out
    // whatever else the tracker sends.
    const auto postedEvents = [&] {
        std::vector<fnd::Value> events;
        for (const auto& hit : collector->hits()) {
            if (fnd::textForKey(hit, "action") == "report_posted") {
                events.push_back(hit);
            }
        }
        return events;
    };

    const std::int64_t id = saveReport();
    // Empty until the callback runs, so the test can tell an upload that has not finished from one
    // that failed.
    std::optional<bool> outcome;
    TLSensorHistory::transmitReportAfterDelay(id, [&](bool transmitted) { outcome = transmitted; });

    // 1.9 seconds is just short of the delay, and 0.2 more makes 2.1, just past it. Together the
    // two steps pin the delay from both sides.
    fnd::MainLoop::main().advance(1.9);
    EXPECT_EQ(server().requestCount(kReportPath), 0u) << "not before two seconds";
    fnd::MainLoop::main().advance(0.2);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(store_->getReportById(id)->report_is_transmitted(), 1);

    // Sent at once, without waiting for the tracker's interval.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return postedEvents().size() == 1; }));
    const auto event = postedEvents().front();
    EXPECT_EQ(fnd::textForKey(event, "category"), "onsite_report");
    EXPECT_EQ(fnd::textForKey(event, "label"), "");
    // The fallback of 0 differs from -1, so an event without a value would fail here.
    EXPECT_EQ(fnd::integerForKey(event, "value", 0), -1);
    EXPECT_EQ(fnd::textForKey(event, "tracking_id"), fnd::AppConfig::analyticsId());

    // A report counts once, when the server takes it: not for the failed
    // attempts before, nor for a row already sent, nor for a missing row.
    EXPECT_TRUE(store_->transmitReport(id)) << "already sent";
    EXPECT_EQ(server().requestCount(kReportPath), 1u) << "and not sent again";
    const std::int64_t second = saveReport(3, 4);
    // Two faults cover the two failing attempts, and the fourth call then gets through. Of these
    // four calls one is new on the server, which brings the events to 2.
    server().injectFault(kReportPath, standin::Fault{.httpStatus = 503, .times = 2});
    EXPECT_FALSE(store_->transmitReport(second));
    EXPECT_FALSE(store_->transmitReport(second));
    EXPECT_FALSE(store_->transmitReport(4242));
    EXPECT_TRUE(store_->transmitReport(second));
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return postedEvents().size() == 2; }));
    // Reaching 2 does not show that there is no third. The loop is drained and the dispatch waited
    // for, so a surplus event would have arrived before the last count.
    fnd::MainLoop::main().runPending();
    fnd::MainLoop::main().pumpUntil([&] { return !analytics.isDispatching(); });
    EXPECT_EQ(postedEvents().size(), 2u);
}

// The application became active just after a post: the sender of unsent
// reports and the post's own upload reach the same row together.
TEST_F(TLSensorHistoryUploadTest, ARowReachedByTwoUploadsAtOnceGoesUpOnce) {
    const std::int64_t id = saveReport();
    // The first upload's answer is held, so the second one starts while it
    // waits.
    server().injectFault(kReportPath, standin::Fault{.held = true, .times = 1});
    const auto sender = UnsentReportSender::make();
    sender->start();
    // A held reply means the sender's request is at the server and its upload is still open, which
    // is the moment the second upload has to start.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return server().heldReplyCount() == 1; }));
    std::optional<bool> outcome;
    TLSensorHistory::transmitReportAfterDelay(id, [&](bool transmitted) { outcome = transmitted; });
    // The delay passes and the post's own upload begins, but it must neither answer yet nor send a
    // request of its own.
    fnd::MainLoop::main().advance(TLSensorHistory::kReportUploadDelaySeconds);
    EXPECT_FALSE(outcome.has_value()) << "the post waits for the upload under way";
    // Has to come before the wait below: while the answer is held, neither upload can finish.
    server().releaseHeldReplies();

    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return outcome.has_value() && !sender->isSending(); }));
    EXPECT_TRUE(*outcome) << "the post hears that its report is on the server";
    EXPECT_EQ(server().requestCount(kReportPath), 1u);
    EXPECT_EQ(store_->getReportById(id)->report_is_transmitted(), 1);
}

TEST_F(TLSensorHistoryUploadTest, EachSampleSetIsUploadedOnce) {
    // Sample sets take their activity from this setting, while reports use primaryActivity.
    setSetting("sensor_primary_activity_value_key", "Kite");
    setSetting("tl_cal_version", 3);
    const auto first = store_->saveSample(sampleSet(2.0), "obs-1");
    const auto second = store_->saveSample(sampleSet(6.0), "obs-2");
    const auto report = saveReport();
    ASSERT_TRUE(first && second);

    // The call gives 0 at once and the uploads go on afterwards, so 0 does not mean that anything
    // has arrived. The rows are the place to see it, which is why the loop below watches them.
    EXPECT_EQ(store_->transmitObs(), 0);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] {
        return store_->getReportById(*first)->obs_is_transmitted() == 1 &&
               store_->getReportById(*second)->obs_is_transmitted() == 1;
    }));
    EXPECT_EQ(store_->transmitObs(), 0) << "nothing is left to send";
    // Two requests after two calls: the second call sent nothing, because both rows were already
    // marked.
    EXPECT_EQ(server().requestCount(kSamplePath), 2u);
    EXPECT_EQ(store_->getReportById(report)->report_is_transmitted(), 0) << "reports are not samples";

    const auto sets = reports_->sampleSets();
    ASSERT_EQ(sets.size(), 2u);
    for (const auto& set : sets) {
        SCOPED_TRACE(set.mobileObsId);
        EXPECT_EQ(set.samples, 2u);
        const auto body = nlohmann::json::parse(set.body);
        EXPECT_FALSE(body.contains("timestamp")) << "the set's own time is cleared";
        const auto& summary = body.at("summary");
        EXPECT_EQ(summary.value("mobile_obs_id", ""), set.mobileObsId);
        EXPECT_EQ(summary.value("primaryActivity", ""), "Kite");
        EXPECT_EQ(summary.value("calibrationVersion", 0), 3);
        // The sample period equals the number of entries, 2 for a set from sampleSet.
        EXPECT_EQ(summary.value("samplePeriod", 0), 2);
        // sampleSet puts windSpeed3s in its first entry, so this is the entry where its removal
        // can be seen.
        EXPECT_FALSE(body.at("observations")[0].contains("windSpeed3s"));
    }
}

// A set counts as taken only when the reply has a good status and a message that is not empty. The
// message is handed back whatever happens to the row, so the third case returns failed and still
// leaves the row unsent.
TEST_F(TLSensorHistoryUploadTest, ASampleSetTheServerDidNotTakeStaysUnsent) {
    struct Case {
        const char* name;
        standin::Reply answer;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases{
        {"empty message", standin::Reply{.body = R"({"status_message": ""})"}, ""},
        {"no message", standin::Reply{.body = R"({"status_code": 0})"}, std::nullopt},
        {"error status", standin::Reply{.status = 500, .body = R"({"status_message": "failed"})"}, "failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto id = store_->saveSample(sampleSet(3.0), "obs-x");
        ASSERT_TRUE(id);
        server().setReply(kSamplePath, c.answer);
        // Without a status_message in the body the result is empty, which differs from a message
        // that is an empty text. The row id is narrowed to 32 bits because that is what this call
        // takes.
        EXPECT_EQ(store_->transmitData(sampleSet(3.0), static_cast<std::int32_t>(*id), "obs-x"), c.message);
        EXPECT_EQ(store_->getReportById(*id)->obs_is_transmitted(), 0);

        // Replaces the fixed reply with the service's own handler, so the same row can go through
        // on the second try.
        reports_->registerRoutes(server());
        EXPECT_EQ(store_->transmitData(sampleSet(3.0), static_cast<std::int32_t>(*id), "obs-x"),
                  "Received 2 samples");
        EXPECT_EQ(store_->getReportById(*id)->obs_is_transmitted(), 1);
    }

    server().injectFault(kSamplePath, standin::Fault{.dropConnection = true, .times = 1});
    // A dropped connection gives an empty text, the same as an empty message, so the result alone
    // does not tell the two apart.
    EXPECT_EQ(store_->transmitData(sampleSet(3.0), 0, "obs-y"), "") << "no reply at all";
}

TEST_F(TLSensorHistoryUploadTest, ServerDeletesEscapeTheirValues) {
    ASSERT_TRUE(store_->transmitReport(saveReport()));
    auto set = sampleSet(3.0);
    // The delete requests name this device by the same identifier, so the set has to carry it too.
    set->setDeviceInformation(fnd::Value{{"uniqueIdentifier", fnd::Device::vendorIdentifier()}});
    // The id contains & and =, which would split an unescaped query into an extra mobile_obs_id
    // pair. The row id 0 belongs to no row: the set is sent from memory and never saved.
    ASSERT_EQ(store_->transmitData(set, 0, "obs&mobile_obs_id=other"), "Received 2 samples");
    ASSERT_EQ(reports_->reports().size(), 1u);
    ASSERT_EQ(reports_->sampleSets().size(), 1u);

    TLSensorHistory::deleteRecord("obs&mobile_obs_id=other");
    TLSensorHistory::deleteOnSiteRecord(reports_->reports().front().id);
    // Both deletes return before the server has answered, so the loop runs until each list on the
    // server is empty.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil(
        [&] { return reports_->reports().empty() && reports_->sampleSets().empty(); }));

    const auto requests = server().recordedRequests(kDeletePath);
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.queryValue("unique_identifier"), fnd::Device::vendorIdentifier());
        // Two pairs are right: the device and the id. An unescaped value would make three.
        EXPECT_EQ(request.queryPairs.size(), 2u) << request.rawQuery;
    }
    // The two requests may arrive in either order, so the one for the set is found by its key and
    // not by its position.
    const auto bySet = requests[0].hasQuery("mobile_obs_id") ? requests[0] : requests[1];
    EXPECT_EQ(bySet.queryValue("mobile_obs_id"), "obs&mobile_obs_id=other");
    EXPECT_NE(bySet.rawQuery.find("obs%26mobile_obs_id%3Dother"), std::string::npos) << bySet.rawQuery;
    // The one row is the report saved at the start. Deleting on the server does not touch the
    // local table.
    EXPECT_EQ(store_->getSampleHistory(0, 0).size(), 1u) << "the local rows stay";
}

} // namespace
