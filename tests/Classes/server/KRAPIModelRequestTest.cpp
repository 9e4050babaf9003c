#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableModelsRequest.h"
#include "Classes/server/KRAPIGetModelDataBySpot.h"
#include "Classes/server/KRModelData.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace model_request_test {

// Both requests have one method for a spot and another for a position. lastModelCall searches all
// four paths, so a request that chose the wrong method is found and its path compared.
constexpr const char* kModelsPath = "/krengine/rest/model/getAvailableModelsBySpot";
constexpr const char* kModelsByPositionPath = "/krengine/rest/model/getAvailableModelsByLatLon";
constexpr const char* kDataBySpotPath = "/krengine/rest/model/getModelDataBySpot";
constexpr const char* kDataByPositionPath = "/krengine/rest/model/getModelDataByLatLon";

// Has no delegate base class: run passes the two member functions to setDelegate by pointer. They
// take no arguments, so results have to be read from the request afterwards.
class ModelDelegate {
public:
    void succeeded() { ++successes; }
    void failed() { ++failures; }
    int calls() const { return successes + failures; }
    int successes = 0;
    int failures = 0;
};

class KRAPIModelRequestTest : public velmora::test::StandinServerTest {
protected:
    // A template, so that it takes the concrete requests as well as the KRAPIJSONRequest pointers
    // from the table of cases. The local delegate lives until the callback has come. If the wait
    // fails, the ASSERT leaves this method early and lastSucceeded keeps its earlier value, with
    // the test already marked as failed.
    template <typename Request> void run(const std::shared_ptr<Request>& request) {
        auto delegate = std::make_shared<ModelDelegate>();
        request->setDelegate(delegate, &ModelDelegate::succeeded, &ModelDelegate::failed);
        KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return delegate->calls() == 1; }));
        lastSucceeded = delegate->successes == 1;
    }

    // The path and query of the last model request, or an empty path.
    std::pair<std::string, std::map<std::string, std::string>> lastModelCall() {
        std::pair<std::string, std::map<std::string, std::string>> call;
        // Goes through the paths in this order, and a later find replaces an earlier one whatever
        // the order of sending. The result is therefore the last call only if one request was sent
        // since the records were cleared, which the callers see to.
        for (const char* path : {kModelsPath, kModelsByPositionPath, kDataBySpotPath, kDataByPositionPath}) {
            for (const auto& sent : server().recordedRequests(path)) {
                call = {sent.path, {sent.queryPairs.begin(), sent.queryPairs.end()}};
            }
        }
        return call;
    }

    bool lastSucceeded = false;
    velmora::test::TempHome home;
};

// For the list of models the virtual flag decides: with it the favourite id is sent, without it
// the spot id, even if both are set; a virtual request with no ids goes by position. For the steps
// there is no such flag: a spot id comes before a favourite id, and the position is used when
// neither is given.
TEST_F(KRAPIModelRequestTest, TheIdsGivenChooseTheMethodAndItsKeys) {
    struct Case {
        const char* name;
        // A function rather than a finished request, so that the request is made inside the loop,
        // when its case is run.
        std::function<std::shared_ptr<KRAPIJSONRequest>()> make;
        std::string path;
        std::map<std::string, std::string> keys;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases{
        {"models of a favourite",
         [] {
             auto request = KRAPIGetAvailableModelsRequest::initWithToken();
             request->setSpotId("1233");
             request->setFavSpotId("9001");
             request->setIsVirtual(1);
             return request;
         },
         kModelsPath,
         {{"fav_spot_id", "9001"}, {"format", "json"}},
         {"spot_id"}},
        {"models of a spot",
         [] {
             auto request = KRAPIGetAvailableModelsRequest::initWithToken();
             request->setSpotId("1233");
             request->setFavSpotId("9001");
             return request;
         },
         kModelsPath,
         {{"spot_id", "1233"}},
         {"fav_spot_id"}},
        {"models at a position",
         [] {
             auto request = KRAPIGetAvailableModelsRequest::initWithToken();
             request->setIsVirtual(1);
             request->setLat("37.800000");
             request->setLon("-122.450000");
             return request;
         },
         kModelsByPositionPath,
         {{"lat", "37.800000"}, {"lon", "-122.450000"}},
         {"spot_id", "fav_spot_id"}},
        {"spot id wins",
         [] {
             auto request = KRAPIGetModelDataBySpot::initWithToken();
             request->setSpotId("1233");
             request->setFavSpotId(9001);
             request->setModelId("3");
             request->setLat("37.8");
             request->setLon("-122.4");
             return request;
         },
         kDataBySpotPath,
         {{"spot_id", "1233"}, {"model_id", "3"}},
         {"fav_spot_id", "lat"}},
        {"favourite without a spot id",
         [] {
             auto request = KRAPIGetModelDataBySpot::initWithToken();
             request->setSpotId("");
             request->setFavSpotId(9001);
             request->setModelId("1");
             return request;
         },
         kDataBySpotPath,
         {{"fav_spot_id", "9001"}, {"model_id", "1"}},
         {"spot_id", "lat"}},
        {"position",
         [] {
             auto request = KRAPIGetModelDataBySpot::initWithToken();
             request->setModelId("1");
             request->setLat("37.8");
             request->setLon("-122.4");
             return request;
         },
         kDataByPositionPath,
         {{"lat", "37.8"}, {"lon", "-122.4"}, {"model_id", "1"}},
         {"spot_id", "fav_spot_id"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, lastModelCall could return a call from an earlier case whose path comes
        // later in its list.
        server().clearRecordedRequests();
        run(c.make());
        EXPECT_TRUE(lastSucceeded);
        auto [path, query] = lastModelCall();
        EXPECT_EQ(path, c.path);
        for (const auto& [key, value] : c.keys) {
            EXPECT_EQ(query[key], value) << key;
        }
        for (const std::string& key : c.absent) {
            EXPECT_EQ(query.count(key), 0u) << key;
        }
    }

    // Nothing to ask for: no transfer, the failure callback.
    server().clearRecordedRequests();
    // run waits for a callback, so it also proves that a request with nothing set is answered and
    // not silently dropped. The records are cleared once before both requests, so the empty path
    // at the end speaks for the two of them.
    run(KRAPIGetModelDataBySpot::initWithToken());
    EXPECT_FALSE(lastSucceeded);
    run(KRAPIGetAvailableModelsRequest::initWithToken());
    EXPECT_FALSE(lastSucceeded);
    EXPECT_TRUE(lastModelCall().first.empty());
}

TEST_F(KRAPIModelRequestTest, ModelsAndStepsOfAStationComeInTheServersUnits) {
    const auto& catalog = server().service<standin::SpotService>()->catalog();
    // The station must have waves because wave height, direction and period are required of the
    // steps checked below.
    const standin::SpotRecord* station = catalog.nearest(
        37.8, -122.5, [](const standin::SpotRecord& spot) { return spot.type == 1 && spot.hasWaves; });
    ASSERT_NE(station, nullptr);

    auto models = KRAPIGetAvailableModelsRequest::initWithToken();
    models->setSpotId(std::to_string(station->id));
    run(models);
    ASSERT_TRUE(models->modelsArray());
    const auto expected = standin::ForecastModel::modelsAt(station->latitude(), station->longitude(), true);
    ASSERT_EQ(models->modelsArray()->size(), expected.size());
    ASSERT_GE(expected.size(), 3u) << "a Californian station has several models";
    // Compared by index, so the order of the models must survive parsing along with the ids, which
    // arrive here as text.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*models->modelsArray())[i], KRAPIGetAvailableModelsRequest::ModelPair(
                                                   std::to_string(expected[i]->id), expected[i]->name));
    }

    // The global model reaches days ahead and gives waves by the sea.
    const standin::ForecastModelInfo& global = *standin::ForecastModel::find(1);
    auto data = KRAPIGetModelDataBySpot::initWithToken();
    data->setSpotId(std::to_string(station->id));
    data->setModelId("1");
    run(data);
    ASSERT_TRUE(data->modelDataArray());
    const auto& steps = *data->modelDataArray();
    // More than five days of hourly steps, 120, which also guarantees that step 30 below exists.
    ASSERT_GT(steps.size(), 24u * 5);

    const double now = fnd::Clock::now();
    // From here on this variable hides the fixture's method of the same name, so further requests
    // in this test have to be run above this line.
    const standin::ForecastRun run = standin::ForecastModel::latestRun(global, now);
    const auto api = KRAPI::sharedKRAPI();
    // The first step, one on the second day and the last, so that an error growing with the step
    // number would show.
    for (std::size_t i : {std::size_t{0}, std::size_t{30}, steps.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        const KRModelData& step = *steps[i];
        EXPECT_EQ(step.modelName(), "Global");
        EXPECT_EQ(step.timeZone(), "Etc/GMT+8");
        EXPECT_EQ(step.modelId(), 1);
        EXPECT_EQ(step.modelRunName(), run.name);
        EXPECT_EQ(step.modelRunId(), static_cast<float>(run.runId));
        // Stops the test before an absent value is dereferenced in the comparisons below.
        ASSERT_TRUE(step.modelTimeUtc() && step.modelTimeLocal() && step.windSpeed() && step.windGust() &&
                    step.temperature() && step.pressure() && step.waveHeight() && step.waveDirection() &&
                    step.wavePeriod() && step.cloud_cover() && step.precipType() && step.totalPrecip() &&
                    step.relativeHumidity() && step.windDirText());
        EXPECT_EQ(step.modelTimeLocal()->size(), 19u);
        // Steps are an hour apart and start at the full hour at or before now. With now at 7300
        // seconds the start is 7200, and step 30 lies at 7200 + 108000 = 115200.
        const double time = std::floor(now / 3600.0) * 3600.0 + 3600.0 * static_cast<double>(i);
        const standin::ForecastStep truth =
            standin::ForecastModel::stepAt(global, run, station->climate, true, time);
        // Converted for display the way the units category does it.
        EXPECT_NEAR(api->convertToMPSSpeedValue(*step.windSpeed(), 3), truth.windSpeed, 0.05);
        // The 3 is the unit number that the graph requests send as mph, so the gust is converted
        // from miles per hour.
        EXPECT_NEAR(api->convertToMPSSpeedValue(*step.windGust(), 3), truth.windGust, 0.05);
        // Fahrenheit to Celsius: a value of 50 gives 18 * 5 / 9 = 10.
        EXPECT_NEAR((*step.temperature() - 32.0f) * 5.0f / 9.0f, truth.temperature, 0.06);
        EXPECT_NEAR(*step.pressure(), truth.pressure, 0.06);
        // The reply gives feet and the model metres; 3.5 feet would be about 1.07 metres.
        EXPECT_NEAR(*step.waveHeight() * 0.3048f, *truth.waveHeight, 0.02);
        // The direction is cut to whole degrees, not rounded, so 225.9 is expected as 225.
        EXPECT_EQ(*step.windDirection(), static_cast<float>(static_cast<int>(truth.windDirection)));
    }
}

// One bad entry must not cost the others. Which faults cost an entry differs by field, and the
// kept entries close up: of the eight steps sent, the first, third, seventh and eighth become
// steps 0 to 3.
TEST_F(KRAPIModelRequestTest, UnreadableEntriesAndStepsAreSkippedOneByOne) {
    server().setReply(kModelsPath, standin::Reply{.status = 200, .body = R"({"status":{"status_code":0},
        "model_summary":[{"model_id":12,"model_name":"Twelve"},{"model_id":13},"not a model",
                         {"model_id":"abc","model_name":"Letters"},{"model_name":"No id"}]})"});
    auto models = KRAPIGetAvailableModelsRequest::initWithToken();
    models->setSpotId("1");
    run(models);
    using Pair = KRAPIGetAvailableModelsRequest::ModelPair;
    // A model without a name is dropped, but one without an id stays, with "(null)" as its id.
    // Number 12 turns into the text "12", and an id made of letters is kept as it is.
    EXPECT_EQ(models->modelsArray(),
              (std::vector<Pair>{{"12", "Twelve"}, {"abc", "Letters"}, {"(null)", "No id"}}));

    server().setReply(kDataBySpotPath, standin::Reply{.status = 200, .body = R"({"status":{"status_code":0},
        "model_name":"Test","tz_name":"UTC","model_data":[
          {"model_id":3,"model_run_id":301,"wave_direction":270,"wind_speed":10.5,"temp":50},
          {"model_id":3,"lat":1,"temp":null},
          {"lat":"2.5","lon":3,"wind_dir":null,"model_id":null,"wind_speed":"12.5"},
          [1,2],
          {"model_run_id":null},
          {"wind_gust":[1]},
          {"precip_type":"snow","wave_height":3.5},
          {"temp":1e300,"wind_speed":-3e9,"wind_dir":5e9,"pres":"1e40","wave_height":12.5,"lat":1e300}]})"});
    auto data = KRAPIGetModelDataBySpot::initWithToken();
    data->setSpotId("1");
    run(data);
    ASSERT_TRUE(data->modelDataArray());
    const auto& steps = *data->modelDataArray();
    ASSERT_EQ(steps.size(), 4u) << "a null decimal, a list, a null run id and a list value are left out";

    EXPECT_EQ(steps[0]->waveDirection(), 270.0f);
    // An absent reading is an empty optional, while an absent latitude, checked below, is a plain
    // 0.
    EXPECT_FALSE(steps[0]->waveHeight());
    EXPECT_FALSE(steps[0]->windGust()) << "no gust is not a gust of 0";
    EXPECT_EQ(steps[0]->lat(), 0.0f);
    EXPECT_EQ(steps[0]->modelRunId(), 301.0f);
    EXPECT_EQ(steps[0]->modelName(), "Test");
    EXPECT_EQ(steps[0]->timeZone(), "UTC");

    // Numbers sent as text are read as numbers, here "2.5" and further down "12.5".
    EXPECT_EQ(steps[1]->lat(), 2.5f);
    // A null direction or model id becomes -9999 and the step is kept, unlike a null temperature
    // or run id, which drops the whole step.
    EXPECT_EQ(steps[1]->windDirection(), -9999.0f);
    EXPECT_EQ(steps[1]->modelId(), -9999);
    EXPECT_EQ(steps[1]->windSpeed(), 12.5f);
    // The run id was not sent in this step and reads as 0; sent as null it would have cost the
    // step.
    EXPECT_EQ(steps[1]->modelRunId(), 0.0f);

    EXPECT_EQ(steps[2]->precipType(), "snow");
    EXPECT_EQ(steps[2]->waveHeight(), 3.5f);
    EXPECT_FALSE(steps[2]->temperature());

    // Beyond any reading a value is as missing as one never sent.
    EXPECT_FALSE(steps[3]->temperature());
    // The -3e9 sent would fit in a float, so the limit for a reading is tighter than what the type
    // can hold.
    EXPECT_FALSE(steps[3]->windSpeed());
    // An outsized direction gives an empty optional, not the -9999 that stands for null.
    EXPECT_FALSE(steps[3]->windDirection());
    EXPECT_FALSE(steps[3]->pressure());
    // The good value beside the outsized ones survives, so the limit applies to single fields and
    // not to the step.
    EXPECT_EQ(steps[3]->waveHeight(), 12.5f);
    EXPECT_EQ(steps[3]->lat(), 0.0f);
}

// Separates three outcomes that a screen must tell apart. A status other than 0 or an unreadable
// page leaves the optional empty; status 0 with missing or malformed lists gives a present but
// empty list. The success callback comes for the error replies too, so success alone doesn't mean
// there are results.
TEST_F(KRAPIModelRequestTest, OnlyASuccessfulReplyReplacesTheResults) {
    struct Case {
        const char* name;
        std::string body;
        bool hasResults;
    };
    const std::vector<Case> cases{
        {"no data", R"({"status":{"status_code":6},"model_summary":[{"model_id":1,"model_name":"A"}],
                        "model_data":[{"model_id":1}]})",
         false},
        {"error page", "<html>Error</html>", false},
        {"lists missing", R"({"status":{"status_code":0}})", true},
        {"not lists", R"({"status":{"status_code":0},"model_summary":{"model_id":1},"model_data":"none"})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases repeat the same two requests, so a reply kept from the case before could
        // answer in place of the one set below.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().setReply(kModelsPath, standin::Reply{.status = 200, .body = c.body});
        server().setReply(kDataBySpotPath, standin::Reply{.status = 200, .body = c.body});
        auto models = KRAPIGetAvailableModelsRequest::initWithToken();
        models->setSpotId("1");
        run(models);
        EXPECT_TRUE(lastSucceeded);
        auto data = KRAPIGetModelDataBySpot::initWithToken();
        data->setSpotId("1");
        run(data);
        // has_value is the distinction that counts here: absent means no usable answer, present
        // and empty means that the server answered with nothing.
        EXPECT_EQ(models->modelsArray().has_value(), c.hasResults);
        EXPECT_EQ(data->modelDataArray().has_value(), c.hasResults);
        if (c.hasResults) {
            EXPECT_TRUE(models->modelsArray()->empty());
            EXPECT_TRUE(data->modelDataArray()->empty());
        }
    }
}

// Only the server's word that it does not serve the model at the place
// (no data of it there, or no such model) makes a screen try another
// model; after any other failure asking again may bring the steps.
TEST_F(KRAPIModelRequestTest, OnlyTheServersWordThatTheModelIsNotServedThereCountsAsSuch) {
    // Pairs a reply with the verdict expected from isModelNotServed. Status codes 6 and 11 give
    // true; codes 0, 2, 12 and 99 and a page that is not JSON give false. An empty list with code
    // 0 is false as well, so the verdict rests on the code and not on the absence of steps.
    struct Case {
        const char* name;
        standin::Reply reply;
        bool notServed;
    };
    const std::vector<Case> cases{
        {"steps", {.status = 200, .body = R"({"status":{"status_code":0},"model_data":[]})"}, false},
        {"the model does not cover the place",
         {.status = 200, .body = R"({"status":{"status_code":6},"model_data":[]})"},
         true},
        {"no such model", {.status = 200, .body = R"({"status":{"status_code":11}})"}, true},
        {"session expired", {.status = 200, .body = R"({"status":{"status_code":2}})"}, false},
        {"passing internal error", {.status = 500, .body = R"({"status":{"status_code":99}})"}, false},
        {"bad parameter", {.status = 200, .body = R"({"status":{"status_code":12}})"}, false},
        {"error page", {.status = 503, .body = "<html>busy</html>"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases ask for model 3 at spot 1, so without clearing, an earlier reply could be
        // reused and its verdict with it.
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().setReply(kDataBySpotPath, c.reply);
        auto data = KRAPIGetModelDataBySpot::initWithToken();
        data->setSpotId("1");
        data->setModelId("3");
        run(data);
        // The callback outcome is deliberately left out of the comparison; the verdict is read
        // from the request once run has returned.
        EXPECT_EQ(data->isModelNotServed(), c.notServed);
    }
}

} // namespace model_request_test
