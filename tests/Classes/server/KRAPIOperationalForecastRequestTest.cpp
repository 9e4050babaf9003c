#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableOperationalForecasts.h"
#include "Classes/server/KRAPIGetOperationalForecast.h"
#include "Classes/server/KRApplicationServices.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace forecast_request_test {

constexpr const char* kForecastListPath = "/krengine/rest/forecast/getAvailableOperationalForecasts";
constexpr const char* kForecastPath = "/krengine/rest/forecast/getOperationalForecast";

class ForecastDelegate {
public:
    void succeeded() { ++successes; }
    void failed() { ++failures; }
    int calls() const { return successes + failures; }
    int successes = 0;
    int failures = 0;
};

// The main thread writes the position, so nothing may read it elsewhere.
class LocatedServices : public KRApplicationServices {
public:
    // Notes a call from the wrong thread in a flag instead of failing on the spot, so the test can
    // judge it once the request is done. The fixed position comes back in the query as center_lat
    // 37.8 and center_lon -122.45.
    std::optional<Coordinate> lastKnownLocation() override {
        if (!fnd::MainLoop::main().isMainThread()) {
            readOffTheMainThread = true;
        }
        return Coordinate{37.8, -122.45};
    }
    // Atomic because a worker could set it while the test thread reads it.
    std::atomic<bool> readOffTheMainThread{false};
};

class KRAPIOperationalForecastRequestTest : public velmora::test::StandinServerTest {
protected:
    // The current services are process-wide, so a LocatedServices left behind would give later
    // tests a location they did not ask for.
    void TearDown() override {
        KRApplicationServices::setCurrent(nullptr);
        StandinServerTest::TearDown();
    }

    // Waits for either callback, so a failed request shows up as a wrong success count and not as
    // a timeout. The local shared_ptr keeps the counters alive while the loop is pumped. A timeout
    // leaves only this function: ASSERT_TRUE returns from run(), and the calling test carries on
    // with its next line.
    template <typename Request> void run(const std::shared_ptr<Request>& request) {
        auto delegate = std::make_shared<ForecastDelegate>();
        request->setDelegate(delegate, &ForecastDelegate::succeeded, &ForecastDelegate::failed);
        KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return delegate->calls() == 1; }));
        EXPECT_EQ(delegate->successes, 1);
    }

    // Gives the query of the newest request to this path. The map holds one value for a key, so a
    // key sent twice cannot be noticed here. With nothing recorded it marks the test as failed and
    // returns an empty map, which lets the caller continue.
    std::map<std::string, std::string> lastQuery(const char* path) {
        const auto sent = server().recordedRequests(path);
        if (sent.empty()) {
            ADD_FAILURE() << "nothing was sent to " << path;
            return {};
        }
        return {sent.back().queryPairs.begin(), sent.back().queryPairs.end()};
    }

    // gtest builds a new fixture object for each test, so no two tests share this home. As a
    // member it exists before SetUp() and lasts until after TearDown().
    velmora::test::TempHome home;
};

TEST_F(KRAPIOperationalForecastRequestTest, TheListIsAskedForUpToTheFirstMissingValue) {
    struct Case {
        const char* name;
        bool located;
        std::optional<double> maxLon;
        // The keys that must be in the query; those of the seven in the list below that are not
        // named here must be absent.
        std::vector<std::string> sent;
    };
    // The keys form a chain that stops at the first value that is not there. Without a maximum
    // longitude, min_lon is left out although it is set to -123.5, and so are the centre and the
    // type although a location is known. Without a location the four bounds still go out, but
    // type, which comes after the centre, does not.
    const std::vector<Case> cases{
        {"before the first location fix", false, -121.0, {"max_lat", "min_lat", "max_lon", "min_lon"}},
        {"with a location fix",
         true,
         -121.0,
         {"max_lat", "min_lat", "max_lon", "min_lon", "center_lat", "center_lon", "type"}},
        {"without an eastern bound", true, std::nullopt, {"max_lat", "min_lat"}},
    };
    const std::vector<std::string> every{"max_lat",    "min_lat",    "max_lon", "min_lon",
                                         "center_lat", "center_lon", "type"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The null pointer matters as much as the object: passing it to setCurrent() also removes
        // whatever services were installed before.
        const auto located = c.located ? std::make_shared<LocatedServices>() : nullptr;
        KRApplicationServices::setCurrent(located);
        auto request = KRAPIGetAvailableOperationalForecasts::initWithToken();
        request->setMinLat(37.0);
        request->setMaxLat(38.5);
        request->setMinLon(-123.5);
        request->setMaxLon(c.maxLon);
        run(request);
        auto query = lastQuery(kForecastListPath);
        for (const std::string& key : every) {
            const bool expected = std::find(c.sent.begin(), c.sent.end(), key) != c.sent.end();
            EXPECT_EQ(query.count(key), expected ? 1u : 0u) << key;
        }
        // operator[] on the map inserts an empty value for a missing key, so the key counts above
        // have to be taken before these lookups.
        if (query.count("center_lat") != 0) {
            EXPECT_EQ(query["center_lat"], "37.8");
            EXPECT_EQ(query["center_lon"], "-122.45");
            EXPECT_EQ(query["type"], "all");
        }
        EXPECT_EQ(query["max_lat"], "38.5");
        if (located) {
            EXPECT_FALSE(located->readOffTheMainThread) << "the position was read on a worker";
        }
    }

    // The whole world holds every forecast of the stand-in, in its order.
    auto world = KRAPIGetAvailableOperationalForecasts::initWithToken();
    world->setMinLat(-80.0);
    world->setMaxLat(80.0);
    world->setMinLon(-180.0);
    world->setMaxLon(180.0);
    run(world);
    // Stops the test here if no list was read, since the comparison below dereferences it.
    ASSERT_TRUE(world->forecastsArray());
    using Entry = KRAPIGetAvailableOperationalForecasts::ForecastEntry;
    EXPECT_EQ(*world->forecastsArray(),
              (std::vector<Entry>{{"812", "San Francisco Bay", "daily"},
                                  {"813", "San Francisco Bay Extended", "extended"},
                                  {"820", "Southern North Sea", "daily"},
                                  {"821", "Southern North Sea Extended", "extended"},
                                  {"830", "Sydney Coast", "daily"},
                                  {"840", "Western Mediterranean", "daily"},
                                  {"841", "Western Mediterranean Extended", "extended"}}));
}

TEST_F(KRAPIOperationalForecastRequestTest, AForecastTellsWhetherItsPartsAreInSeason) {
    // The test clock stands on 5 March 2014.
    struct Case {
        const char* name;
        std::int64_t id;
        // One status for each part, the daily parts first and the extended ones after them.
        std::vector<std::string> statuses;
    };
    // Forecast 840 shows the order: its daily part gives "active" and its extended part
    // "inactive". Forecast 830 also yields two entries, but both come from daily parts.
    const std::vector<Case> cases{
        {"in season", 812, {"active", "active"}},
        {"out of season", 820, {"inactive", "inactive"}},
        {"daily in season, extended not", 840, {"active", "inactive"}},
        {"two issues of the day, no extended part", 830, {"active", "active"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = KRAPIGetOperationalForecast::initWithToken();
        request->setForecastID(c.id);
        run(request);
        EXPECT_EQ(request->statusCode(), 0);
        EXPECT_EQ(request->forecastsArray(), c.statuses);
        // The page builds itself from the raw reply; the published id is
        // that of its last daily part.
        const auto reply = nlohmann::json::parse(request->responseString());
        EXPECT_EQ(request->publishedForecastID(), reply["daily_forecasts"].back()["published_forecast_id"]);
        EXPECT_FALSE(reply["daily_forecasts"][0]["forecast"].get<std::string>().empty());
        // Digits only means no sign and no decimal point. An empty string would pass this check,
        // but std::stod() below throws on it and so fails the test.
        const std::string cacheBuster = lastQuery(kForecastPath)["cache_buster"];
        EXPECT_EQ(cacheBuster.find_first_not_of("0123456789"), std::string::npos)
            << "whole seconds: " << cacheBuster;
        // The tolerance covers the fraction lost to whole seconds and the time between building
        // the query and this line.
        EXPECT_NEAR(std::stod(cacheBuster), fnd::Clock::now(), 5.0);
        EXPECT_EQ(lastQuery(kForecastPath)["forecast_id"], std::to_string(c.id));
    }
}

TEST_F(KRAPIOperationalForecastRequestTest, PartsAreReadUntilOneCannotBe) {
    struct Case {
        const char* name;
        // JSON members that are spliced into the reply after the status object.
        std::string parts;
        std::optional<std::int64_t> published;
        std::vector<std::string> statuses;
    };
    // The published id is that of the last daily part read, so 7 and then 9 gives 9. A part
    // without a season_status still adds an entry, "(null)". The text "bad" ends the reading for
    // good: id 8 and the extended part behind it are ignored, while 7 and the first "active" stay.
    // An extended value that is a single object counts as one part.
    const std::vector<Case> cases{
        {"daily and extended",
         R"("daily_forecasts":[{"published_forecast_id":7,"season_status":"active"},
                               {"published_forecast_id":9,"season_status":"closed"}],
            "extended":[{"season_status":"active"}])",
         9,
         {"before", "active", "closed", "active"}},
        {"no extended",
         R"("daily_forecasts":[{"published_forecast_id":7,"season_status":"active"}])",
         7,
         {"before", "active"}},
        {"no status, no published id",
         R"("daily_forecasts":[{"season_status":"active"},{}])",
         std::nullopt,
         {"before", "active", "(null)"}},
        {"a bad part ends the reading",
         R"("daily_forecasts":[{"published_forecast_id":7,"season_status":"active"},"bad",
                               {"published_forecast_id":8,"season_status":"active"}],
            "extended":[{"season_status":"active"}])",
         7,
         {"before", "active"}},
        {"one extended part on its own",
         R"("extended":{"season_status":"active"})",
         std::nullopt,
         {"before", "active"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases all ask for forecast 5, so an answer cached for one of them must not be served
        // to the next.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        // The opening text ends in a comma, so parts must hold at least one member for the body to
        // be valid JSON.
        server().setReply(
            kForecastPath,
            standin::Reply{.status = 200, .body = R"({"status":{"status_code":0},)" + c.parts + "}"});
        auto request = KRAPIGetOperationalForecast::initWithToken();
        request->setForecastID(5);
        // Seeds the list so that the expected statuses can show that reading adds to it and does
        // not replace it.
        request->setForecastsArray(std::vector<std::string>{"before"});
        run(request);
        EXPECT_EQ(request->publishedForecastID(), c.published);
        EXPECT_EQ(request->forecastsArray(), c.statuses) << "appended to what the request had";
    }

    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    server().setReply(kForecastPath,
                      standin::Reply{.status = 200, .body = R"({"status":{"status_code":11}})"});
    auto unknown = KRAPIGetOperationalForecast::initWithToken();
    unknown->setForecastID(5);
    // run() expects the success callback here too: status 11 travels inside a reply that did
    // arrive. No list was seeded this time, so an unset forecastsArray() proves that nothing was
    // read.
    run(unknown);
    EXPECT_FALSE(unknown->forecastsArray()) << "only a reply with status 0 is read";
}

} // namespace forecast_request_test
