#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAPISpotGetNearbyTidesRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByActiveAlertsRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByLatLonRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByProfileRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetBySearchRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByZoomLevelRequest.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSearchResult.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace {

using SpotQuery = std::map<std::string, std::string>;

// Ends in a slash because the helpers append the bare method name to it.
constexpr const char* kSpotPath = "/krengine/rest/spot/";

// The keys every request carries; the spot tests look at the rest.
const std::set<std::string> kCommonSpotRequestKeys{
    "device_id", "device_type", "device_os", "vl_ver", "tl_apikey", "v", "tl_token", "activity", "format"};

// Drops the common keys, so that an expected map lists just what the spot method adds and a
// surplus key still fails the comparison. If a key came twice, the last value would stand.
SpotQuery spotMethodQuery(const standin::Request& request) {
    SpotQuery query;
    for (const auto& [key, value] : request.queryPairs) {
        if (kCommonSpotRequestKeys.count(key) == 0) {
            query[key] = value;
        }
    }
    return query;
}

// The keys every spot method adds, with no unit settings stored: the first
// choice of each.
SpotQuery withSpotKeys(SpotQuery query, const std::string& pageSize) {
    // insert() leaves existing keys alone, so a key the caller has already put into the query
    // keeps its value.
    query.insert({{"num_per_page", pageSize},
                  {"page", "1"},
                  {"sort", "distance"},
                  {"units_distance", "km"},
                  {"units_wind", "kph"},
                  {"units_temp", "c"}});
    return query;
}

// Builds the spot from a row as a reply would, with rank, provider and status fixed. The list
// tests rely on spotID and favSpotID being set independently, since the type decides which of them
// is sent.
std::shared_ptr<KRSpot> spotWith(std::uint64_t spotID, std::uint64_t type, std::uint64_t favSpotID = 0,
                                 const std::string& name = "Spot") {
    const fnd::Value row{{"spot_id", spotID}, {"fav_spot_id", favSpotID}, {"name", name},
                         {"type", type},      {"spot_rank", 1.0},         {"provider", 1},
                         {"spot_status", 1}};
    return KRSpot::initWithSpotData(KRDataRow(row));
}

// Takes the callbacks of both delegate kinds. Each callback raises exactly one of successes and
// failures, which is what calls() and the waits depend on; the two further counters tell by which
// route a success came.
class SpotRequestRecorder : public KRSearchRequestDelegate, public KRProfileRequestDelegate {
public:
    void searchRequestSucceeded(KRAPISpotSearchRequest& request) override { succeeded(request); }
    void searchRequestFailed() override { ++failures; }
    void profileRequestSucceeded(KRAPISpotGetSpotSetByProfileRequest& request) override {
        ++profileSuccesses;
        succeeded(request);
    }
    void profileRequestFailed() override { ++failures; }
    void spotSetRequestSucceeded(KRAPISpotRequest& request) override {
        ++spotSetSuccesses;
        succeeded(request);
    }
    void spotSetRequestFailed() override { ++failures; }

    int calls() const { return successes + failures; }

    int successes = 0;
    int failures = 0;
    int profileSuccesses = 0;
    int spotSetSuccesses = 0;
    // Failures bring no request, so this keeps the value of the last success; tests of failing
    // input read the status from the request instead.
    std::int64_t lastStatus = 0;

private:
    // Takes the common base, so the search, profile and spot-set callbacks can share it.
    void succeeded(KRAPIJSONRequest& request) {
        ++successes;
        lastStatus = request.statusCode();
    }
};

// The main thread writes the position, so nothing may read it elsewhere.
class SpotTestLocation : public KRApplicationServices {
public:
    // Notes a call from another thread instead of failing on the spot; the test reads the flag
    // once the request has finished. The fixed position comes back as lat 47.5 and lon 8.25 in the
    // query.
    std::optional<Coordinate> lastKnownLocation() override {
        if (!fnd::MainLoop::main().isMainThread()) {
            readOffTheMainThread = true;
        }
        return Coordinate{47.5, 8.25};
    }
    // Atomic because a worker may set it while the test's thread reads it.
    std::atomic<bool> readOffTheMainThread{false};
};

// A spot table of the given status with the rows given as JSON text.
std::string spotTableReply(int status, const std::string& rows, const std::string& meta = "") {
    // meta is spliced into the middle of the object, so it must be empty or end with a comma. A
    // good row has eleven values, one for each entry of data_names, and rows are separated by
    // commas without a trailing one.
    return R"({"status":{"status_code":)" + std::to_string(status) + R"(},)" + meta +
           R"("units_temp":"c","units_wind":"kts",
              "data_names":["spot_id","name","type","spot_rank","provider","spot_status","timestamp","avg",
                            "dir","dir_text","pres"],
              "data_values":[)" +
           rows + "]}";
}

const std::string kAlphaRow = R"([1,"Alpha",1,5.5,1,1,"2014-03-05 14:07:00-08",12.5,270,"W",1013])";
// Pressure alone is no reading worth showing.
const std::string kBravoRow = R"([5,"Bravo",1,2.0,1,1,null,null,null,null,1009])";

class KRAPISpotRequestTest : public velmora::test::StandinServerTest {
protected:
    // The current services and the access level are reached through statics and outlive the
    // fixture, so they are put back here, or one test would change the next.
    void TearDown() override {
        KRApplicationServices::setCurrent(nullptr);
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        StandinServerTest::TearDown();
    }

    // Waits for one more callback of either kind. The ASSERT leaves only this function, so after a
    // time-out the caller goes on with the failure recorded.
    void finish(int callsBefore) {
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return recorder->calls() > callsBefore; }));
    }

    // Queues a request through start() and returns it after its callback. The result has the type
    // the factory returns, so a test may have to cast it to reach the members of a subclass.
    template <typename Start> auto run(Start start) {
        // Has to come before start(), which queues the request: a count taken later could already
        // include its callback, and the wait would then not end.
        const int before = recorder->calls();
        auto request = start();
        finish(before);
        return request;
    }

    standin::Request lastRequest(const std::string& method) {
        const auto requests = server().recordedRequests(kSpotPath + method);
        EXPECT_FALSE(requests.empty()) << method;
        // The EXPECT above does not stop the function, so an empty record gives a blank request
        // here rather than back() on an empty vector.
        return requests.empty() ? standin::Request{} : requests.back();
    }

    void replyWith(const std::string& method, const std::string& body) {
        server().setReply(kSpotPath + method, standin::Reply{.status = 200, .body = body});
    }

    velmora::test::TempHome home;
    std::shared_ptr<SpotRequestRecorder> recorder = std::make_shared<SpotRequestRecorder>();
};

TEST_F(KRAPISpotRequestTest, EachMethodSendsItsParameters) {
    // Centre and span, from which the box follows by halves: 37.5 ± 0.5 gives 37 to 38, and
    // -122.25 ± 0.25 gives -122.5 to -122.
    const maps::CoordinateRegion region{{37.5, -122.25}, {1.0, 0.5}};
    const SpotQuery box{{"lat_min", "37"},   {"lon_min", "-122.5"}, {"lat_max", "38"}, {"lon_max", "-122"},
                        {"marker_h", "100"}, {"marker_w", "100"},   {"zoom", "10.3"}};
    // The two box cases differ in the nowcast flag and in the order of the types, where the
    // nowcast form puts 1 last. The types are compared as text, so the order counts.
    auto boxWith = [&](const char* nowcast, const char* types) {
        SpotQuery query = box;
        query["nowcast"] = nowcast;
        query["spot_types"] = types;
        return withSpotKeys(query, "20");
    };
    struct Case {
        const char* name;
        // Returns nothing because the factories queue the request themselves; the loop below
        // learns of the end through the recorder.
        std::function<void()> start;
        const char* method;
        SpotQuery expected;
        // Installed for this case only; none: the defaults.
        std::shared_ptr<KRApplicationServices> services = nullptr;
    };
    // The page size depends on the method: 1 for a search shown on the map, 20 for boxes,
    // positions, tides and searches for a list, 100 for profiles, lists and alerts.
    const std::vector<Case> cases = {
        {"box", [&] { KRAPISpotGetSpotSetByZoomLevelRequest::requestWithZoomLevel(10.3f, region, recorder); },
         "getSpotSetByZoomLevel", boxWith("0", "1,100,101")},
        {"box with nowcast",
         [&] { KRAPISpotGetSpotSetByZoomLevelRequest::requestWithZoomLevel(10.3f, region, recorder, true); },
         "getSpotSetByZoomLevel", boxWith("1", "100,101,1")},
        {"search on the map",
         [&] { KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch("Wind & Sea = a+b", true, recorder); },
         "getSpotSetBySearch",
         withSpotKeys({{"search", "Wind & Sea = a+b"}, {"search_dist", "110"}, {"spot_types", "1,100,101"}},
                      "1")},
        {"search for a list",
         [&] { KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch("Tarifa", false, recorder); },
         "getSpotSetBySearch",
         withSpotKeys({{"search", "Tarifa"}, {"search_dist", "110"}, {"spot_types", "1,100,101"}}, "20")},
        {"position",
         [&] {
             // Within the globe's range; a position outside it would fail without a request, and
             // the server would have nothing recorded.
             KRAPISpotGetSpotSetByLatLonRequest::requestWithByLatLon({12.5, -45.25}, recorder);
         },
         "getSpotSetByLatLon",
         withSpotKeys(
             {{"search_dist", "110"}, {"lat", "12.5"}, {"lon", "-45.25"}, {"spot_types", "1,100,101"}},
             "20")},
        {"tide stations keep their type",
         [&] {
             // Uses the same server method as the position search. What sets it apart is the type
             // 10 and the shorter search_dist of 50.
             KRAPISpotGetNearbyTidesRequest::requestWithByLatLon({12.5, -45.25}, recorder);
         },
         "getSpotSetByLatLon",
         withSpotKeys({{"search_dist", "50"}, {"lat", "12.5"}, {"lon", "-45.25"}, {"spot_types", "10"}},
                      "20")},
        {"profile last viewed, at the last position",
         [&] {
             // No profile is passed below, so the stored id 12 becomes the profile_id.
             KRAPI::sharedKRAPI()->saveSettingsValue(12, "lastProfileViewed");
             KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(nullptr, true, recorder);
         },
         "getSpotSetByProfile",
         withSpotKeys({{"profile_id", "12"}, {"lat", "47.5"}, {"lon", "8.25"}, {"spot_types", "1,100,101"}},
                      "100"),
         std::make_shared<SpotTestLocation>()},
        {"profile without position or last viewed",
         [&] {
             // A stored 0 counts as no profile: profile_id is left out, and so are lat and lon, as
             // this case installs no services.
             KRAPI::sharedKRAPI()->saveSettingsValue(0, "lastProfileViewed");
             KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(nullptr, true, recorder);
         },
         "getSpotSetByProfile", withSpotKeys({{"spot_types", "1,100,101"}}, "100")},
        {"list",
         [&] {
             // A weather station and a nowcast point go into spot_list by their spot id, as do
             // plain numbers and texts. The user-defined spot goes into fav_spot_list by its
             // favourite id 9.
             KRAPISpotGetSpotSetByListRequest::requestWithSpotList(
                 {spotWith(5, KRSpot::WeatherStation), spotWith(0, KRSpot::UserDefinedSpot, 9),
                  spotWith(7, KRSpot::NowcastPoint), std::int64_t{11}, std::string("13")},
                 recorder);
         },
         "getSpotSetByList",
         withSpotKeys({{"spot_list", "5,7,11,13"}, {"fav_spot_list", "9"}, {"spot_types", "1,100,101"}},
                      "100")},
        {"active alerts", [&] { KRAPISpotGetSpotSetByActiveAlertsRequest::requestWithDelegate(recorder); },
         "getSpotSetByActiveAlerts",
         withSpotKeys({{"device_type_ids", "4"}, {"spot_types", "1,100,101"}}, "100")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request reads the services on its worker, so they stay until it has finished.
        KRApplicationServices::setCurrent(c.services);
        // Runs at the end of each pass, after finish() has seen the callback, so the next case
        // starts with the defaults again.
        fnd::ScopeGuard restoreServices([] { KRApplicationServices::setCurrent(nullptr); });
        const int before = recorder->calls();
        c.start();
        finish(before);
        EXPECT_EQ(spotMethodQuery(lastRequest(c.method)), c.expected);
        // Null for the cases without services, so the thread check applies just to the one that
        // installs a position.
        if (const auto located = std::dynamic_pointer_cast<SpotTestLocation>(c.services)) {
            EXPECT_FALSE(located->readOffTheMainThread) << "the position was read on a worker";
        }
    }
}

TEST_F(KRAPISpotRequestTest, SearchTextReachesTheServerEscapedOnce) {
    run([&] { return KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch("a&b=c+d", false, recorder); });
    const auto sent = lastRequest("getSpotSetBySearch");
    EXPECT_EQ(sent.queryValue("search"), "a&b=c+d");
    // Looks at the text as it was sent: & became %26, = became %3D and + became %2B. Escaping
    // twice would have given %2526 for the first.
    EXPECT_NE(sent.rawQuery.find("search=a%26b%3Dc%2Bd"), std::string::npos) << sent.rawQuery;
}

TEST_F(KRAPISpotRequestTest, UnitWordsFollowTheSettings) {
    struct Case {
        const char* name;
        // Held as JSON values so that a case can store null, a number or a number as text.
        fnd::Value distance, wind, temperature;
        SpotQuery expected;
    };
    // Distance 0 is km and 1 is mi; wind 0 to 3 is kph, kts, mps and mph; temperature 0 is c and 1
    // is f. Null acts like 0, the text "1" like the number 1, and wind 4 falls back to mph.
    const std::vector<Case> cases = {
        {"nothing stored",
         nullptr,
         nullptr,
         nullptr,
         {{"units_distance", "km"}, {"units_wind", "kph"}, {"units_temp", "c"}}},
        {"metric", 0, 0, 0, {{"units_distance", "km"}, {"units_wind", "kph"}, {"units_temp", "c"}}},
        {"knots, as text",
         "1",
         "1",
         "1",
         {{"units_distance", "mi"}, {"units_wind", "kts"}, {"units_temp", "f"}}},
        {"metres per second",
         0,
         2,
         1,
         {{"units_distance", "km"}, {"units_wind", "mps"}, {"units_temp", "f"}}},
        {"miles per hour", 1, 3, 0, {{"units_distance", "mi"}, {"units_wind", "mph"}, {"units_temp", "c"}}},
        {"Beaufort has no word of its own",
         1,
         4,
         0,
         {{"units_distance", "mi"}, {"units_wind", "mph"}, {"units_temp", "c"}}},
    };
    auto api = KRAPI::sharedKRAPI();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings have their own names: units_wind_speed is sent as units_wind, and
        // units_temperature as units_temp.
        api->saveSettingsValue(c.distance, "units_distance");
        api->saveSettingsValue(c.wind, "units_wind_speed");
        api->saveSettingsValue(c.temperature, "units_temperature");
        // Some neighbouring cases expect the same units and so the same address. Without this, a
        // cached reply could answer the second, and lastRequest() would read the query of the case
        // before.
        api->clearKRAPIRequestCache();
        run([&] { return KRAPISpotGetNearbyTidesRequest::requestWithByLatLon({1, 2}, recorder); });
        const auto sent = lastRequest("getSpotSetByLatLon");
        const SpotQuery units{{"units_distance", sent.queryValue("units_distance")},
                              {"units_wind", sent.queryValue("units_wind")},
                              {"units_temp", sent.queryValue("units_temp")}};
        EXPECT_EQ(units, c.expected);
    }
}

TEST(KRAPISpotSortTest, SortWordsAndTheInvalidCode) {
    // Codes 3 and 4 both mean rank, and so does anything above 5, but only the latter is reported
    // as invalid.
    const std::pair<std::uint64_t, const char*> cases[] = {{0, "name"}, {1, "distance"}, {2, "provider"},
                                                           {3, "rank"}, {4, "rank"},     {5, "wind_speed"},
                                                           {6, "rank"}, {1000, "rank"}};
    for (const auto& [code, word] : cases) {
        // A new recorder for each code, so the count below covers this one call.
        velmora::test::ReportRecorder reports;
        EXPECT_EQ(KRAPISpotRequest::sortOrderString(code), word) << code;
        EXPECT_EQ(reports.countContaining("Invalid sort order."), code > 5 ? 1u : 0u) << code;
    }
}

TEST_F(KRAPISpotRequestTest, BadRowsAreReportedAndSkipped) {
    // Five rows are bad in different ways: a value short, a value long, no list at all, a list as
    // the name, and a date without a time. Alpha stands first and Bravo last, so reading must
    // carry on after a bad row.
    const std::string rows =
        kAlphaRow + "," + R"([2,"One value short",1,5.5,1,1,"2014-03-05 14:07:00-08",12.5,270,"W"],)" +
        R"([3,"One value long",1,5.5,1,1,"2014-03-05 14:07:00-08",12.5,270,"W",1013,0],)" +
        R"("not a row",)" + R"([4,["a list"],1,5.5,1,1,null,null,null,null,null],)" +
        R"([6,"Short time",1,5.5,1,1,"2014-03-05",null,null,null,null],)" + kBravoRow;
    replyWith("getSpotSetByList", spotTableReply(0, rows));
    velmora::test::ReportRecorder reports;
    auto request = run([&] {
        auto started = KRAPISpotGetSpotSetByListRequest::requestWithSpotList({std::int64_t{1}}, recorder);
        return started;
    });

    EXPECT_EQ(reports.countContaining("Exception on spot creation. Caught"), 5u);
    // Together with the line above, this shows that the bad rows caused all the reports and the
    // two good ones none.
    EXPECT_EQ(reports.count(), 5u);
    const auto& spots = request->receivedSpots();
    // Has to stop on a wrong size, since both spots are indexed below.
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0]->name(), "Alpha");
    EXPECT_EQ(spots[1]->name(), "Bravo");
    // Guards the dereferences that follow, as a spot without a usable reading has no observation.
    ASSERT_TRUE(spots[0]->observation());
    EXPECT_EQ(spots[0]->observation()->averageInMPS(), 12.5);
    // 14:07 at UTC-8.
    EXPECT_EQ(spots[0]->observation()->timestamp(), 1394057220.0);
    // Bravo's row has a pressure of 1009 but null for time, wind and direction, which is not
    // enough for an observation.
    EXPECT_FALSE(spots[1]->observation());
    // A spot list requested without further options marks its spots for a graph reload; the
    // profile tests below expect the opposite.
    EXPECT_TRUE(spots[0]->forceGraphReload());
}

TEST(KRAPISpotTableTest, TablesWithoutRowsOrNamesGiveNoSpots) {
    // A reply without a table, or with names or rows of the wrong kind, is treated as empty and
    // not as an error, so nothing may be reported either.
    const std::pair<const char*, const char*> cases[] = {
        {"no table", R"({"status":{"status_code":0}})"},
        {"names not a list", R"({"data_names":"spot_id","data_values":[[1]]})"},
        {"rows not a list", R"({"data_names":["spot_id"],"data_values":{"a":[1]}})"},
        {"no rows", R"({"data_names":["spot_id"],"data_values":[]})"},
    };
    for (const auto& [name, body] : cases) {
        velmora::test::ReportRecorder reports;
        EXPECT_TRUE(KRAPISpotRequest::spotsFromReply(fnd::Value::parse(body), true).empty()) << name;
        EXPECT_EQ(reports.count(), 0u) << name;
    }
}

// The server measures distances in the unit that was asked for and says
// which; the spots hold kilometres whatever it was.
TEST(KRAPISpotTableTest, DistancesInMilesBecomeKilometres) {
    // 10 miles times 1.609344 is 16.09344 km. The empty unit stands for a reply that does not name
    // one, whose distances are taken as kilometres.
    const std::pair<const char*, float> cases[] = {{"mi", 16.09344f}, {"km", 10.0f}, {"", 10.0f}};
    for (const auto& [unit, kilometres] : cases) {
        SCOPED_TRACE(unit);
        // One row of seven values for seven names; a different length would make it a bad row, and
        // the size check below would fail.
        fnd::Value reply{
            {"data_names", {"spot_id", "name", "type", "spot_rank", "provider", "spot_status", "distance"}},
            {"data_values", {{7, "Point", 1, 1.0, 1, 1, 10.0}}}};
        // Leaves the key out altogether for the empty unit instead of sending an empty text.
        if (*unit != 0) {
            reply["units_distance"] = unit;
        }
        const auto spots = KRAPISpotRequest::spotsFromReply(reply, false);
        ASSERT_EQ(spots.size(), 1u);
        EXPECT_FLOAT_EQ(spots[0]->distanceInKM(), kilometres);
    }
}

TEST_F(KRAPISpotRequestTest, NoDataStatusReadsNoRowsButKeepsTheSearchMetaData) {
    // Status 6 is paired with a perfectly readable row on purpose: if spots appeared, the rows
    // would have been read despite the status.
    replyWith("getSpotSetByZoomLevel",
              spotTableReply(6, kAlphaRow, R"("search_lat":37.5,"search_lon":-122.25,"spot_count":3,)"));
    auto search = run([&] {
        return KRAPISpotGetSpotSetByZoomLevelRequest::requestWithZoomLevel(9, {{37.5, -122.25}, {1, 1}},
                                                                           recorder);
    });
    EXPECT_EQ(recorder->lastStatus, 6);
    EXPECT_TRUE(search->receivedSpots().empty());
    // The result exists without any spots, and its count of 3 and its centre come from the search
    // keys beside the table.
    ASSERT_TRUE(search->searchResult());
    EXPECT_EQ(search->searchResult()->spotCount(), 3u);
    EXPECT_EQ(search->searchResult()->center().latitude, 37.5);
    EXPECT_TRUE(search->searchResult()->spots().empty());
    // A map box leaves the zoom alone; the text search for the map in the next test expects true.
    EXPECT_FALSE(search->searchResult()->adjustZoomLevelAfterSearch());

    // The list method has no search result, so here the empty spots and the status are all there
    // is to check.
    replyWith("getSpotSetByList", spotTableReply(6, kAlphaRow));
    auto list = run(
        [&] { return KRAPISpotGetSpotSetByListRequest::requestWithSpotList({std::int64_t{1}}, recorder); });
    EXPECT_EQ(recorder->lastStatus, 6);
    EXPECT_TRUE(list->receivedSpots().empty());
}

TEST_F(KRAPISpotRequestTest, SearchResultFollowsTheStatus) {
    replyWith("getSpotSetBySearch",
              spotTableReply(0, kAlphaRow + "," + kBravoRow,
                             R"("search_lat":36,"search_lon":-5.5,"spot_count":2,"accuracy":2,)"));
    auto found = run(
        [&] { return KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch("Tarifa", true, recorder); });
    ASSERT_TRUE(found->searchResult());
    // Compares shared pointers, so the result must hold the very same spot objects and not equal
    // copies.
    EXPECT_EQ(found->searchResult()->spots(), found->receivedSpots());
    EXPECT_EQ(found->receivedSpots().size(), 2u);
    EXPECT_EQ(found->searchResult()->accuracy(), 2u);
    EXPECT_TRUE(found->searchResult()->adjustZoomLevelAfterSearch());

    // Status 5 comes with a count of 1 and a readable row. Unlike with status 6, neither may be
    // taken over: the result below exists but counts 0 spots.
    replyWith("getSpotSetBySearch", spotTableReply(5, kAlphaRow, R"("spot_count":1,)"));
    auto refused =
        run([&] { return KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch("Other", true, recorder); });
    EXPECT_EQ(recorder->lastStatus, 5);
    ASSERT_TRUE(refused->searchResult());
    EXPECT_EQ(refused->searchResult()->spotCount(), 0u);
    EXPECT_TRUE(refused->receivedSpots().empty());
    // The flag follows from the kind of search and not from its outcome, so a refused search keeps
    // it.
    EXPECT_TRUE(refused->searchResult()->adjustZoomLevelAfterSearch());
}

TEST_F(KRAPISpotRequestTest, UnusableInputFailsWithoutARequest) {
    // The factories still return a request for unusable input, and the failure reaches the
    // delegate as usual, so run() works here without special handling.
    const std::pair<const char*, std::function<std::shared_ptr<KRAPISpotSearchRequest>()>> cases[] = {
        {"empty text",
         [&] { return KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch("", true, recorder); }},
        {"no text",
         [&] {
             return KRAPISpotGetSpotSetBySearchRequest::requestWithBySearch(std::nullopt, false, recorder);
         }},
        {"latitude beyond the pole",
         [&] {
             return KRAPISpotGetSpotSetByLatLonRequest::requestWithByLatLon({90.5, 0}, recorder);
         }},
        {"longitude beyond the date line",
         [&] {
             return KRAPISpotGetNearbyTidesRequest::requestWithByLatLon({0, -180.5}, recorder);
         }},
    };
    for (const auto& [name, start] : cases) {
        SCOPED_TRACE(name);
        const int failures = recorder->failures;
        auto request = run(start);
        EXPECT_EQ(recorder->failures, failures + 1);
        // Read from the request, since a failure callback does not update lastStatus.
        EXPECT_EQ(request->statusCode(), 6);
        EXPECT_FALSE(request->searchResult());
    }
    EXPECT_EQ(recorder->successes, 0);
    EXPECT_EQ(server().requestCount("/krengine/rest/spot/getSpotSetBySearch"), 0u);
    // Covers the position and the tide case together, as both use this method.
    EXPECT_EQ(server().requestCount("/krengine/rest/spot/getSpotSetByLatLon"), 0u);

    // The globe's edges themselves are positions.
    run([&] { return KRAPISpotGetSpotSetByLatLonRequest::requestWithByLatLon({-90, 180}, recorder); });
    EXPECT_EQ(recorder->successes, 1);
}

TEST_F(KRAPISpotRequestTest, EmptyListIsSentButItsReplyIsNotRead) {
    // The reply has status 0 and a good row, so the status 6 and the missing spots below can only
    // come from the request ignoring it.
    replyWith("getSpotSetByList", spotTableReply(0, kAlphaRow));
    auto request = run([&] { return KRAPISpotGetSpotSetByListRequest::requestWithSpotList({}, recorder); });
    EXPECT_EQ(recorder->spotSetSuccesses, 1);
    EXPECT_EQ(recorder->lastStatus, 6);
    EXPECT_TRUE(request->receivedSpots().empty());
    // An empty list is sent as "0", so the key still has a value.
    EXPECT_EQ(lastRequest("getSpotSetByList").queryValue("spot_list"), "0");
}

TEST(KRAPISpotListTest, ListTextsByKindOfEntry) {
    using Entries = KRAPISpotGetSpotSetByListRequest::SpotListEntries;
    struct Case {
        const char* name;
        Entries entries;
        std::string spotList, favoriteList;
        // The number of reports expected, which is one for a null spot pointer and none for usable
        // entries.
        std::size_t reports;
    };
    // Both texts keep the order of the entries. A user-defined spot gives its favourite id even if
    // it has a spot id as well: ids 3 and 8 give "8" in the second list and nothing in the first.
    // A null spot is reported and skipped, and the entries after it still count.
    const std::vector<Case> cases = {
        {"types 1, 101, 1",
         {spotWith(5, KRSpot::WeatherStation), spotWith(0, KRSpot::UserDefinedSpot, 9),
          spotWith(7, KRSpot::WeatherStation)},
         "5,7",
         "9",
         0},
        {"only favourites",
         {spotWith(0, KRSpot::UserDefinedSpot, 4), spotWith(3, KRSpot::UserDefinedSpot, 8)},
         "",
         "4,8",
         0},
        {"ids and texts",
         {std::int64_t{12}, std::string("40"), spotWith(2, KRSpot::TideStation)},
         "12,40,2",
         "",
         0},
        {"a missing spot", {std::shared_ptr<KRSpot>(), std::int64_t{3}}, "3", "", 1},
    };
    for (const auto& c : cases) {
        velmora::test::ReportRecorder reports;
        // Calls the helper directly, so an empty first text stays empty here; the "0" seen on the
        // wire for an empty list is not part of its result.
        const auto [spotList, favoriteList] = KRAPISpotGetSpotSetByListRequest::spotListTexts(c.entries);
        EXPECT_EQ(spotList, c.spotList) << c.name;
        EXPECT_EQ(favoriteList, c.favoriteList) << c.name;
        EXPECT_EQ(reports.count(), c.reports) << c.name;
    }
}

TEST_F(KRAPISpotRequestTest, ListHandsBackTheCallersUserInfo) {
    replyWith("getSpotSetByList", spotTableReply(0, kAlphaRow));
    auto request = run([&] {
        return KRAPISpotGetSpotSetByListRequest::requestWithSpotList({std::int64_t{1}},
                                                                     KRUserInfo{{"alerts", 42}}, recorder);
    });
    // at() below throws for a missing key, so the test has to stop here if the entry got lost.
    ASSERT_EQ(request->userInfo().count("alerts"), 1u);
    // any_cast needs the exact type that was stored. The 42 above is an int; storing another
    // integer type there would make this throw.
    EXPECT_EQ(std::any_cast<int>(request->userInfo().at("alerts")), 42);
}

TEST_F(KRAPISpotRequestTest, ProfileReplyMustDescribeTheRequestedProfile) {
    struct Case {
        const char* name;
        // Without a value, a null profile is passed, and a reply for any valid profile is then
        // accepted.
        std::optional<std::uint64_t> requested;
        bool requestedIsMaster;
        std::string meta;
        std::int64_t status;
        std::size_t spots;
        bool master;
        // Null means that the reply is accepted; the profile and its master flag are checked in
        // that case alone.
        const char* report;
    };
    // A reply for the wrong profile, or one that names none, gives status -3 and no spots although
    // its two rows are readable. A missing profile_id reads as 0 in the message.
    const std::vector<Case> cases = {
        {"the same profile", 12, false,
         R"("profile_id":12,"profile_name":"Trip","profile_alerts_enabled":0,)", 0, 2, false, nullptr},
        {"no profile asked for", std::nullopt, false,
         R"("profile_id":13,"profile_name":"Main","profile_alerts_enabled":1,)", 0, 2, true, nullptr},
        {"another profile", 12, true, R"("profile_id":13,"profile_name":"Other","profile_alerts_enabled":0,)",
         -3, 0, false, "Requested profile ID (12) does not match received profile ID (13) or is invalid."},
        {"no profile in the reply", 12, false, "", -3, 0, false,
         "Requested profile ID (12) does not match received profile ID (0) or is invalid."},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyWith("getSpotSetByProfile", spotTableReply(0, kAlphaRow + "," + kBravoRow, c.meta));
        // Stores 1 to 4 in turn, none of which is the profile in the reply. In the second case 2
        // is stored and the reply for 13 still passes, so the stored id is not what the reply is
        // checked against.
        KRAPI::sharedKRAPI()->saveSettingsValue(++round, "lastProfileViewed");
        std::shared_ptr<KRProfile> requested;
        if (c.requested) {
            requested = KRProfile::initWithProfileData(KRDataRow(fnd::Value{{"profile_id", *c.requested},
                                                                            {"name", "Trip"},
                                                                            {"master", c.requestedIsMaster},
                                                                            {"alerts_enabled", 0}}));
        }
        velmora::test::ReportRecorder reports;
        auto started = run([&] {
            return KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(requested, false, recorder);
        });
        // The factory returns a broader type, because for a local profile it hands out a list
        // request instead. The cast shows that this one is the profile request.
        auto request = std::dynamic_pointer_cast<KRAPISpotGetSpotSetByProfileRequest>(started);
        ASSERT_TRUE(request);
        EXPECT_EQ(recorder->lastStatus, c.status);
        EXPECT_EQ(request->receivedSpots().size(), c.spots);
        if (c.report) {
            EXPECT_EQ(reports.countContaining(c.report), 1u);
        } else {
            ASSERT_TRUE(request->receivedProfile());
            EXPECT_EQ(request->receivedProfile()->spots(), request->receivedSpots());
            EXPECT_EQ(request->receivedProfile()->isMaster(), c.master);
            EXPECT_FALSE(request->receivedSpots().front()->forceGraphReload());
        }
    }
    // Counts all four cases: a mismatched profile also arrives as a success, and the receiver has
    // to look at the status to notice it.
    EXPECT_EQ(recorder->profileSuccesses, 4);
}

TEST_F(KRAPISpotRequestTest, SignedInProfileComesFromTheServer) {
    const std::string token = session().issueToken();
    // The server must know the token before the request arrives, or it would not see a signed-in
    // user.
    ASSERT_TRUE(session().signIn(token, "tester"));
    // Stored before the request is made, since a request carries the token held at its creation.
    KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token");
    KRAPI::sharedKRAPI()->saveSettingsValue(502, "lastProfileViewed");
    auto requested = KRProfile::initWithProfileData(KRDataRow(
        fnd::Value{{"profile_id", 502}, {"name", "North Sea Trip"}, {"master", 0}, {"alerts_enabled", 0}}));

    auto started = run(
        [&] { return KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(requested, true, recorder); });
    auto request = std::dynamic_pointer_cast<KRAPISpotGetSpotSetByProfileRequest>(started);
    ASSERT_TRUE(request);
    EXPECT_EQ(recorder->lastStatus, 0);
    ASSERT_TRUE(request->receivedProfile());
    EXPECT_EQ(request->receivedProfile()->name(), "North Sea Trip");
    EXPECT_EQ(request->receivedSpots().size(), 2u);
}

TEST_F(KRAPISpotRequestTest, GuestsLocalProfileAsksForItsStoredSpots) {
    const auto& catalog = server().service<standin::SpotService>()->catalog();
    // Has to stop here if the catalogue is too small, since its first two entries are used below.
    ASSERT_GE(catalog.spots().size(), 2u);
    const auto& first = catalog.spots()[0];
    const auto& second = catalog.spots()[1];
    KRAPIProfileLocalSpots::save(
        {spotWith(first.id, static_cast<std::uint64_t>(first.type), 0, first.name),
         spotWith(second.id, static_cast<std::uint64_t>(second.type), 0, second.name)});

    auto request = run([&] {
        return KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(KRProfile::initLocalProfile(), false,
                                                                       recorder);
    });
    // For the local profile the factory makes a list request from the stored spots, so the
    // delegate hears the spot-set callback and the server sees no profile request.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRAPISpotGetSpotSetByListRequest>(request));
    EXPECT_EQ(recorder->spotSetSuccesses, 1);
    EXPECT_EQ(recorder->profileSuccesses, 0);
    EXPECT_EQ(server().requestCount("/krengine/rest/spot/getSpotSetByProfile"), 0u);
    const auto sent = lastRequest("getSpotSetByList");
    // The ids appear in the order in which the spots were saved.
    EXPECT_EQ(sent.queryValue("spot_list"), std::to_string(first.id) + "," + std::to_string(second.id));
    EXPECT_EQ(sent.queryValue("num_per_page"), "100");
    ASSERT_EQ(request->receivedSpots().size(), 2u);
    EXPECT_FALSE(request->receivedSpots()[0]->forceGraphReload());

    // With nothing stored the list is empty: no spots, status 6.
    KRAPI::userDefaults()->removeObjectForKey(KRAPIProfileLocalSpots::kSettingsKey);
    auto empty = run([&] {
        return KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(KRProfile::initLocalProfile(), true,
                                                                       recorder);
    });
    // Same outcome as for an empty list passed directly: the request is sent, and the status
    // becomes 6 whatever the reply says.
    EXPECT_EQ(recorder->lastStatus, 6);
    EXPECT_TRUE(empty->receivedSpots().empty());
}

TEST_F(KRAPISpotRequestTest, ActiveAlertsAreKeptForAMinute) {
    auto request =
        run([&] { return KRAPISpotGetSpotSetByActiveAlertsRequest::requestWithDelegate(recorder); });
    // The lifetime in seconds for which this kind of reply may be reused.
    EXPECT_EQ(request->secondsToCache(), 60);
    EXPECT_EQ(recorder->spotSetSuccesses, 1);
}

TEST_F(KRAPISpotRequestTest, MapBoxOfTheStandInGivesSpotsWithReadings) {
    auto request = run([&] {
        return KRAPISpotGetSpotSetByZoomLevelRequest::requestWithZoomLevel(7.5f, {{37.5, -122.5}, {4, 4}},
                                                                           recorder);
    });
    EXPECT_EQ(recorder->lastStatus, 0);
    const auto& spots = request->receivedSpots();
    // Without this, an empty result would pass the loop below unnoticed.
    ASSERT_FALSE(spots.empty());
    EXPECT_LE(spots.size(), 20u);
    for (const auto& spot : spots) {
        EXPECT_GE(spot->coordinate().latitude, 35.5);
        EXPECT_LE(spot->coordinate().latitude, 39.5);
    }
    EXPECT_EQ(request->searchResult()->spots(), spots);
}

} // namespace
