/*
 * Checks how the graph, gauge and forecast map records turn their fields into query pairs. Each
 * test fills a record through its setters, calls queryParameters and compares the resulting list,
 * in which the order of the pairs matters as well as their text. No server takes part.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/server/ForecastMap.h"
#include "Classes/server/Gauge.h"
#include "Classes/server/Graph.h"

namespace image_request_records_test {

using Pairs = fnd::UrlEscape::Pairs;

TEST(ImageRequestRecordsTest, SendsTheSizeAlwaysAndOtherFieldsOnlyWhenSet) {
    struct Case {
        const char* name;
        std::function<void(Graph&)> set;
        Pairs expected;
    };
    const Case cases[] = {
        {"a spot's graph",
         [](Graph& g) {
             // The width is set before the height, yet graph_height comes first in the result: the
             // record fixes the order, not the caller.
             g.setSpot_id(5);
             g.setWidth(800);
             g.setHeight(650);
         },
         {{"spot_id", "5"}, {"graph_height", "650"}, {"graph_width", "800"}, {"image_format", "png"}}},
        {"flags set to 0 send false, the past is negative, models end with a comma",
         [](Graph& g) {
             g.setLatitude(37.5);
             g.setLongitude(-122.25);
             g.setHeight(100);
             g.setWidth(200);
             g.setTime_start_offset_hours(-6);
             // The ids are doubles but go out without a fraction, each followed by a comma, so 3
             // and 4 become "3,4,".
             g.setModel_ids(std::vector<double>{3, 4});
             g.setType("line1");
             g.setColor_axes("0xffffff");
             // Setting a flag to false is not the same as leaving it unset. Here "false" is sent,
             // while the first case has no hide_arrows pair at all.
             g.setHide_arrows(false);
             g.setHide_labels(true);
         },
         {{"lat", "37.5"},
          {"lon", "-122.25"},
          {"graph_height", "100"},
          {"graph_width", "200"},
          {"time_start_offset_hours", "-6"},
          {"model_ids", "3,4,"},
          {"type", "line1"},
          {"color_axes", "0xffffff"},
          {"hide_arrows", "false"},
          {"hide_labels", "true"},
          {"image_format", "png"}}},
        {"nothing set",
         [](Graph&) {},
         {{"graph_height", "0"}, {"graph_width", "0"}, {"image_format", "png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph;
        c.set(graph);
        EXPECT_EQ(graph.queryParameters(), c.expected);
    }
}

TEST(ImageRequestRecordsTest, GaugeRadiusAndFontFollowTheSmallerSide) {
    struct Case {
        double width;
        double height;
        const char* radius;
        const char* fontSize;
    };
    // The radius is half the smaller side less 30: 150 / 2 - 30 = 45, whichever side is the 150. A
    // side of 61 gives 0.5, sent as "0", and a side of 20 gives -20, so small gauges are not held
    // at zero.
    const Case cases[] = {
        {200, 150, "45", "18"}, {150, 200, "45", "18"}, {61, 300, "0", "7"}, {20, 20, "-20", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
        Gauge gauge;
        gauge.setSpot_id(1001);
        gauge.setWidth(c.width);
        gauge.setHeight(c.height);
        const Pairs pairs = gauge.queryParameters();
        // Stops the case here if the list is shorter, because positions 3 to 5 are read below.
        ASSERT_EQ(pairs.size(), 6u);
        EXPECT_EQ(pairs[3], (std::pair<std::string, std::string>{"radius", c.radius}));
        EXPECT_EQ(pairs[4], (std::pair<std::string, std::string>{"font_size_px", c.fontSize}));
        EXPECT_EQ(pairs[5].second, "png");
    }
}

TEST(ImageRequestRecordsTest, ForecastMapSendsEveryFieldWithTheFixedArrowsAndLegend) {
    ForecastMap map;
    map.setCenterLat(37.5);
    map.setCenterLon(-122.5);
    map.setZoom(8);
    map.setWidth(640);
    map.setHeight(480);
    map.setModel_id(7);
    map.setDate("2014-03-05 15:00:00");
    // The last pairs do not come from setters: type is the argument given to queryParameters, and
    // the arrow, legend and image format values are the record's own.
    const Pairs expected = {{"centerLat", "37.5"},
                            {"centerLon", "-122.5"},
                            {"zoom", "8"},
                            {"width", "640"},
                            {"height", "480"},
                            {"model_id", "7"},
                            {"date", "2014-03-05 15:00:00"},
                            {"wind_arrow_radius", "20"},
                            {"wind_arrows", "4"},
                            {"display_legend", "false"},
                            {"type", "1"},
                            {"image_format", "png"}};
    EXPECT_EQ(map.queryParameters("1"), expected);
}

} // namespace image_request_records_test
