#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "StandinRest.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"

namespace model_set_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::rowsOf;
using standin_rest::statusOf;

class ModelSetServiceTest : public standin_rest::SignedInTest {
protected:
    // Gathers the ids in a set, so the order of the models in the reply plays no part in the
    // comparison.
    std::set<int> modelIds(const nlohmann::json& reply) {
        std::set<int> ids;
        for (const auto& model : reply["model_summary"]) {
            ids.insert(model["model_id"].get<int>());
        }
        return ids;
    }
};

TEST_F(ModelSetServiceTest, ModelsCoverTheirAreas) {
    struct Case {
        const char* name;
        const char* method;
        Params params;
        std::set<int> models;
    };
    const Case cases[] = {
        {"San Francisco Bay", "getAvailableModelsByLatLon", {{"lat", "37.8"}, {"lon", "-122.45"}}, {1, 3, 7}},
        {"the Dutch coast", "getAvailableModelsByLatLon", {{"lat", "52.1"}, {"lon", "4.25"}}, {1, 3, 7}},
        {"Sydney", "getAvailableModelsByLatLon", {{"lat", "-33.89"}, {"lon", "151.27"}}, {1, 3}},
        {"the open Atlantic", "getAvailableModelsByLatLon", {{"lat", "0"}, {"lon", "-30"}}, {1}},
        {"a box reaching into Europe",
         "getAvailableModelsByArea",
         {{"max_lat", "40"}, {"max_lon", "-10"}, {"min_lat", "30"}, {"min_lon", "-20"}},
         {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = asGuest("model", c.method, c.params);
        // Ends the whole test on failure, since the checks below need a reply that carries models.
        ASSERT_EQ(statusOf(reply), Envelope::success);
        EXPECT_EQ(modelIds(reply), c.models);
        for (const auto& model : reply["model_summary"]) {
            // Guards the two indexed reads that follow.
            ASSERT_EQ(model["model_runs"].size(), 2u);
            // The times are compared as text, which gives time order only while they share one
            // fixed-width, year-first format.
            EXPECT_GT(model["model_runs"][0]["model_run_time_utc"].get<std::string>(),
                      model["model_runs"][1]["model_run_time_utc"].get<std::string>())
                << "newest run first";
        }
    }
    EXPECT_EQ(statusOf(asGuest("model", "getAvailableModelsByLatLon", {{"lat", "91"}, {"lon", "0"}})),
              Envelope::invalidParameter);
}

TEST_F(ModelSetServiceTest, ForecastsAgreeWithTheNowcastOfThePoint) {
    // Open water off California, away from every station, so that the point
    // has a climate of its own.
    const Params point = {{"lat", "36"}, {"lon", "-124.5"}};
    ASSERT_TRUE(server().service<standin::SpotService>()->catalog().within(36.0, -124.5, 3.0).empty());
    // A spot can be named by its position, written as latitude:longitude, in place of a station
    // id.
    const auto nowcast = rowsOf(asGuest("spot", "getSpotSetByList", {{"spot_list", "36:-124.5"}}));
    ASSERT_EQ(nowcast.size(), 1u);
    const double observed = nowcast[0]["avg"].get<double>();

    struct Case {
        const char* modelId;
        int expectedModel;
        double windFactor;
    };
    // The id -1 leaves the choice to the server, which must pick model 7 here. Model 1 has to blow
    // at 0.9 of the observed wind: for 20 observed, between 17.85 and 18.15 passes.
    for (const Case& c : {Case{"-1", 7, 1.0}, Case{"7", 7, 1.0}, Case{"1", 1, 0.9}}) {
        SCOPED_TRACE(c.modelId);
        Params params = point;
        params.emplace_back("model_id", c.modelId);
        auto forecast = asGuest("model", "getModelDataByLatLon", params);
        ASSERT_EQ(statusOf(forecast), Envelope::success);
        EXPECT_EQ(forecast["model_id"], c.expectedModel);
        EXPECT_EQ(forecast["units_wind"], "mph");
        const auto& first = forecast["model_data"][0];
        EXPECT_EQ(first["model_time_utc"], "2014-03-05 12:00:00+0000")
            << "the current step of the test clock";
        // The nowcast was asked for without a unit, so this comparison holds only while the
        // guest's default is mph, the unit checked above.
        EXPECT_NEAR(first["wind_speed"].get<double>(), observed * c.windFactor, 0.15);
        double strongest = 0;
        for (const auto& step : forecast["model_data"]) {
            strongest = std::max(strongest, step["wind_speed"].get<double>());
        }
        // An exact match, so the maximum must come from the same rounded values that the steps
        // carry.
        EXPECT_EQ(forecast["max_wind"].get<double>(), strongest);
    }

    // Model 7 is not among the models listed for this Atlantic point in the test above. The
    // request is well formed, so the answer is noData and not invalidParameter.
    Params outside = {{"lat", "0"}, {"lon", "-30"}, {"model_id", "7"}};
    EXPECT_EQ(statusOf(asGuest("model", "getModelDataByLatLon", outside)), Envelope::noData);
}

} // namespace model_set_service_test
