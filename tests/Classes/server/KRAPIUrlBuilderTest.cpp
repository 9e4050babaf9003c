#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/DataDownloader.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGraphGetGraphRequest.h"
#include "Classes/server/KRAPIUrlBuilder.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/UIImage.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace url_builder_test {

// Keys in the row replace the defaults and the rest stay, so {"spot_id", 5} gives a type 1 spot of
// provider 2 with id 5. The default ids are 0, which the builder treats as having no id.
std::shared_ptr<KRSpot> builderSpot(const fnd::Value& row) {
    fnd::Value complete = {{"name", "Builder Spot"}, {"lat", 37.8}, {"lon", -122.45}, {"provider", 2},
                           {"spot_status", 1},       {"type", 1},   {"spot_id", 0},   {"fav_spot_id", 0}};
    complete.update(row);
    return KRSpot::initWithSpotData(KRDataRow(complete));
}

// The query of an address, decoded, by key.
std::map<std::string, std::string> queryOf(const std::string& address) {
    const auto question = address.find('?');
    std::map<std::string, std::string> query;
    // The failure is recorded without stopping the test; the caller gets an empty map, so its own
    // checks on expected values go on to fail as well.
    if (question == std::string::npos) {
        ADD_FAILURE() << "no query in " << address;
        return query;
    }
    // Splitting comes before unescaping, so an escaped separator inside a value cannot cut that
    // value in two. Should a key be returned twice, the later value wins.
    for (const auto& [key, value] : fnd::UrlEscape::parseQuery(address.substr(question + 1))) {
        query[fnd::UrlEscape::unescape(key)] = fnd::UrlEscape::unescape(value);
    }
    return query;
}

class KRAPIUrlBuilderTest : public velmora::test::StandinServerTest {
protected:
    void SetUp() override {
        StandinServerTest::SetUp();
        // The gauge size is multiplied by this scale: 150 by 100 is sent as 300 by 200. The graph
        // size is not; its scale is an argument of its own.
        fnd::Device::setScale(2);
        KRAPI::sharedKRAPI()->saveSettingsValue("Windsurf", "primaryActivity");
    }
    void TearDown() override {
        // Undoes the device scale before the base fixture is torn down, the reverse of the order
        // in SetUp.
        fnd::Device::resetForTests();
        StandinServerTest::TearDown();
    }

    // Loads an address the way the station page's cells do.
    std::optional<std::string> download(const std::string& address) {
        auto downloader = DataDownloader::init();
        std::optional<std::string> received;
        // Kept apart from received, because a failed download also ends with received empty;
        // waiting on received alone would never finish in that case.
        bool done = false;
        downloader->fetchDataWithRequest(net::HttpRequest::make(address),
                                         [&](std::optional<std::string> data, std::optional<net::HttpError>) {
                                             received = std::move(data);
                                             done = true;
                                         });
        // The answer arrives through the main loop, so the loop is pumped here until the callback
        // has run.
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return done; }));
        return received;
    }

    // As a member it is constructed before SetUp runs, so the temporary home is already there when
    // the activity is saved.
    velmora::test::TempHome home;
};

TEST_F(KRAPIUrlBuilderTest, GraphAddressesFollowTheSpotTheWindowAndTheStyle) {
    struct Case {
        const char* name;
        fnd::Value row;
        float scale;
        bool extended;
        std::uint64_t type;
        std::map<std::string, std::string> keys;
        std::vector<std::string> absent;
    };
    // An extended graph at scale 2 covers -36 to 36 hours and is six times as wide, 500 becoming
    // 3000. At scale 0.5 it covers -6 to 6 hours at the plain 500, which is the same width per
    // hour. A spot of type 101 with a spot id is named by fav_spot_id; without one, its position
    // is sent even though a fav_spot_id is present. A station with id 0 also falls back to its
    // position. Style 9 has no word of its own and gives line1.
    const std::vector<Case> cases{
        {"station, extended at scale 2",
         {{"type", 1}, {"spot_id", 4521}},
         2.0f,
         true,
         1,
         {{"spot_id", "4521"},
          {"graph_width", "3000"},
          {"graph_height", "270"},
          {"scale", "2"},
          {"time_start_offset_hours", "-36"},
          {"time_end_offset_hours", "36"},
          {"type", "line1"}},
         {"show_virtual_obs", "fav_spot_id", "lat"}},
        {"station, extended at scale 0.5",
         {{"type", 1}, {"spot_id", 4521}},
         0.5f,
         true,
         2,
         {{"graph_width", "500"},
          {"scale", "0.5"},
          {"time_start_offset_hours", "-6"},
          {"time_end_offset_hours", "6"},
          {"type", "line2"}},
         {"show_virtual_obs"}},
        {"user spot without spot id",
         {{"type", 101}, {"spot_id", 0}, {"fav_spot_id", 9001}, {"lat", 37.8}},
         1.0f,
         false,
         3,
         {{"lat", "37.8"}, {"lon", "-122.45"}, {"show_virtual_obs", "true"}, {"type", "bar"}},
         {"spot_id", "fav_spot_id"}},
        {"user spot with spot id",
         {{"type", 101}, {"spot_id", 12}, {"fav_spot_id", 9001}},
         1.0f,
         false,
         9,
         {{"fav_spot_id", "9001"}, {"show_virtual_obs", "true"}, {"type", "line1"}},
         {"spot_id", "lat"}},
        {"nowcast point",
         {{"type", 100}, {"spot_id", 3100}},
         1.0f,
         true,
         1,
         {{"spot_id", "3100"}, {"show_virtual_obs", "true"}, {"graph_width", "3000"}},
         {"fav_spot_id"}},
        {"station without spot id",
         {{"type", 1}, {"spot_id", 0}},
         1.0f,
         false,
         1,
         {{"lat", "37.8"}, {"show_virtual_obs", "true"}},
         {"spot_id"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spot = builderSpot(c.row);
        const std::string address = KRAPIUrlBuilder::init()->getGraphUrl(
            *spot, 500, 270, c.scale, false, "0x222222", "pan", c.type, c.extended);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(address.rfind(server().baseAddress() + "krengine/rest/graph/getGraph?", 0), 0u) << address;
        auto query = queryOf(address);
        for (const auto& [key, value] : c.keys) {
            // Indexing adds a missing key with an empty value. A count of the same key therefore
            // has to come before any such lookup, or it would find the key just added.
            EXPECT_EQ(query[key], value) << key;
        }
        for (const std::string& key : c.absent) {
            EXPECT_EQ(query.count(key), 0u) << key;
        }
        // The arrows argument is passed as false and sent inverted as hide_arrows.
        EXPECT_EQ(query["hide_arrows"], "true");
        EXPECT_EQ(query["color_plot_bg"], "0x222222");
        EXPECT_EQ(query["color_axes"], "0xffffff");
        EXPECT_EQ(query["event"], "pan");
        EXPECT_EQ(query["activity"], "Windsurf");
        EXPECT_FALSE(query["cache_buster"].empty());
        EXPECT_EQ(query["v"], "1.3");
        // A map holds a key at most once, so a sum of 2 means that both names are present.
        EXPECT_EQ(query.count("format") + query.count("image_format"), 2u);
    }
}

TEST_F(KRAPIUrlBuilderTest, GaugeAddressesFollowTheSpotsStatusAndKind) {
    struct Case {
        const char* name;
        fnd::Value row;
        std::map<std::string, std::string> keys;
        std::vector<std::string> absent;
    };
    // Status 1 and status 7 both give the full dial, but 7 turns the arrow grey. Status 4 and the
    // inactive type 100 point give a dot with the status as message_code and no wind speed. For a
    // full dial with status 1 the provider picks the arrow colour, as providers 1 and 7 show.
    const std::vector<Case> cases{
        {"own network, reporting",
         {{"provider", 1}, {"spot_status", 1}},
         {{"width", "300"},
          {"height", "200"},
          {"radius", "97.5"},
          {"font_size_px", "48"},
          {"wind_speed", "12.5"},
          {"wind_dir", "225"},
          {"wind_dir_txt", "SW"},
          {"color_arrow", "0xfbdf0f"},
          {"maj_tic_len", "14"}},
         {"type", "message_code"}},
        {"late",
         {{"provider", 1}, {"spot_status", 7}},
         {{"color_arrow", "0xc0c0c0"}, {"wind_speed", "12.5"}},
         {"type"}},
        {"down",
         {{"spot_status", 4}},
         {{"type", "dot"},
          {"message_code", "4"},
          {"color_arrow", "0xc0c0c0"},
          {"color_gauge_bg", "0xc0c0c0"},
          {"radius", "30"},
          {"wind_dir", "-1"}},
         {"wind_speed", "maj_tic_len", "min_tic_width"}},
        {"inactive nowcast point",
         {{"type", 100}, {"spot_status", 2}},
         {{"type", "dot"}, {"message_code", "2"}, {"color_arrow", "0x92A9D4"}},
         {"wind_speed"}},
        {"other provider", {{"provider", 7}}, {{"color_arrow", "0xffffff"}}, {"type"}},
    };
    // One observation serves all cases, so differences come from the rows alone. Its 12.46 is sent
    // rounded to one decimal as 12.5, and its 225.4 as the whole number 225. The down case sends
    // -1 although a direction was given.
    const auto observation = KRObservation::initWithObservationData(
        KRDataRow(fnd::Value{
            {"timestamp", "2014-03-05 04:00:00-08"}, {"avg", 12.46}, {"dir", 225.4}, {"dir_text", "SW"}}),
        "f", "mph", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto spot = builderSpot(c.row);
        spot->setObservation(observation);
        const std::string address = KRAPIUrlBuilder::init()->getGaugeUrl(*spot, 150, 100);
        EXPECT_EQ(address.rfind(server().baseAddress() + "krengine/rest/graph/getGauge?", 0), 0u) << address;
        auto query = queryOf(address);
        for (const auto& [key, value] : c.keys) {
            EXPECT_EQ(query[key], value) << key;
        }
        for (const std::string& key : c.absent) {
            EXPECT_EQ(query.count(key), 0u) << key;
        }
        EXPECT_EQ(query["color_image_bg"], "0x2B2B2B");
        EXPECT_EQ(query.count("spot_id"), 0u) << "the gauge is drawn from the values alone";
    }
}

// The server draws the dial from these values alone: what the station did
// not give (or gave beyond any reading's range) must reach it as missing, a
// dial without a speed or without an arrow, never as a calm from the north.
TEST_F(KRAPIUrlBuilderTest, AReadingTheStationDidNotGiveReachesTheGaugeAsMissing) {
    struct Case {
        const char* name;
        fnd::Value reading;
        const char* speed;
        const char* direction;
    };
    // A missing speed is sent as an empty text and a missing direction as -1, so neither can be
    // mistaken for the last case, where a real 0 is sent as 0.0 and 0. The value 3e9 lies above
    // 2147483647, the largest 32-bit int, and is handled as missing.
    const std::vector<Case> cases{
        {"no average", {{"dir", 315}, {"dir_text", "NW"}}, "", "315"},
        {"an average beyond any reading", {{"avg", 3e9}, {"dir", 315}, {"dir_text", "NW"}}, "", "315"},
        {"no direction", {{"avg", 12.46}}, "12.5", "-1"},
        {"a direction that no whole number holds", {{"avg", 12.46}, {"dir", 3e9}}, "12.5", "-1"},
        {"a measured calm from the north", {{"avg", 0}, {"dir", 0}, {"dir_text", "N"}}, "0.0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reading = c.reading;
        reading["timestamp"] = "2014-03-05 04:00:00-08";
        auto spot = builderSpot({{"provider", 1}, {"spot_status", 1}});
        spot->setObservation(KRObservation::initWithObservationData(KRDataRow(reading), "f", "mph", nullptr));
        auto query = queryOf(KRAPIUrlBuilder::init()->getGaugeUrl(*spot, 150, 100));
        // Counted before the lookup below, which would create the key. An expected empty speed
        // would otherwise pass even if wind_speed had been left out of the address.
        ASSERT_EQ(query.count("wind_speed"), 1u) << "the full dial, as for any reporting station";
        EXPECT_EQ(query["wind_speed"], c.speed);
        EXPECT_EQ(query["wind_dir"], c.direction);
        // A type key would mean the dot, so a missing reading alone must not switch the drawing
        // away from the dial.
        EXPECT_EQ(query.count("type"), 0u);
    }
}

TEST_F(KRAPIUrlBuilderTest, SettingsAreReadWhenTheAddressIsBuilt) {
    const auto settings = KRAPI::userDefaults();
    // SetUp saved Windsurf here; it is removed so that the builder has to supply its own default.
    settings->removeObjectForKey("primaryActivity");
    settings->removeObjectForKey("units_wind_speed");
    const auto spot = builderSpot({{"spot_id", 5}});
    auto builder = KRAPIUrlBuilder::init();
    auto query = queryOf(builder->getGraphUrl(*spot, 100, 50, 1.0f, true, "0x000000", "ignore", 1, false));
    EXPECT_EQ(query["activity"], "Kite");
    // Building the address also writes the default activity back to the settings, a side effect
    // that later readers of the key will see.
    EXPECT_EQ(settings->stringForKey("primaryActivity"), "Kite");
    // An absent unit reads as index 0, which is kph.
    EXPECT_EQ(query["units_wind"], "kph");
    EXPECT_EQ(query["hide_arrows"], "false");
    EXPECT_EQ(query.count("tl_token"), 0u);

    // The same builder is used again after the settings change, which shows that it holds no copy
    // of the unit or the token from the first call.
    settings->setObject("units_wind_speed", 1);
    settings->setObject("tl_token", "0123456789abcdef0123456789abcdef");
    query = queryOf(builder->getGraphUrl(*spot, 100, 50, 1.0f, true, "0x000000", "ignore", 1, false));
    EXPECT_EQ(query["units_wind"], "kts");
    EXPECT_EQ(query["tl_token"], "0123456789abcdef0123456789abcdef");

    const std::pair<std::uint64_t, const char*> words[] = {{0, "kph"}, {1, "kts"}, {2, "mps"}, {3, "mph"}};
    for (const auto& [index, word] : words) {
        EXPECT_EQ(builder->copySpeedUnitKestalAbbreviationString(index), word);
    }
    // Created only now, so the single report counted belongs to index 4, the first value past the
    // valid range of 0 to 3.
    velmora::test::ReportRecorder reports;
    EXPECT_EQ(builder->copySpeedUnitKestalAbbreviationString(4), "");
    EXPECT_EQ(reports.count(), 1u);
}

TEST_F(KRAPIUrlBuilderTest, ASizeOrScaleOfZeroGivesNoAddress) {
    const auto spot = builderSpot({{"spot_id", 5}});
    velmora::test::ReportRecorder reports;
    auto builder = KRAPIUrlBuilder::init();
    // The four calls cover a zero width, a zero scale, a negative scale and a zero gauge height.
    // An empty address is the sign of refusal, and the four refusals leave four reports.
    EXPECT_EQ(builder->getGraphUrl(*spot, 0, 50, 1.0f, true, "0x000000", "ignore", 1, false), "");
    EXPECT_EQ(builder->getGraphUrl(*spot, 100, 50, 0.0f, true, "0x000000", "ignore", 1, false), "");
    EXPECT_EQ(builder->getGraphUrl(*spot, 100, 50, -1.0f, true, "0x000000", "ignore", 1, false), "");
    EXPECT_EQ(builder->getGaugeUrl(*spot, 100, 0), "");
    EXPECT_EQ(reports.countContaining("cannot be drawn"), 4u);
}

TEST_F(KRAPIUrlBuilderTest, TheStationPageLoadsBothPicturesFromTheAddresses) {
    // The station comes from the server's own catalog, so the id in the graph address is one the
    // server knows. Type 1 and status 1 are required to get a reporting station and with it a full
    // graph and dial.
    const auto& catalog = server().service<standin::SpotService>()->catalog();
    const standin::SpotRecord* station = catalog.nearest(
        37.8, -122.4, [](const standin::SpotRecord& spot) { return spot.type == 1 && spot.status == 1; });
    ASSERT_NE(station, nullptr);
    auto spot = builderSpot({{"spot_id", station->id}, {"provider", station->provider}});
    spot->setObservation(KRObservation::initWithObservationData(
        KRDataRow(fnd::Value{
            {"timestamp", "2014-03-05 04:00:00-08"}, {"avg", 9.1}, {"dir", 280}, {"dir_text", "W"}}),
        "f", "mph", nullptr));
    // The flag is only stored on the spot; it takes effect because loadExtendedGraph() is passed
    // to the builder below.
    spot->setLoadExtendedGraph(true);
    auto builder = KRAPIUrlBuilder::init();
    struct Picture {
        const char* file;
        std::string address;
        int pixelWidth;
        int pixelHeight;
    };
    // The graph is 200 wide, six times that when extended, and doubled by its scale of 2: 200 * 6
    // * 2 = 2400, with a height of 100 * 2 = 200. The gauge has no scale argument and takes the
    // device scale of 2, so 150 becomes 300.
    const std::vector<Picture> pictures{
        {"station-graph.png",
         builder->getGraphUrl(*spot, 200, 100, 2.0f, true, "0x1e1e1e", "ignore", 1,
                              spot->loadExtendedGraph()),
         2400, 200},
        {"station-gauge.png", builder->getGaugeUrl(*spot, 150, 150), 300, 300},
    };
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.file);
        const auto bytes = download(picture.address);
        // The assertions in this loop guard what follows them: bytes and the image are
        // dereferenced right after being checked.
        ASSERT_TRUE(bytes);
        const auto graph = KRGraph::initWithImage(UIImage::imageWithScaledData(*bytes));
        ASSERT_TRUE(graph->image());
        EXPECT_EQ(graph->image()->pixelWidth(), picture.pixelWidth);
        EXPECT_EQ(graph->image()->pixelHeight(), picture.pixelHeight);
        const auto file = home.path() / picture.file;
        ASSERT_TRUE(graph->image()->writePng(file));
        // Reading the file back shows that the written PNG can be decoded, not merely that the
        // write reported success.
        EXPECT_TRUE(gfx::Image::fromFile(file));
    }
}

TEST_F(KRAPIUrlBuilderTest, PicturesAreOnlyFetchedFromWebAddresses) {
    // Remembered because the base address is a global setting; it is put back at the end of the
    // test.
    const std::string webAddress = server().baseAddress();
    fnd::AppConfig::setServerBaseAddress("file:///etc/");
    const auto spot = builderSpot({{"spot_id", 5}});
    const std::string address =
        KRAPIUrlBuilder::init()->getGraphUrl(*spot, 100, 50, 1.0f, true, "0x000000", "ignore", 1, false);
    // The builder does not judge the scheme and returns the address as usual. The refusal comes
    // later, when the download is tried.
    EXPECT_EQ(address.rfind("file:///etc/", 0), 0u);
    EXPECT_FALSE(download(address)) << "a file address is not read";

    class Failures : public KRAPIGraphGetGraphRequestDelegate {
    public:
        // Counts calls, so the wait below can ask for the first failure to have been reported.
        void graphRequestFailed() override { ++failures; }
        int failures = 0;
    };
    auto delegate = std::make_shared<Failures>();
    KRAPIGraphGetGraphRequest::requestWithSpot(*spot, 100, 50, 1.0f, true, "0x000000", delegate, 1);
    // The failure reaches the delegate while the main loop is pumped, so the count is awaited and
    // not read at once.
    EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return delegate->failures == 1; }));
    fnd::AppConfig::setServerBaseAddress(webAddress);
}

} // namespace url_builder_test
