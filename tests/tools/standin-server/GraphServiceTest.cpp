#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "StandinRest.h"
#include "platform/foundation/Clock.h"
#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/GraphService.h"
#include "tools/standin-server/ImageCache.h"
#include "tools/standin-server/MapService.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"
#include "tools/standin-server/SpotTile.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherModel.h"
#include "tools/standin-server/WeatherPlace.h"
#include "tools/standin-server/WindGauge.h"
#include "tools/standin-server/WindGraph.h"

namespace graph_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::readPng;

struct Picture {
    int status = 0;
    std::string contentType;
    std::string body;
};

class GraphServiceTest : public velmora::test::StandinServerTest {
protected:
    // Asks for a picture with a plain GET. If no reply comes, the test is marked as failed and a
    // Picture with status 0 is returned, so the caller's own status check fails too.
    Picture get(const std::string& service, const std::string& method, const Params& params) {
        std::string target = "/krengine/rest/" + service + "/" + method + "?format=raw";
        for (const auto& [key, value] : params) {
            target += "&" + key + "=" + httplib::detail::encode_query_param(value);
        }
        auto client = standin_rest::clientFor(server().port());
        auto answer = client.Get(target);
        if (!answer) {
            ADD_FAILURE() << "no reply from " << method;
            return {};
        }
        return {answer->status, answer->get_header_value("Content-Type"), answer->body};
    }

    const standin::SpotCatalog& catalog() { return server().service<standin::SpotService>()->catalog(); }

    // Finds the station closest to one fixed position that the predicate accepts. The reference
    // points at a record of the server's catalogue, so its id can also be used in requests.
    const standin::SpotRecord& stationWhere(const std::function<bool(const standin::SpotRecord&)>& accept) {
        const standin::SpotRecord* found = catalog().nearest(37.8, -122.4, accept);
        EXPECT_NE(found, nullptr);
        return *found;
    }
};

TEST_F(GraphServiceTest, GraphsComeAsPicturesOfTheAskedSize) {
    const auto& station =
        stationWhere([](const standin::SpotRecord& s) { return s.type == 1 && s.status == 1; });
    const std::string id = std::to_string(station.id);
    struct Case {
        const char* name;
        Params params;
        std::uint32_t width;
        std::uint32_t height;
        int colourType;
    };
    // The expected size is the asked size times the scale: 640 by 300 at scale 2 gives 1280 by
    // 600, and 1520 by 620 at 0.2 gives 304 by 124. Only the first row gives both backgrounds an
    // opaque colour, so it alone expects colour type 2; 0x00ffffff has alpha 0 and leaves the
    // callout transparent. The last row also shows that a trailing comma in model_ids is accepted.
    const std::vector<Case> cases{
        {"line1 at scale 2",
         {{"graph_width", "640"},
          {"graph_height", "300"},
          {"scale", "2"},
          {"color_plot_bg", "0xffffff"},
          {"color_graph_bg", "0xffffff"}},
         1280,
         600,
         2},
        {"line2, the long window",
         {{"graph_width", "900"},
          {"graph_height", "270"},
          {"type", "line2"},
          {"time_start_offset_hours", "-36"},
          {"time_end_offset_hours", "36"}},
         900,
         270,
         6},
        {"bars in knots",
         {{"graph_width", "640"}, {"graph_height", "300"}, {"type", "bar"}, {"units_wind", "kts"}},
         640,
         300,
         6},
        {"the map's callout",
         {{"graph_width", "1520"},
          {"graph_height", "620"},
          {"scale", "0.2"},
          {"hide_arrows", "true"},
          {"color_plot_bg", "0x00ffffff"}},
         304,
         124,
         6},
        {"a window of texts",
         {{"graph_width", "300"},
          {"graph_height", "150"},
          {"time_start", "2014-03-04 16:00:00"},
          {"time_end", "2014-03-05 16:00:00"},
          {"model_ids", "3,1,"}},
         300,
         150,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is constant and the station id is known only at run time, so the id is added to
        // a copy.
        Params params = c.params;
        params.emplace_back("spot_id", id);
        const Picture picture = get("graph", "getGraph", params);
        ASSERT_EQ(picture.status, 200) << picture.body.substr(0, 200);
        EXPECT_EQ(picture.contentType, "image/png");
        const auto facts = readPng(picture.body);
        ASSERT_TRUE(facts) << "not a valid PNG";
        EXPECT_EQ(facts->width, c.width);
        EXPECT_EQ(facts->height, c.height);
        EXPECT_EQ(facts->colourType, c.colourType) << "RGB when opaque, RGBA with transparent parts";
    }
}

TEST_F(GraphServiceTest, ARepeatedPictureIsTakenFromTheCache) {
    const auto& station =
        stationWhere([](const standin::SpotRecord& s) { return s.type == 1 && s.status == 1; });
    const auto& cache = server().service<standin::GraphService>()->cache();
    // The order matters: the width is changed by its index further down.
    const Params graph{
        {"spot_id", std::to_string(station.id)}, {"graph_width", "400"}, {"graph_height", "200"}};
    Params first = graph;
    first.emplace_back("cache_buster", "1394020800.25");
    Params second = graph;
    second.emplace_back("cache_buster", "1394020801.5");
    const Picture drawn = get("graph", "getGraph", first);
    const Picture cached = get("graph", "getGraph", second);
    EXPECT_EQ(drawn.body, cached.body);
    // The first request misses and draws, the second hits. These exact counts need a graph cache
    // that no earlier request has used.
    EXPECT_EQ(cache.hits(), 1u);
    EXPECT_EQ(cache.entryCount(), 1u);

    Params larger = second;
    // Index 1 is graph_width. The new width is a miss, so the hits stay at 1 while the entries
    // grow to 2.
    larger[1].second = "500";
    get("graph", "getGraph", larger);
    EXPECT_EQ(cache.hits(), 1u);
    EXPECT_EQ(cache.entryCount(), 2u);
}

TEST(ImageCacheTest, AnAddressIsKeyedByWhatChangesThePicture) {
    // Builds a request by hand, with no server, as the key depends only on the request and the
    // period text passed beside it.
    auto requestOf = [](const std::string& query) {
        standin::Request request;
        request.path = "/krengine/rest/graph/getGraph";
        request.setQueryText(query);
        return request;
    };
    const std::string base =
        standin::ImageCache::keyFor(requestOf("spot_id=1&graph_width=10&tl_token=a"), "7");
    struct Case {
        const char* name;
        std::string query;
        const char* period;
        bool same;
    };
    // Parameters that don't change the picture, and the order of the others, must leave the key
    // alone. In the last row %0A decodes to a line feed, so the value of graph_width holds a line
    // break followed by text shaped like a length-prefixed tl_token entry (tl_token has 8
    // characters, a has 1). The request has no tl_token parameter, and its key must still differ
    // from the base.
    const std::vector<Case> cases{
        {"another cache buster and device",
         "spot_id=1&graph_width=10&tl_token=a&cache_buster=5&device_id=x&v=1.3", "7", true},
        {"another order", "graph_width=10&tl_token=a&spot_id=1", "7", true},
        {"another report period", "spot_id=1&graph_width=10&tl_token=a", "8", false},
        {"another size", "spot_id=1&graph_width=11&tl_token=a", "7", false},
        {"another session", "spot_id=1&graph_width=10&tl_token=b", "7", false},
        {"a value that looks like a key", "spot_id=1&graph_width=10%0A8:tl_token1:a", "7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(standin::ImageCache::keyFor(requestOf(c.query), c.period) == base, c.same);
    }

    // Two pictures of 60 bytes make 120 and exceed the limit of 100, so storing b pushes a out.
    // The second request for b is a hit, which leaves 2 drawings; asking for a again makes the
    // third.
    standin::ImageCache small(100);
    int drawn = 0;
    auto draw = [&] {
        ++drawn;
        return std::string(60, 'x');
    };
    small.findOrDraw("a", draw);
    small.findOrDraw("b", draw);
    small.findOrDraw("b", draw);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(small.entryCount(), 1u) << "the least recently used picture goes beyond the limit";
    small.findOrDraw("a", draw);
    EXPECT_EQ(drawn, 3);
}

TEST(ImageCacheTest, ALowerLimitDropsTheOldestPicturesAtOnceAndHoldsAfterwards) {
    standin::ImageCache cache(1000);
    int drawn = 0;
    auto draw = [&] {
        ++drawn;
        return std::string(60, 'x');
    };
    for (const char* key : {"a", "b", "c", "d", "e"}) {
        cache.findOrDraw(key, draw);
    }
    // Using a again makes it the newest although it was stored first. From newest to oldest the
    // order is now a, e, d, c, b, which tells eviction by last use from eviction by age of
    // storing.
    cache.findOrDraw("a", draw);
    ASSERT_EQ(cache.entryCount(), 5u);

    // Two pictures take 120 bytes and fit into 130, a third would make 180. The surplus must go
    // during this call, not at the next drawing.
    cache.setLimitBytes(130);
    EXPECT_EQ(cache.entryCount(), 2u) << "only the two most recently used fit";
    cache.findOrDraw("a", draw);
    cache.findOrDraw("e", draw);
    EXPECT_EQ(drawn, 5) << "the most recently used pictures are the ones kept";

    // Pictures for ever new addresses, as a clock moving through report
    // periods asks for, never take it past the lower limit.
    for (int period = 0; period < 50; ++period) {
        cache.findOrDraw("graph@" + std::to_string(period), draw);
        EXPECT_LE(cache.entryCount(), 2u);
    }
    // The count is 5 first drawings, 50 for the loop's new addresses and 1 for d, which was
    // dropped when the limit fell.
    cache.findOrDraw("d", draw);
    EXPECT_EQ(drawn, 56) << "a dropped picture is drawn again";
}

TEST_F(GraphServiceTest, PicturesThatCannotBeDrawnAreRefused) {
    // A refusal has two codes, the HTTP status and the status inside the JSON envelope that comes
    // in place of a picture. They are listed separately because one HTTP code goes with several
    // envelope codes: 400 covers both invalidParameter and invalidToken.
    struct Case {
        const char* name;
        const char* method;
        Params params;
        int httpStatus;
        int status;
    };
    // The rows about a missing spot give a usable size, so the 404 comes from the spot and not
    // from the size check. The favourite is asked for without any token, hence invalidToken. An
    // offset of -720 hours starts the window 30 days back.
    const std::vector<Case> cases{
        {"no size", "getGraph", {{"spot_id", "1233"}}, 400, Envelope::invalidParameter},
        {"size 0",
         "getGraph",
         {{"spot_id", "1233"}, {"graph_width", "0"}, {"graph_height", "10"}},
         400,
         Envelope::invalidParameter},
        {"too large",
         "getGraph",
         {{"spot_id", "1233"}, {"graph_width", "100000"}, {"graph_height", "100"}},
         400,
         Envelope::invalidParameter},
        {"too many pixels",
         "getGraph",
         {{"spot_id", "1233"}, {"graph_width", "8000"}, {"graph_height", "8000"}, {"scale", "1"}},
         400,
         Envelope::invalidParameter},
        {"scale 0",
         "getGraph",
         {{"spot_id", "1233"}, {"graph_width", "100"}, {"graph_height", "50"}, {"scale", "0"}},
         400,
         Envelope::invalidParameter},
        {"window ends first",
         "getGraph",
         {{"spot_id", "1233"},
          {"graph_width", "100"},
          {"graph_height", "50"},
          {"time_start_offset_hours", "6"},
          {"time_end_offset_hours", "-6"}},
         400,
         Envelope::invalidParameter},
        {"window of a month",
         "getGraph",
         {{"spot_id", "1233"},
          {"graph_width", "100"},
          {"graph_height", "50"},
          {"time_start_offset_hours", "-720"}},
         400,
         Envelope::invalidParameter},
        {"not a png",
         "getGraph",
         {{"spot_id", "1233"}, {"graph_width", "100"}, {"graph_height", "50"}, {"image_format", "gif"}},
         400,
         Envelope::invalidParameter},
        {"no spot",
         "getGraph",
         {{"spot_id", "99999999"}, {"graph_width", "100"}, {"graph_height", "50"}},
         404,
         Envelope::notFound},
        {"no place",
         "getGraph",
         {{"graph_width", "100"}, {"graph_height", "50"}},
         400,
         Envelope::invalidParameter},
        {"favourite of nobody",
         "getGraph",
         {{"fav_spot_id", "9001"}, {"graph_width", "100"}, {"graph_height", "50"}},
         400,
         Envelope::invalidToken},
        {"gauge without size", "getGauge", {{"wind_speed", "12"}}, 400, Envelope::invalidParameter},
        {"gauge too large",
         "getGauge",
         {{"width", "5000"}, {"height", "100"}, {"wind_speed", "12"}},
         400,
         Envelope::invalidParameter},
        {"gauge of no spot",
         "getGauge",
         {{"width", "100"}, {"height", "100"}, {"spot_id", "99999999"}},
         404,
         Envelope::notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = get("graph", c.method, c.params);
        EXPECT_EQ(picture.status, c.httpStatus);
        EXPECT_EQ(standin_rest::statusOf(nlohmann::json::parse(picture.body, nullptr, false)), c.status);
    }
}

TEST_F(GraphServiceTest, AGraphShowsWhatTheStationReports) {
    // Read once and handed to every call below; a second reading of the clock could fall past a
    // new report and make the exact time comparisons fail.
    const double now = fnd::Clock::now();
    const double start = now - 6 * 3600.0;
    const double end = now + 6 * 3600.0;
    // A reporting station: its last reading is the one the spot service
    // gives, in the graph's unit, and the forecast runs on from there.
    const auto& reporting =
        stationWhere([](const standin::SpotRecord& s) { return s.type == 1 && s.status == 1; });
    const auto latest = standin::WeatherModel::latestReading(reporting, now);
    ASSERT_TRUE(latest && latest->average);
    // The series is in knots, so the station's own average has to go through the same unit
    // conversion before the two are compared.
    auto series = standin::WindSeries::forPlace(standin::WeatherPlace::ofSpot(reporting), start, end, now,
                                                "kts", 0, false, 640);
    ASSERT_FALSE(series.observed.empty());
    EXPECT_EQ(series.observed.back().time, latest->time);
    EXPECT_DOUBLE_EQ(*series.observed.back().average, standin::Units::wind(*latest->average, "kts"));
    EXPECT_GE(series.observed.front().time, start);
    ASSERT_FALSE(series.forecast.empty());
    // The forecast may begin up to an hour before now, so its first point can lie earlier than the
    // present.
    EXPECT_GE(series.forecast.front().time, now - 3600.0);
    EXPECT_LE(series.forecast.back().time, end);
    EXPECT_FALSE(series.forecastName.empty());

    // A late station's readings stop with its last one, hours ago.
    const auto& late =
        stationWhere([](const standin::SpotRecord& s) { return s.type == 1 && s.status == 7; });
    series = standin::WindSeries::forPlace(standin::WeatherPlace::ofSpot(late), start, end, now, "mph", 0,
                                           false, 640);
    ASSERT_FALSE(series.observed.empty());
    EXPECT_EQ(series.observed.back().time, standin::WeatherModel::latestReading(late, now)->time);
    // The 600 seconds are slack for the report interval. With lateHours at 3, the last reading
    // must be older than 2 hours 50 minutes.
    EXPECT_LT(series.observed.back().time, now - late.lateHours * 3600.0 + 600.0);

    // A station that is down and a tide station show no wind of their own.
    for (int kind : {0, 1}) {
        // Kind 0 looks for a wind station with status 4, kind 1 for a spot of type 10; both must
        // give an empty list of readings.
        const auto& silent = stationWhere([kind](const standin::SpotRecord& s) {
            return kind == 0 ? (s.type == 1 && s.status == 4) : s.type == 10;
        });
        series = standin::WindSeries::forPlace(standin::WeatherPlace::ofSpot(silent), start, end, now, "mph",
                                               0, false, 640);
        EXPECT_TRUE(series.observed.empty()) << "spot " << silent.id;
    }

    // A forecast point shows the model's values as readings only when asked.
    const auto point = standin::WeatherPlace::atPosition(37.9, -122.6, catalog());
    EXPECT_TRUE(standin::WindSeries::forPlace(point, start, end, now, "mph", 0, false, 640).observed.empty());
    const auto virtualReadings =
        standin::WindSeries::forPlace(point, start, end, now, "mph", 0, true, 640).observed;
    // Six hours back from now always hold at least six whole hours: from 04:40 to 10:40 these are
    // 5 to 10 o'clock, and from 04:00 to 10:00 there are seven.
    EXPECT_GE(virtualReadings.size(), 6u) << "one an hour";
    for (const standin::WindSample& sample : virtualReadings) {
        EXPECT_LE(sample.time, now);
        EXPECT_EQ(std::fmod(sample.time, 3600.0), 0.0);
    }
}

// The application shows a graph's first 26 points below its head as a
// fixed strip beside the plot it scrolls. Wherever the first hour falls,
// no hour label reaches into that strip, where part of it would stay while
// the rest scrolls away.
TEST_F(GraphServiceTest, NoHourLabelReachesIntoTheFixedAxisStrip) {
    const auto& reporting =
        stationWhere([](const standin::SpotRecord& s) { return s.type == 1 && s.status == 1; });
    const auto place = standin::WeatherPlace::ofSpot(reporting);
    // Labels come every few hours of local time: starts a quarter of an
    // hour apart over six hours put the first one everywhere near the left.
    const double offset = place.utcOffsetHours * 3600.0;
    // Finds the start of the local day as a UTC time: the offset is added, the sum is cut to a
    // whole day, and the offset is taken off again. At -8 hours the result lies at 08:00 UTC.
    const double day = std::floor((fnd::Clock::now() + offset) / 86400.0) * 86400.0 - offset;
    constexpr double kScale = 2;
    constexpr double kHoursBand = 16;
    // Gives 24 starts, from 0 to 5 hours 45 minutes past local noon of the day before.
    for (double past = 0; past < 6 * 3600.0; past += 900) {
        SCOPED_TRACE(past);
        const double start = day - 12 * 3600.0 + past;
        const auto series = standin::WindSeries::forPlace(place, start, start + 24 * 3600.0,
                                                          start + 12 * 3600.0, "mph", 0, false, 500);
        // The canvas is 1000 by 540 pixels for a graph of 500 by 270 points. Pixel positions below
        // are therefore points times the scale.
        standin::Canvas canvas(static_cast<int>(500 * kScale), static_cast<int>(270 * kScale), kScale);
        standin::WindGraph::paint(canvas, {}, series);
        int marked = 0;
        // Scans the corner where the hours band meets the fixed strip: rows 508 to 539 and columns
        // 0 to 51. With the default style nothing else is painted there, so any alpha above 0
        // belongs to a label.
        for (int y = static_cast<int>((270 - kHoursBand) * kScale); y < canvas.pixelHeight(); ++y) {
            for (int x = 0; x < static_cast<int>(26 * kScale); ++x) {
                marked += canvas.pixel(x, y).alpha > 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(marked, 0) << "pixels of an hour label in the strip";
    }
}

TEST_F(GraphServiceTest, GaugesShowADialOrAStatusDot) {
    const auto& reporting =
        stationWhere([](const standin::SpotRecord& s) { return s.type == 1 && s.status == 1; });
    const auto& down =
        stationWhere([](const standin::SpotRecord& s) { return s.type == 1 && s.status == 4; });
    struct Case {
        const char* name;
        Params params;
        std::uint32_t side;
    };
    // The dial can be fed by values in the query or by a spot's own report. A spot that is down
    // still gets a picture of the asked size with status 200, not a refusal.
    const std::vector<Case> cases{
        {"values", {{"width", "300"}, {"height", "300"}, {"wind_speed", "12.5"}, {"wind_dir", "225"}}, 300},
        {"dot", {{"width", "200"}, {"height", "200"}, {"type", "dot"}, {"message_code", "2"}}, 200},
        {"a reporting spot",
         {{"width", "150"}, {"height", "150"}, {"spot_id", std::to_string(reporting.id)}},
         150},
        {"a spot that is down",
         {{"width", "150"}, {"height", "150"}, {"spot_id", std::to_string(down.id)}},
         150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = get("graph", "getGauge", c.params);
        ASSERT_EQ(picture.status, 200) << picture.body.substr(0, 200);
        const auto facts = readPng(picture.body);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->width, c.side);
        EXPECT_EQ(facts->height, c.side);
    }

    // The dot has its colour where the dial would be; the background whose
    // colour is the transparent one is transparent.
    standin::WindGaugeStyle dot;
    dot.dot = true;
    dot.radius = 20;
    dot.dotColour = *standin::Rgba::fromHex("0xc0c0c0");
    standin::Canvas canvas(100, 100, 1);
    standin::WindGauge::paint(canvas, dot, {});
    EXPECT_EQ(canvas.pixel(0, 0).alpha, 0.0);
    // The sample lies 10 pixels above the middle of the canvas and must still be inside the dot of
    // radius 20. 0xc0 / 255 is about 0.753, and the tolerance leaves room for rounding.
    const standin::Rgba middle = canvas.pixel(50, 40);
    EXPECT_NEAR(middle.red, 0xc0 / 255.0, 0.01);
    EXPECT_NEAR(middle.alpha, 1.0, 0.01);
    EXPECT_EQ(standin::WindGauge::statusText(4), "Down");
}

TEST_F(GraphServiceTest, TilesShowTheSpotsAsDotsColouredByTheirWind) {
    // Zoom 9 around the San Francisco Bay.
    const int zoom = 9;
    // At zoom 9 the world is 512 tiles wide, each 360 / 512 = 0.703 degrees, so column 81 runs
    // from about -123.05 to -122.34 degrees of longitude.
    const int x = 81;
    const int y = 197;
    const double now = fnd::Clock::now();
    standin::SpotTileRequest tile;
    tile.x = x;
    tile.y = y;
    tile.zoom = zoom;
    tile.dotRadius = 4;
    standin::Canvas canvas(standin::SpotTile::kTileSize, standin::SpotTile::kTileSize, 1);
    ASSERT_GT(standin::SpotTile::paint(canvas, tile, catalog(), now), 5);

    // The last-drawn (highest-ranked) station of the tile shows its wind.
    const double world = 256.0 * (1 << zoom);
    const standin::SpotRecord* top = nullptr;
    for (const standin::SpotRecord* spot : catalog().inBox(37.0, -123.1, 38.2, -121.8)) {
        // Web Mercator position of the spot within the tile, worked out here independently of the
        // painter. The world is 256 * 512 = 131072 pixels wide; longitude -122.7 falls at about
        // 20862, and less the tile's left edge at 81 * 256 = 20736 that is column 126.
        const double px = (spot->longitude() + 180.0) / 360.0 * world - x * 256.0;
        const double lat = spot->latitude() * std::numbers::pi / 180.0;
        const double py =
            (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * world -
            y * 256.0;
        // The margin of 8 pixels keeps a dot of radius 4 wholly inside the tile. The highest rank
        // is taken because a lower-ranked dot may be partly covered by one drawn after it.
        if (spot->type == 1 && px > 8 && px < 248 && py > 8 && py < 248 && (!top || spot->rank > top->rank)) {
            top = spot;
        }
    }
    ASSERT_NE(top, nullptr);
    const double px = (top->longitude() + 180.0) / 360.0 * world - x * 256.0;
    const double lat = top->latitude() * std::numbers::pi / 180.0;
    const double py =
        (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * world - y * 256.0;
    // Uses the same time as the painting above, so the expected colour comes from the same report.
    // A station with no average is expected in the grey given below.
    const auto reading = standin::WeatherModel::latestReading(*top, now);
    const standin::Rgba expected = reading && reading->average
                                       ? standin::SpotTile::colourForWind(*reading->average)
                                       : *standin::Rgba::fromHex("0x9e9e9e");
    const standin::Rgba dot = canvas.pixel(static_cast<int>(px), static_cast<int>(py));
    EXPECT_NEAR(dot.red, expected.red, 0.02);
    EXPECT_NEAR(dot.green, expected.green, 0.02);
    EXPECT_NEAR(dot.blue, expected.blue, 0.02);
    EXPECT_EQ(canvas.pixel(0, 255).alpha, 0.0) << "the map shows through between the dots";

    // Over the wire, with the client's keys, and the tiles that are none.
    const Picture picture =
        get("map", "getMapTile",
            {{"spot_types", "1"}, {"spot_size", "6"}, {"bg", "0"}, {"x", "81"}, {"y", "197"}, {"zoom", "9"}});
    ASSERT_EQ(picture.status, 200);
    const auto facts = readPng(picture.body);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 256u);
    EXPECT_EQ(facts->colourType, 6);
    // At zoom 9 the columns run from 0 to 511, so 512 is the first one outside. The other rows
    // have a negative column, a zoom that is too deep, no zoom at all, an oversized dot and spot
    // types that aren't numbers.
    for (const Params& bad :
         std::vector<Params>{{{"x", "512"}, {"y", "1"}, {"zoom", "9"}},
                             {{"x", "-1"}, {"y", "1"}, {"zoom", "9"}},
                             {{"x", "0"}, {"y", "0"}, {"zoom", "40"}},
                             {{"x", "0"}, {"y", "0"}},
                             {{"x", "0"}, {"y", "0"}, {"zoom", "1"}, {"spot_size", "500"}},
                             {{"x", "0"}, {"y", "0"}, {"zoom", "1"}, {"spot_types", "a,b"}}}) {
        EXPECT_EQ(get("map", "getMapTile", bad).status, 400);
    }
}

TEST(StandinColourTest, ServerColourTextsAreRead) {
    struct Case {
        const char* text;
        std::optional<standin::Rgba> colour;
    };
    // Eight digits start with the alpha: 0x80 gives 128 / 255, about 0.5, and 00 is fully
    // transparent. Six digits mean an opaque colour. The prefix may be 0x, 0X, # or absent, but
    // five digits, other letters and an empty text give no colour.
    const std::vector<Case> cases{
        {"0xffffff", standin::Rgba{1, 1, 1, 1}},
        {"0x00ffffff", standin::Rgba{1, 1, 1, 0}},
        {"0X80FF0000", standin::Rgba{1, 0, 0, 128 / 255.0}},
        {"#2b2b2b", standin::Rgba::fromBytes(0x2b, 0x2b, 0x2b)},
        {"c0c0c0", standin::Rgba::fromBytes(0xc0, 0xc0, 0xc0)},
        {"0xfffff", std::nullopt},
        {"0xgggggg", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(standin::Rgba::fromHex(c.text), c.colour);
    }
}

} // namespace graph_service_test
