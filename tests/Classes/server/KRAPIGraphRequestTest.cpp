#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGraphGetGaugeRequest.h"
#include "Classes/server/KRAPIGraphGetGraphRequest.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace graph_request_test {

// These paths serve both to replace replies and to look up recorded requests, so they must equal
// what the requests send. With a wrong path, lastQuery would report that nothing was sent, but the
// checks for a request count of 0 would pass without proving anything.
constexpr const char* kGraphPath = "/krengine/rest/graph/getGraph";
constexpr const char* kGaugePath = "/krengine/rest/graph/getGauge";

// Builds a spot from a full set of default columns with the caller's values laid over them. A row
// of type 101 with fav_spot_id 9001 still gets latitude 37.8, provider 1 and status 1, so a test
// names only the columns it is about.
std::shared_ptr<KRSpot> spotWith(const fnd::Value& row) {
    fnd::Value complete = {{"name", "Test Spot"}, {"lat", 37.8}, {"lon", -122.45}, {"provider", 1},
                           {"spot_status", 1},    {"type", 1},   {"spot_id", 0},   {"fav_spot_id", 0}};
    // update overwrites keys that exist and adds the rest, so the caller's values win over the
    // defaults.
    complete.update(row);
    return KRSpot::initWithSpotData(KRDataRow(complete));
}

// Serves both kinds of request, so one object can wait for a graph and a gauge together. The two
// success callbacks differ only in the userInfo key under which the picture is looked up; the
// failures share one counter.
class GraphDelegate : public KRAPIGraphGetGraphRequestDelegate, public KRAPIGraphGetGaugeRequestDelegate {
public:
    void graphRequestSucceeded(KRAPIGraphGetGraphRequest& request) override { succeeded(request, "graph"); }
    void graphRequestFailed() override { ++failures; }
    void gaugeRequestSucceeded(KRAPIGraphGetGaugeRequest& request) override { succeeded(request, "gauge"); }
    void gaugeRequestFailed() override { ++failures; }

    // Counts both outcomes, so a wait on it also ends when a request fails; the test then checks
    // which of the two it was.
    int calls() const { return successes + failures; }

    int successes = 0;
    int failures = 0;
    std::shared_ptr<KRGraph> graph;
    std::uint64_t spotID = 0;

private:
    // Copies the results out of the request so that they can be examined after the callback has
    // returned. A missing key leaves the field at its initial value, which the tests notice.
    // any_cast throws if the stored type is not exactly the one named, so the types
    // shared_ptr<KRGraph> and uint64_t are part of what is tested.
    void succeeded(KRAPIRequest& request, const char* key) {
        ++successes;
        const auto& info = request.userInfo();
        if (auto found = info.find(key); found != info.end()) {
            graph = std::any_cast<std::shared_ptr<KRGraph>>(found->second);
        }
        if (auto found = info.find("spotID"); found != info.end()) {
            spotID = std::any_cast<std::uint64_t>(found->second);
        }
    }
};

class KRAPIGraphRequestTest : public velmora::test::StandinServerTest {
protected:
    // The scale is set through static calls and outlives the fixture object; without this reset, a
    // scale of 2 would carry over into the next test and double its pixel sizes.
    void TearDown() override {
        fnd::Device::resetForTests();
        StandinServerTest::TearDown();
    }

    // The result tells whether the condition was met, so callers wrap it in ASSERT_TRUE and go no
    // further without a callback.
    bool pump(const std::function<bool()>& done) { return fnd::MainLoop::main().pumpUntil(done); }

    // A reporting station of the maker's own network in the stand-in's data.
    std::shared_ptr<KRSpot> reportingStation() {
        const auto& catalog = server().service<standin::SpotService>()->catalog();
        // The filter asks for type 1 and status 1, which are also the defaults in spotWith. That
        // is why the spot built below passes on the id, position and provider but neither type nor
        // status.
        const standin::SpotRecord* station =
            catalog.nearest(37.8, -122.4, [](const standin::SpotRecord& spot) {
                return spot.type == 1 && spot.status == 1 && spot.provider == 1;
            });
        return spotWith({{"spot_id", station->id},
                         {"lat", station->latitude()},
                         {"lon", station->longitude()},
                         {"provider", station->provider}});
    }

    // Returns the query of the newest request to the path. Should a key be repeated in it, the map
    // keeps the first value. ADD_FAILURE is used because an ASSERT can't leave a function that
    // returns a value; the empty map then lets the caller's own checks fail too.
    std::map<std::string, std::string> lastQuery(const char* path) {
        const auto sent = server().recordedRequests(path);
        if (sent.empty()) {
            ADD_FAILURE() << "nothing was sent to " << path;
            return {};
        }
        return {sent.back().queryPairs.begin(), sent.back().queryPairs.end()};
    }

    // The picture is one a person can look at: written out, it reads back.
    void expectReadableFile(const gfx::Image& image, const std::string& name) {
        // The ASSERT lines below leave this helper, not the test that called it, so the caller
        // goes on after a failure here.
        const auto file = home.path() / name;
        ASSERT_TRUE(image.writePng(file));
        const auto reread = gfx::Image::fromFile(file);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->pixelWidth(), image.pixelWidth());
        EXPECT_EQ(reread->pixelHeight(), image.pixelHeight());
    }

    // As a member it exists before SetUp and outlasts TearDown, so the pictures have a directory
    // for the whole test.
    velmora::test::TempHome home;
};

// Follows the sizes through the whole trip. 152 by 62 points at scale 0.1 are asked for as 152 /
// 0.1 = 1520 by 620, and the scale sent is 0.1 times the device's 2, or 0.2. The picture comes
// back as 1520 * 0.2 = 304 by 124 pixels, which at device scale 2 is 152 points wide again.
TEST_F(KRAPIGraphRequestTest, CalloutGraphIsAskedForEnlargedAndArrivesAtItsPointSize) {
    fnd::Device::setScale(2);
    const auto station = reportingStation();
    auto delegate = std::make_shared<GraphDelegate>();
    // The false turns up inverted in the query, as hide_arrows "true", and the last argument 1
    // becomes the type "line1".
    const auto request =
        KRAPIGraphGetGraphRequest::requestWithSpot(*station, 152, 62, 0.1f, false, "0x00ffffff", delegate, 1);
    ASSERT_TRUE(pump([&] { return delegate->calls() == 1; }));
    ASSERT_EQ(delegate->successes, 1);

    auto query = lastQuery(kGraphPath);
    const std::map<std::string, std::string> expected{
        {"graph_width", "1520"},
        {"graph_height", "620"},
        {"scale", "0.2"},
        {"type", "line1"},
        {"hide_arrows", "true"},
        {"time_start_offset_hours", "-6"},
        {"time_end_offset_hours", "6"},
        {"event", "ignore"},
        {"spot_id", std::to_string(station->spotID())},
        {"units_wind", "kph"},
        {"color_plot_bg", "0x00ffffff"},
        {"color_axes", "0xffffff"},
        {"hide_watermark", "true"},
        {"image_format", "png"},
        {"format", "raw"},
    };
    // Indexing the map adds an empty value for a missing key, so a missing key shows up as a
    // mismatch with its name instead of an exception. That is also why query is not const.
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(query[key], value) << key;
    }
    EXPECT_EQ(query.count("show_virtual_obs"), 0u) << "a station sends no virtual observations";
    // The value isn't predictable, so the check is only that there is one; an absent key would
    // read as empty and fail as well.
    EXPECT_FALSE(query["cache_buster"].empty());
    EXPECT_FALSE(request->manualRequest());

    ASSERT_TRUE(delegate->graph);
    ASSERT_TRUE(delegate->graph->image());
    EXPECT_FALSE(delegate->graph->reload());
    EXPECT_EQ(delegate->spotID, station->spotID());
    const gfx::Image& image = *delegate->graph->image();
    EXPECT_EQ(image.pixelWidth(), 304);
    EXPECT_EQ(image.pixelHeight(), 124);
    EXPECT_DOUBLE_EQ(image.size().width, 152);
    expectReadableFile(image, "callout-graph.png");
}

// Shows which inputs decide which keys. Types 100 and 101 ask for virtual observations and type 1
// does not; the type 101 spot goes by its fav_spot_id and leaves spot_id out. The extended window
// multiplies width and hours by six, 300 to 1800 and 6 to 36, but at scale 0.5 the flag has no
// effect: the width is just 300 / 0.5 = 600 and the window stays at 6 hours.
TEST_F(KRAPIGraphRequestTest, SpotTypeWindowAndUnitChooseTheKeys) {
    struct Case {
        const char* name;
        fnd::Value row;
        bool extended;
        float scale;
        // The stored wind unit: 1 gives kts, 2 mps and 3 mph. Without a value, the setting is
        // removed and the request falls back to kph.
        std::optional<int> unitSetting;
        std::map<std::string, std::string> keys;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases{
        {"station",
         {{"type", 1}, {"spot_id", 77}},
         false,
         1.0f,
         std::nullopt,
         {{"spot_id", "77"}, {"graph_width", "300"}, {"units_wind", "kph"}},
         {"show_virtual_obs", "fav_spot_id"}},
        {"nowcast point",
         {{"type", 100}, {"spot_id", 78}},
         false,
         1.0f,
         1,
         {{"spot_id", "78"}, {"show_virtual_obs", "true"}, {"units_wind", "kts"}},
         {"fav_spot_id"}},
        {"user spot",
         {{"type", 101}, {"spot_id", 0}, {"fav_spot_id", 9001}},
         false,
         1.0f,
         3,
         {{"fav_spot_id", "9001"}, {"show_virtual_obs", "true"}, {"units_wind", "mph"}},
         {"spot_id"}},
        {"extended at scale 1",
         {{"type", 1}, {"spot_id", 77}},
         true,
         1.0f,
         2,
         {{"graph_width", "1800"},
          {"time_start_offset_hours", "-36"},
          {"time_end_offset_hours", "36"},
          {"units_wind", "mps"}},
         {}},
        {"extended below scale 1",
         {{"type", 1}, {"spot_id", 77}},
         true,
         0.5f,
         std::nullopt,
         {{"graph_width", "600"}, {"time_end_offset_hours", "6"}, {"scale", "0.5"}},
         {}},
    };
    // With a device scale of 1 the scale in the query equals the one passed in, so the expected
    // numbers show the effect of the case alone.
    fnd::Device::setScale(1);
    // Every request is answered with a picture, whatever the spot.
    server().setReply(kGraphPath,
                      standin::Reply{.status = 200,
                                     .body = gfx::Image::filled({4, 4}, gfx::Color::redColor())->pngData(),
                                     .contentType = "image/png"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unitSetting) {
            KRAPI::sharedKRAPI()->saveSettingsValue(*c.unitSetting, "units_wind_speed");
        } else {
            // The setting stays stored from one case to the next. The last case follows one that
            // saved 2, so without the removal it would run with mps instead of the default.
            KRAPI::userDefaults()->removeObjectForKey("units_wind_speed");
        }
        auto spot = spotWith(c.row);
        spot->setLoadExtendedGraph(c.extended);
        auto delegate = std::make_shared<GraphDelegate>();
        // The returned request is dropped here, so the callback has to arrive without the caller
        // holding on to it. The arguments true and 2 mirror the callout test and must give
        // hide_arrows "false" and "line2".
        KRAPIGraphGetGraphRequest::requestWithSpot(*spot, 300, 100, c.scale, true, "0x000000", delegate, 2);
        ASSERT_TRUE(pump([&] { return delegate->calls() == 1; }));
        EXPECT_EQ(delegate->successes, 1);
        auto query = lastQuery(kGraphPath);
        for (const auto& [key, value] : c.keys) {
            EXPECT_EQ(query[key], value) << key;
        }
        for (const std::string& key : c.absent) {
            EXPECT_EQ(query.count(key), 0u) << key;
        }
        EXPECT_EQ(query["type"], "line2");
        EXPECT_EQ(query["hide_arrows"], "false");
    }
}

TEST_F(KRAPIGraphRequestTest, AReplyThatIsNoPictureEndsInTheFailureCallback) {
    // A valid picture, so in the case with status 500 the status alone can be the reason for the
    // failure.
    const std::string png = gfx::Image::filled({4, 4}, gfx::Color::redColor())->pngData();
    const std::vector<std::pair<const char*, standin::Reply>> cases{
        {"error page", {.status = 404, .body = "<html>Not found</html>", .contentType = "text/html"}},
        {"picture with an error status", {.status = 500, .body = png, .contentType = "image/png"}},
        {"text", {.status = 200, .body = "hello", .contentType = "text/plain"}},
        {"empty", {.status = 200, .body = "", .contentType = "image/png"}},
    };
    const auto station = reportingStation();
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server().setReply(kGraphPath, reply);
        server().setReply(kGaugePath, reply);
        auto delegate = std::make_shared<GraphDelegate>();
        KRAPIGraphGetGraphRequest::requestWithSpot(*station, 200, 100, 1.0f, true, "0x000000", delegate, 1);
        // Both requests report to the same delegate, so the wait below is for two calls. The gauge
        // takes the shared pointer rather than a reference; passedSpot hands that same spot back
        // later.
        KRAPIGraphGetGaugeRequest::requestWithSpot(station, 100, 100, delegate);
        ASSERT_TRUE(pump([&] { return delegate->calls() == 2; }));
        EXPECT_EQ(delegate->failures, 2);
        EXPECT_FALSE(delegate->graph);
    }
}

// A refused request must still end in the failure callback, or a caller waiting for an answer
// would wait for good. It also leaves one report, and nothing may reach the server.
TEST_F(KRAPIGraphRequestTest, ASizeOrScaleOfZeroIsRefusedWithoutSending) {
    struct Case {
        const char* name;
        std::uint64_t width;
        std::uint64_t height;
        float scale;
    };
    // Not-a-number has its own case because all ordered comparisons with it are false: a test such
    // as scale <= 0 would stop 0 and -2 but let it through.
    const std::vector<Case> cases{{"no width", 0, 100, 1.0f},
                                  {"no height", 100, 0, 1.0f},
                                  {"scale 0", 100, 100, 0.0f},
                                  {"negative scale", 100, 100, -2.0f},
                                  {"scale not a number", 100, 100, std::numeric_limits<float>::quiet_NaN()}};
    const auto station = reportingStation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that the expected count of 1 belongs to that case's
        // refusal.
        velmora::test::ReportRecorder reports;
        auto delegate = std::make_shared<GraphDelegate>();
        KRAPIGraphGetGraphRequest::requestWithSpot(*station, c.width, c.height, c.scale, true, "0x000000",
                                                   delegate, 1);
        ASSERT_TRUE(pump([&] { return delegate->calls() == 1; }));
        EXPECT_EQ(delegate->failures, 1);
        EXPECT_EQ(reports.countContaining("cannot be drawn"), 1u);
    }
    velmora::test::ReportRecorder reports;
    auto delegate = std::make_shared<GraphDelegate>();
    KRAPIGraphGetGaugeRequest::requestWithSpot(station, 0, 100, delegate);
    ASSERT_TRUE(pump([&] { return delegate->calls() == 1; }));
    EXPECT_EQ(delegate->failures, 1);
    EXPECT_EQ(reports.countContaining("cannot be drawn"), 1u);
    // Checked once at the end, these counts cover the five refused graphs and the refused gauge
    // together.
    EXPECT_EQ(server().requestCount(kGraphPath), 0u);
    EXPECT_EQ(server().requestCount(kGaugePath), 0u);
}

// The spot's status decides what is drawn. Status 1 and 7 send the reading and differ in arrow
// colour, while status 2 asks for a dot with a message code and wind_dir "-1". All are asked for
// at 120 by 100 points, which at scale 2 makes 240 by 200 pixels.
TEST_F(KRAPIGraphRequestTest, GaugeShowsTheReadingOrAStatusDot) {
    fnd::Device::setScale(2);
    struct Case {
        const char* name;
        int status;
        std::map<std::string, std::string> keys;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases{
        {"reporting",
         1,
         {{"width", "240"},
          {"height", "200"},
          {"radius", "78"},
          {"font_size_px", "48"},
          {"maj_tic_width", "4"},
          {"maj_tic_len", "14"},
          {"min_tic_width", "2"},
          {"min_tic_len", "8"},
          {"wind_speed", "12.5"},
          {"wind_dir", "225"},
          {"wind_dir_txt", "SW"},
          {"color_arrow", "0xfbdf0f"},
          {"color_image_bg", "0x2B2B2B"},
          {"color_trans", "0x2B2B2B"},
          {"format", "raw"}},
         {"type", "message_code", "color_gauge_bg"}},
        {"late", 7, {{"wind_speed", "12.5"}, {"color_arrow", "0xc0c0c0"}}, {"type"}},
        {"inactive",
         2,
         {{"type", "dot"},
          {"message_code", "2"},
          {"wind_dir", "-1"},
          {"radius", "24"},
          {"color_gauge_bg", "0xfbdf0f"}},
         {"wind_speed", "maj_tic_width"}},
    };
    // The readings are chosen so that rounding shows: 12.46 must become "12.5", where cutting off
    // would give 12.4, and 225.4 must become "225".
    const auto observation = KRObservation::initWithObservationData(
        KRDataRow(fnd::Value{
            {"timestamp", "2014-03-05 04:00:00-08"}, {"avg", 12.46}, {"dir", 225.4}, {"dir_text", "SW"}}),
        "f", "mph", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto spot = spotWith({{"spot_id", 4242}, {"spot_status", c.status}});
        // The inactive spot gets the reading too, so a query without wind_speed is due to the
        // status and not to a lack of data.
        spot->setObservation(observation);
        auto delegate = std::make_shared<GraphDelegate>();
        const auto request = KRAPIGraphGetGaugeRequest::requestWithSpot(spot, 120, 100, delegate);
        ASSERT_TRUE(pump([&] { return delegate->calls() == 1; }));
        ASSERT_EQ(delegate->successes, 1);
        // Holds for the dot as well: the request keeps the formatted speed for its caller even
        // where the query leaves it out.
        EXPECT_EQ(request->windSpeed(), "12.5");
        EXPECT_EQ(request->passedSpot(), spot);
        auto query = lastQuery(kGaugePath);
        for (const auto& [key, value] : c.keys) {
            EXPECT_EQ(query[key], value) << key;
        }
        for (const std::string& key : c.absent) {
            EXPECT_EQ(query.count(key), 0u) << key;
        }
        ASSERT_TRUE(delegate->graph && delegate->graph->image());
        EXPECT_EQ(delegate->spotID, 4242u);
        EXPECT_EQ(delegate->graph->image()->pixelWidth(), 240);
        EXPECT_EQ(delegate->graph->image()->pixelHeight(), 200);
        expectReadableFile(*delegate->graph->image(), std::string("gauge-") + c.name + ".png");
    }
}

} // namespace graph_request_test
