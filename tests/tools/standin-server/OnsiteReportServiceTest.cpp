/*
 * Runs the on-site report service through its whole cycle over HTTP: posting reports, finding them
 * again on the map by box, type and age, and deleting them. Posted reports take ids counting up
 * from kFirstReportId, and the tests use that both to predict ids and to tell posted reports from
 * those of the data set. Where a test needs to see what is stored, it looks into the running
 * service directly. Tests that move the virtual clock put it back through a scope guard, as other
 * suites share it.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "StandinClient.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/OnsiteReportService.h"
#include "tools/standin-server/Server.h"

namespace onsite_report_service_test {

using standin::OnsiteReportService;

class OnsiteReportServiceTest : public velmora::test::StandinServerTest {
protected:
    httplib::Result post(const std::string& target, const nlohmann::json& body) {
        auto client = standin_rest::clientFor(server().port());
        return client.Post(target, body.dump(), "application/json");
    }

    // Posts a report inside its envelope and returns the parsed reply. Failures are recorded with
    // EXPECT because the ASSERT macros cannot be used in a function that returns a value. Without
    // an answer the result is a null JSON value, and a body that is not JSON gives a discarded
    // value instead of an exception.
    nlohmann::json postReport(const nlohmann::json& report, const std::string& unit = "mph") {
        auto answer = post("/krengine/rest/collection/onsiteReport?response_units_wind=" + unit,
                           {{"onsite_report", report}});
        EXPECT_TRUE(answer);
        // The 0 stands in for a missing answer, so the check fails without dereferencing an empty
        // result.
        EXPECT_EQ(answer ? answer->status : 0, 200);
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    }

    nlohmann::json get(const std::string& target) {
        auto client = standin_rest::clientFor(server().port());
        auto answer = client.Get(target);
        EXPECT_TRUE(answer) << target;
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    }

    // The posted reports of the map's box; `seeded` gives the data set's own instead.
    std::vector<long> mapIds(const std::string& query, bool seeded = false) {
        std::vector<long> ids;
        const auto reply = get("/krengine/rest/report/getOnsiteReportSet?" + query);
        // A reply without the list counts as an empty list.
        for (const auto& pin : reply.value("onsite_reports", nlohmann::json::array())) {
            const long id = pin.value("onsite_report_id", 0L);
            // Ids from kFirstReportId up belong to posted reports, lower ones to the data set.
            // With seeded false the comparison keeps the first kind, and with seeded true it is
            // inverted and keeps the second.
            if ((id >= OnsiteReportService::kFirstReportId) != seeded) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    // A complete report by device DEV-1, whose wind speeds are in mph. Tests change single fields
    // of it and rely on the other values, such as the average of 11.1845 mph, in their expected
    // texts.
    static nlohmann::json report(double latitude, double longitude) {
        return {{"latitude", latitude},
                {"longitude", longitude},
                {"primaryActivity", "Kite"},
                {"uniqueIdentifier", "DEV-1"},
                {"windAvg", 11.1845},
                {"windGust", 17.8952},
                {"windDir", 250},
                {"airTemp", 68},
                {"note", "Steady"}};
    }
};

TEST_F(OnsiteReportServiceTest, AReportIsKeptAndAnsweredWithItsIdLinkAndNarrative) {
    const auto answer = postReport(report(37.8, -122.4), "kts");
    EXPECT_EQ(answer.value("status_code", -1), 0);
    // The exact id holds only if nothing was posted to this server before.
    EXPECT_EQ(answer.value("onsite_report_id", 0L), OnsiteReportService::kFirstReportId);
    EXPECT_EQ(answer.value("status_message", ""),
              server().baseAddress() + "r/" + std::to_string(OnsiteReportService::kFirstReportId));
    // The narrative uses the unit asked for in the request: 11.1845 mph is about 9.72 knots,
    // rounded to 10. The direction of 250 degrees lies closest to WSW at 247.5.
    EXPECT_EQ(answer.value("narrative", ""), "Kite report: 10 kts WSW, 68°F");

    const auto second = postReport(report(37.9, -122.3));
    EXPECT_EQ(second.value("onsite_report_id", 0L), OnsiteReportService::kFirstReportId + 1);
    // With mph the same speed rounds to 11.
    EXPECT_EQ(second.value("narrative", ""), "Kite report: 11 mph WSW, 68°F");
}

TEST_F(OnsiteReportServiceTest, AReportSentAgainWithItsClientIdIsKeptOnce) {
    struct Case {
        const char* name;
        const char* firstClientId;
        const char* secondClientId;
        const char* secondDevice;
        bool kept;
    };
    // A report counts as sent again only when client id and device both match. Empty client ids do
    // not match one another, so two such reports are both stored.
    const std::vector<Case> cases{
        {"the same report again", "r-1", "r-1", "DEV-1", true},
        {"another report of the device", "r-2", "r-3", "DEV-1", false},
        {"the same id from another device", "r-4", "r-4", "DEV-2", false},
        {"no client ids", "", "", "DEV-1", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto first = report(37.8, -122.4);
        first["client_report_id"] = test.firstClientId;
        auto second = first;
        second["client_report_id"] = test.secondClientId;
        second["uniqueIdentifier"] = test.secondDevice;
        // Reports pile up over the cases, so the count is compared with what was there before this
        // one.
        const std::size_t before = server().service<OnsiteReportService>()->reports().size();

        const auto firstAnswer = postReport(first);
        const auto secondAnswer = postReport(second);
        // The two defaults differ, so a pair of replies that both lack an id does not pass as the
        // same report.
        const bool sameId =
            firstAnswer.value("onsite_report_id", 0L) == secondAnswer.value("onsite_report_id", -1L);
        EXPECT_EQ(sameId, test.kept);
        // Two posts leave one stored report when the second is recognised, otherwise two.
        EXPECT_EQ(server().service<OnsiteReportService>()->reports().size(), before + (test.kept ? 1 : 2));
        if (test.kept) {
            EXPECT_EQ(secondAnswer.value("status_message", ""), firstAnswer.value("status_message", "-"));
            EXPECT_EQ(secondAnswer.value("narrative", ""), firstAnswer.value("narrative", "-"));
        }
    }
}

TEST_F(OnsiteReportServiceTest, BadReportsAreRefusedWithoutAnId) {
    // The bodies are raw text because the post helper serialises a JSON value and could not send
    // broken JSON.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"not JSON", "{not json"},
        {"no report object", R"({"report": {}})"},
        {"no position", R"({"onsite_report": {"latitude": 1}})"},
        {"position as text", R"({"onsite_report": {"latitude": "1", "longitude": "2"}})"},
        {"off the globe", R"({"onsite_report": {"latitude": 91, "longitude": 2}})"},
    };
    auto client = standin_rest::clientFor(server().port());
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        auto answer = client.Post("/krengine/rest/collection/onsiteReport", body, "application/json");
        ASSERT_TRUE(answer);
        // A refusal shows twice: as HTTP status 400 and as code 12 in a body that is still valid
        // JSON.
        EXPECT_EQ(answer->status, 400);
        const auto reply = nlohmann::json::parse(answer->body, nullptr, false);
        EXPECT_EQ(reply.value("status_code", -1), 12);
        EXPECT_FALSE(reply.contains("onsite_report_id"));
    }
    EXPECT_TRUE(server().service<OnsiteReportService>()->reports().empty());
}

TEST_F(OnsiteReportServiceTest, TheMapGetsTheReportsOfItsBoxAndTimeWindow) {
    // The posting order fixes the ids: California gets first, Sydney first + 1 and the point near
    // the date line first + 2.
    postReport(report(37.8, -122.4));
    postReport(report(-33.9, 151.2));
    postReport(report(10, 179.5));
    const long first = OnsiteReportService::kFirstReportId;

    // The window is 1440 minutes, which is 24 hours.
    const std::string window = "&time_start_offset_minutes=1440&report_type=human";
    EXPECT_EQ(mapIds("lat_min=37&lat_max=38&lon_min=-123&lon_max=-122" + window), std::vector<long>{first});
    EXPECT_EQ(mapIds("lat_min=-90&lat_max=90&lon_min=-180&lon_max=180" + window),
              (std::vector<long>{first, first + 1, first + 2}));
    // A lon_min greater than lon_max makes the box run east from 170 over 180 to -170, so the
    // report at 179.5 lies inside.
    EXPECT_EQ(mapIds("lat_min=0&lat_max=20&lon_min=170&lon_max=-170" + window), std::vector<long>{first + 2})
        << "a box across the date line";
    // The posted reports are of the human type, so asking for anemometer reports of the whole
    // world finds none of them.
    EXPECT_TRUE(mapIds("lat_min=-90&lat_max=90&lon_min=-180&lon_max=180&report_type=anemometer").empty());

    const auto box = get("/krengine/rest/report/getOnsiteReportSet?units_wind=kph&lat_min=37&lat_max=38&"
                         "lon_min=-123&lon_max=-122");
    EXPECT_EQ(box.at("status"), nlohmann::json({{"status_code", 0}, {"status_message", "OK"}}))
        << "a box with reports says so";
    const auto pin = box.at("onsite_reports").at(0);
    // 11.1845 mph times 1.609344 is 17.9997 km/h.
    EXPECT_NEAR(pin.value("avg", 0.0), 18.0, 0.01) << "in the unit asked for";
    EXPECT_EQ(pin.value("wind_dir", 0), 250);
    EXPECT_EQ(pin.value("notes", ""), "Steady");
    // Zone names of the Etc family have their sign reversed: Etc/GMT+8 is eight hours behind UTC.
    // That fits the longitude, as -122.4 / 15 is about -8.2.
    EXPECT_EQ(pin.value("timezone", ""), "Etc/GMT+8");
    // Nineteen characters is the length of a date and time such as 2014-03-05 04:00:00, without a
    // zone.
    EXPECT_EQ(pin.value("timestamp_local", "").size(), 19u);

    // The other suites read the clock's date: it goes back to where it was.
    const double startEpoch = fnd::Clock::now();
    const double startMonotonic = fnd::Clock::monotonic();
    // Runs on every way out of the test, including a failed ASSERT. The virtual clock is restarted
    // at the epoch that belongs to monotonic zero and then advanced to the old monotonic reading.
    // With an epoch of 1000 and a monotonic time of 40 it restarts at 960 and advances by 40, so
    // both readings are back.
    fnd::ScopeGuard restoreClock([&] {
        fnd::MainLoop::main().reset();
        fnd::Clock::useVirtualTime(startEpoch - startMonotonic);
        fnd::Clock::advanceVirtualTimeTo(startMonotonic);
    });
    // Twenty-five hours put the reports outside the 24-hour window but well inside the default of
    // 72 hours.
    fnd::MainLoop::main().advance(25 * 3600);
    EXPECT_TRUE(mapIds("lat_min=-90&lat_max=90&lon_min=-180&lon_max=180" + window).empty());
    EXPECT_EQ(mapIds("lat_min=-90&lat_max=90&lon_min=-180&lon_max=180").size(), 3u)
        << "72 hours unless asked";
}

TEST_F(OnsiteReportServiceTest, TheSeededReportsAreAlwaysAsOldAsTheDataSetSays) {
    const std::string bight = "lat_min=53.5&lat_max=54.6&lon_min=7.5&lon_max=8.8&report_type=human";
    const long first = OnsiteReportService::kFirstSeededReportId;
    // Without an offset the default window of 72 hours, or 4320 minutes, still takes in the fourth
    // report.
    EXPECT_EQ(mapIds(bight, true), (std::vector<long>{first, first + 1, first + 2, first + 3}));
    EXPECT_EQ(mapIds(bight + "&time_start_offset_minutes=1440", true),
              (std::vector<long>{first, first + 1, first + 2}))
        << "the fourth is 2000 minutes old";
    const auto pin =
        get("/krengine/rest/report/getOnsiteReportSet?units_wind=kts&" + bight).at("onsite_reports").at(0);
    // The data set's 19.5 mph come out as about 16.95 knots.
    EXPECT_NEAR(pin.value("avg", 0.0), 19.5 * 0.868976, 0.01);
    EXPECT_EQ(pin.value("wind_dir", 0), 245);
    EXPECT_EQ(pin.value("notes", ""), "Steady onshore, small chop");
    EXPECT_NE(pin.value("narrative", "").find("kts"), std::string::npos) << pin.dump();

    // Hours later the seeded reports are still as recent: they stand for
    // what the area reports, not for one moment.
    const double startEpoch = fnd::Clock::now();
    const double startMonotonic = fnd::Clock::monotonic();
    // Restores the shared clock in the same way as the map test does.
    fnd::ScopeGuard restoreClock([&] {
        fnd::MainLoop::main().reset();
        fnd::Clock::useVirtualTime(startEpoch - startMonotonic);
        fnd::Clock::advanceVirtualTimeTo(startMonotonic);
    });
    fnd::MainLoop::main().advance(25 * 3600);
    // A posted report would have left the 24-hour window by now. The same three remain because the
    // age of a seeded report is counted back from the time of the request.
    EXPECT_EQ(mapIds(bight + "&time_start_offset_minutes=1440", true).size(), 3u);
}

TEST_F(OnsiteReportServiceTest, DeletesNeedTheSendingDevice) {
    postReport(report(37.8, -122.4));
    // The ampersand in the set's id makes escaping matter in the delete requests below.
    nlohmann::json sampleSet = {
        {"deviceInformation", {{"uniqueIdentifier", "DEV-1"}}},
        {"observations", nlohmann::json::array({{{"anemometer", {{"windSpeed", 4}}}}})},
        {"summary", {{"mobile_obs_id", "a&b"}}}};
    auto stored = post("/krengine/rest/collection/mobileWeatherStation", sampleSet);
    ASSERT_TRUE(stored);
    EXPECT_EQ(nlohmann::json::parse(stored->body).value("status_message", ""), "Received 1 samples");
    auto service = server().service<OnsiteReportService>();

    const std::string report = std::to_string(OnsiteReportService::kFirstReportId);
    const std::string path = "/krengine/rest/report/deleteMobileObsReport?";
    // Code 11 answers a device that did not send the report, code 12 a request that names no
    // device.
    EXPECT_EQ(get(path + "onsite_report_id=" + report + "&unique_identifier=DEV-2").value("status_code", -1),
              11);
    EXPECT_EQ(get(path + "onsite_report_id=" + report).value("status_code", -1), 12);
    // The query splits at the bare ampersand, so the server sees the id "a" and a separate
    // parameter "b".
    EXPECT_EQ(get(path + "mobile_obs_id=a&b&unique_identifier=DEV-1").value("status_code", -1), 11)
        << "an unescaped id names another set";
    // The refused requests must leave both the report and the sample set in place.
    EXPECT_EQ(service->reports().size(), 1u);
    EXPECT_EQ(service->sampleSets().size(), 1u);

    EXPECT_EQ(get(path + "onsite_report_id=" + report + "&unique_identifier=DEV-1").value("status_code", -1),
              0);
    // Escaped as %26 the ampersand stays part of the value, and the id matches the stored one.
    EXPECT_EQ(get(path + "mobile_obs_id=a%26b&unique_identifier=DEV-1").value("status_code", -1), 0);
    EXPECT_TRUE(service->reports().empty());
    EXPECT_TRUE(service->sampleSets().empty());
}

TEST_F(OnsiteReportServiceTest, TheConfigurationDocumentIsTheDataFileUnlessATestSetsOne) {
    const auto document = get(OnsiteReportService::kConfigDocumentPath);
    EXPECT_EQ(document.at("calibration").value("version", 0), 3);
    EXPECT_TRUE(document.at("urls").value("getWindMeter", "").starts_with("https://"));

    auto service = server().service<OnsiteReportService>();
    // The text set here replaces the data file's document as a whole; nothing of the file is
    // merged in.
    service->setConfigDocument(R"({"debug_mode": true})");
    EXPECT_EQ(get(OnsiteReportService::kConfigDocumentPath), nlohmann::json({{"debug_mode", true}}));
    // An empty optional removes the override, and the data file's document is served again.
    service->setConfigDocument(std::nullopt);
    EXPECT_EQ(get(OnsiteReportService::kConfigDocumentPath).at("calibration").value("version", 0), 3);
}

} // namespace onsite_report_service_test
