/*
 * Checks tide predictions over HTTP, as JSON events and as PNG graphs, and directly on the tide
 * model. The set-up takes tide stations near one bay and one weather station from the catalogue of
 * the running server. The tests address them by id in a request or hand their records to the
 * model. The records are borrowed from that catalogue, so they are used only while the fixture's
 * server exists.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "StandinClient.h"
#include "platform/foundation/Clock.h"
#include "support/StandinServerFixture.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"
#include "tools/standin-server/TideModel.h"
#include "tools/standin-server/TimeText.h"

namespace tide_service_test {

// Width and height from a PNG's header, or (0, 0) for anything else.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& bytes) {
    // The 24 bytes are the signature (8), the header chunk's length and type (4 + 4), then width
    // and height (4 + 4). Checking the size first keeps word(20) within the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return {0, 0};
    }
    // Reads four bytes with the highest first: 00 00 0C 00 gives 3072.
    auto word = [&bytes](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return {word(16), word(20)};
}

class TideServiceTest : public velmora::test::StandinServerTest {
protected:
    void SetUp() override {
        StandinServerTest::SetUp();
        const auto& catalog = server().service<standin::SpotService>()->catalog();
        // San Francisco Bay: a dense coast with tide stations.
        for (const auto& found : catalog.within(37.8, -122.45, 150)) {
            if (found.spot->type == standin::SpotCodes::tideStation) {
                stations.push_back(found.spot);
            }
        }
        // The model test needs a second station as neighbour, and the others take front(). Failing
        // fatally here keeps the test bodies from indexing a vector that is too short.
        ASSERT_GE(stations.size(), 2u) << "the data set has tide stations on that coast";
        // Takes the first weather station anywhere in the catalogue. The pointer stays null if
        // there is none, which the error page test checks before using it.
        for (const auto& spot : catalog.spots()) {
            if (spot.type == standin::SpotCodes::weatherStation) {
                weatherStation = &spot;
                break;
            }
        }
    }

    httplib::Result get(const std::string& target) {
        auto client = standin_rest::clientFor(server().port());
        return client.Get(target);
    }

    std::vector<const standin::SpotRecord*> stations;
    const standin::SpotRecord* weatherStation = nullptr;
};

TEST_F(TideServiceTest, EventsAlternateHighAndLowOverTheComingDaysInLocalTime) {
    const standin::SpotRecord& station = *stations.front();
    const auto answer = get("/cgi-bin/tideJSON?location_id=" + std::to_string(station.id));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const auto reply = nlohmann::json::parse(answer->body, nullptr, false);
    ASSERT_TRUE(reply.contains("tideEvents"));
    const auto& events = reply["tideEvents"];
    // Semi-diurnal or mixed: three or four turns a day over three days;
    // diurnal places have about two.
    EXPECT_GE(events.size(), 5u);
    // Two turns a day over three days make 6 and four make 12, so the bounds leave a little slack
    // on both sides.
    EXPECT_LE(events.size(), 14u);

    // The events carry local dates, so today must be the station's day as well: at 02:00 UTC on
    // the 6th, a place at -8 still has the 5th.
    const int offset = standin::GeoMath::utcOffsetHours(station.longitude());
    const std::string today = standin::TimeText::local(fnd::Clock::now(), offset).substr(0, 10);
    const std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d (GMT[+-]\d+|UTC))");
    std::string previous;
    // Extreme starting values make the final comparison fail if either kind of event is absent.
    // Otherwise these hold the last high and the last low.
    double lastHigh = -1e9;
    double lastLow = 1e9;
    for (const auto& event : events) {
        SCOPED_TRACE(event.dump());
        const std::string dateTime = event.value("dateTime", "");
        EXPECT_TRUE(std::regex_match(dateTime, shape));
        EXPECT_GE(dateTime.substr(0, 10), today) << "from today on";
        // Comparing text gives time order because the fields run from year to minute with leading
        // zeros. The first event passes against the empty string.
        EXPECT_GT(dateTime, previous) << "in time order";
        previous = dateTime;
        const std::string name = event.value("eventName", "");
        EXPECT_TRUE(name == "High Tide" || name == "Low Tide");
        // stod stops at the unit, so "5.2 ft" reads as 5.2. The default "0" avoids an exception on
        // a missing value, which the next check then reports for its lack of a unit.
        const double value = std::stod(event.value("eventValue", "0"));
        EXPECT_NE(event.value("eventValue", "").find(" ft"), std::string::npos);
        (name == "High Tide" ? lastHigh : lastLow) = value;
    }
    EXPECT_GT(lastHigh, lastLow);
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_NE(events[i]["eventName"], events[i - 1]["eventName"]) << "highs and lows alternate";
    }
}

TEST_F(TideServiceTest, TheModelTurnsAtItsEventsAndVariesAlongTheCoast) {
    const auto model = standin::TideModel::forStation(*stations.front());
    const double start = fnd::Clock::now();
    const auto events = model.events(start, start + 2 * 86400.0);
    ASSERT_FALSE(events.empty());
    for (const auto& event : events) {
        // Samples half an hour to each side. A point on a rising slope would have a higher sample
        // after it and fail as a high, and a swapped high flag fails too.
        const double before = model.heightAt(event.time - 1800);
        const double after = model.heightAt(event.time + 1800);
        if (event.high) {
            EXPECT_GT(event.height, std::max(before, after));
        } else {
            EXPECT_LT(event.height, std::min(before, after));
        }
    }
    // Neighbours agree roughly; a far coast has its own tide.
    const auto neighbour = standin::TideModel::forStation(*stations[1]);
    const auto farAway = standin::TideModel::forPosition(-33.9, 151.2, 7);
    // Index 0 must mean the same constituent in all three models for these comparisons to hold.
    // With an amplitude of 0.5 here, the neighbour's must lie between 0.2 and 0.8.
    const double m2 = model.constituents()[0].amplitude;
    EXPECT_LT(std::abs(neighbour.constituents()[0].amplitude - m2), m2 * 0.6);
    EXPECT_NE(farAway.constituents()[0].phase, model.constituents()[0].phase);
}

TEST_F(TideServiceTest, TheGraphIsAPngOfTheAskedSize) {
    const std::string id = std::to_string(stations.front()->id);
    struct Case {
        const char* query;
        std::uint32_t width;
        std::uint32_t height;
    };
    // The last case shows the limits: a width of 99999 comes out as 4096 and a height of 0 as 1.
    // The first carries an extra parameter that must not disturb the size.
    const std::vector<Case> cases = {
        {"&width=960&height=200&cache-buster=1765000000.123456", 960, 200},
        {"&width=3072&height=360", 3072, 360},
        {"&width=99999&height=0", 4096, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto answer = get("/cgi-bin/tide.png?station_id=" + id + c.query);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(pngSize(answer->body), std::make_pair(c.width, c.height));
    }
}

TEST_F(TideServiceTest, AStationThatIsNoTideStationGetsAnErrorPage) {
    ASSERT_NE(weatherStation, nullptr);
    // Covers a real station of the wrong type, no id at all and an id that is no number. The plain
    // literals are wrapped in std::string because a braced list in a range-for needs one element
    // type.
    for (const std::string& target : {"/cgi-bin/tideJSON?location_id=" + std::to_string(weatherStation->id),
                                      std::string("/cgi-bin/tideJSON"),
                                      std::string("/cgi-bin/tide.png?station_id=abc&width=10&height=10"),
                                      "/cgi-bin/tide.png?station_id=" + std::to_string(weatherStation->id)}) {
        SCOPED_TRACE(target);
        const auto answer = get(target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html");
    }
}

} // namespace tide_service_test
