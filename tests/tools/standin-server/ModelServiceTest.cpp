/*
 * Tests the forecast model calls of the server: which models a spot, point or area has, what their
 * hourly steps contain, and whether these answers agree with each other. Expected values come
 * partly from fixed lists and partly from the server's own catalog, run and weather functions,
 * called directly with the same clock. Several tests first pick a station from the catalog and
 * then ask about it by its id. The last test ties the parts together by walking an area's runs and
 * looking up each step in a point's forecast.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "StandinRest.h"
#include "platform/foundation/Clock.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/ForecastPicture.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherModel.h"

namespace model_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::rowsOf;
using standin_rest::statusOf;

// Requests go out as guest or user through the base fixture, while the helpers here read replies
// or reach into the server's spot catalog.
class ModelServiceTest : public standin_rest::SignedInTest {
protected:
    // Returns a set, so neither the order of the models nor a repeated id shows in a comparison;
    // where order matters, a test has to read the list itself.
    std::set<int> modelIds(const nlohmann::json& reply) {
        std::set<int> ids;
        for (const auto& model : reply["model_summary"]) {
            ids.insert(model["model_id"].get<int>());
        }
        return ids;
    }

    const standin::SpotCatalog& catalog() { return server().service<standin::SpotService>()->catalog(); }

    // The nearest spot to a point by San Francisco that has type 1, status 1 and waves. Asking for
    // waves matters, because the sea-state model is expected among this station's models. ASSERT
    // macros return nothing and cannot be used in a function that returns a reference, hence the
    // EXPECT.
    const standin::SpotRecord& californianStation() {
        const standin::SpotRecord* station =
            catalog().nearest(37.8, -122.5, [](const standin::SpotRecord& spot) {
                return spot.type == 1 && spot.status == 1 && spot.hasWaves;
            });
        EXPECT_NE(station, nullptr);
        return *station;
    }
};

TEST_F(ModelServiceTest, ASpotHasSeveralModelsThatDiffer) {
    const auto& station = californianStation();
    auto reply = asGuest("model", "getAvailableModelsBySpot", {{"spot_id", std::to_string(station.id)}});
    ASSERT_EQ(statusOf(reply), Envelope::success);
    // The sign in Etc zone names is reversed: Etc/GMT+8 is eight hours behind UTC, the same offset
    // that a later test sees as GMT-8.
    EXPECT_EQ(reply["tz_name"], "Etc/GMT+8");
    const auto& summary = reply["model_summary"];
    ASSERT_EQ(summary.size(), 4u) << "coastal, regional, global and sea state";
    std::set<double> resolutions;
    std::set<std::string> ends;
    // Starting at 0 makes the first comparison demand a positive resolution; the strict comparison
    // after that also rules out two equal ones.
    double previousResolution = 0;
    for (const auto& model : summary) {
        SCOPED_TRACE(model.dump());
        const double resolution = model["resolution_km"].get<double>();
        EXPECT_GT(resolution, previousResolution) << "finest first";
        previousResolution = resolution;
        resolutions.insert(resolution);
        ends.insert(model["end_time_local"].get<std::string>());
        EXPECT_EQ(model["time_step"], 1);
        EXPECT_EQ(model["model_run_name"].get<std::string>().size(), 3u);
        // These timestamps put the largest unit first at fixed width, so comparing them as text
        // compares the times. No run may be later than the test clock's noon.
        EXPECT_LE(model["model_run_time_utc"].get<std::string>(), "2014-03-05 12:00:00");
    }
    EXPECT_EQ(resolutions.size(), 4u);
    EXPECT_EQ(ends.size(), 4u) << "each model reaches its own horizon";

    // On the Great Lakes neither the coastal nor the sea model runs.
    const standin::SpotRecord* lake = catalog().nearest(
        43.0, -82.0, [](const standin::SpotRecord& spot) { return spot.type == 1 && !spot.hasWaves; });
    ASSERT_NE(lake, nullptr);
    auto inland = asGuest("model", "getAvailableModelsBySpot", {{"spot_id", std::to_string(lake->id)}});
    // A vector rather than modelIds, because the order counts here: the finer model 3 has to come
    // before model 1.
    std::vector<int> ids;
    for (const auto& model : inland["model_summary"]) {
        ids.push_back(model["model_id"].get<int>());
    }
    EXPECT_EQ(ids, (std::vector<int>{3, 1}));
}

TEST_F(ModelServiceTest, StepsAreHourlyForDaysAheadAndFollowTheObservations) {
    const auto& station = californianStation();
    const double now = fnd::Clock::now();
    for (int modelId : {7, 3, 1, 12}) {
        SCOPED_TRACE(testing::Message() << "model " << modelId);
        auto reply =
            asGuest("model", "getModelDataBySpot",
                    {{"spot_id", std::to_string(station.id)}, {"model_id", std::to_string(modelId)}});
        ASSERT_EQ(statusOf(reply), Envelope::success);
        const standin::ForecastModelInfo& model = *standin::ForecastModel::find(modelId);
        EXPECT_EQ(reply["model_name"], model.name);
        const auto& steps = reply["model_data"];
        const standin::ForecastRun run = standin::ForecastModel::latestRun(model, now);
        // Steps run from the start of the current hour to the end of the run, with both ends
        // included. At 12:30 with a run ending at 15:00, the hour starts at 12:00, three hours
        // remain, and the extra one makes four steps: 12, 13, 14 and 15.
        EXPECT_EQ(steps.size(),
                  static_cast<std::size_t>((run.endTime - std::floor(now / 3600) * 3600) / 3600) + 1);
        EXPECT_GE(steps.size(), model.horizonHours >= 72 ? 48u : 24u) << "days ahead";
        // Begins at 1 because each step is compared with the one before it. The comparison is
        // strict, so a repeated hour fails as well.
        for (std::size_t i = 1; i < steps.size(); ++i) {
            ASSERT_GT(steps[i]["model_time_utc"].get<std::string>(),
                      steps[i - 1]["model_time_utc"].get<std::string>());
        }
        for (const char* key :
             {"lat", "lon", "model_run_id", "model_run_name", "model_run_time_utc", "model_time_local",
              "cloud_cover", "max_wind_speed", "precip_type", "pres", "relative_humidity", "temp",
              "total_precip", "wind_dir", "wind_dir_txt", "wind_gust", "wind_speed"}) {
            EXPECT_TRUE(steps[0].contains(key)) << key;
        }
        // Wave height must be there for a model with waves and must be absent for the others.
        EXPECT_EQ(steps[0].contains("wave_height"), model.waves);

        // Over the next hours the forecast wind stays close to what the
        // station reports then.
        double difference = 0;
        for (std::size_t hour = 0; hour < 6; ++hour) {
            // Step 0 belongs to the start of the current hour, so the index is also the number of
            // hours to add, and both winds are taken for the same time.
            const double time = std::floor(now / 3600) * 3600 + 3600.0 * static_cast<double>(hour);
            const double observed =
                standin::WeatherModel::conditions(station.climate, time).average.value_or(0);
            // The model's wind is converted before comparing, since the forecast answers in miles
            // per hour when no unit is asked for. Absolute values keep errors in opposite
            // directions from cancelling out.
            difference +=
                std::fabs(steps[hour]["wind_speed"].get<double>() - standin::Units::milesPerHour(observed));
        }
        // An average below 3 over six hours lets a single hour be further off, as long as the sum
        // stays under 18.
        EXPECT_LT(difference / 6, 3.0) << "mph on average";
    }

    // The second request names no units and gets mph and Fahrenheit. 20 mph should then appear as
    // about 17.4 knots and 59 degrees Fahrenheit as 15 Celsius; the tolerance of 0.1 leaves room
    // for rounding.
    auto inKnots = asGuest("model", "getModelDataBySpot",
                           {{"spot_id", std::to_string(station.id)},
                            {"model_id", "1"},
                            {"units_wind", "kts"},
                            {"units_temp", "c"}});
    auto inMph =
        asGuest("model", "getModelDataBySpot", {{"spot_id", std::to_string(station.id)}, {"model_id", "1"}});
    EXPECT_NEAR(inKnots["model_data"][0]["wind_speed"].get<double>(),
                inMph["model_data"][0]["wind_speed"].get<double>() * 0.868976, 0.1);
    EXPECT_NEAR(inKnots["model_data"][0]["temp"].get<double>(),
                (inMph["model_data"][0]["temp"].get<double>() - 32) * 5 / 9, 0.1);
}

TEST_F(ModelServiceTest, PlacesAndModelsThatAreNoneAreToldApart) {
    const auto& station = californianStation();
    // A real station outside the reach of model 7, needed to tell a model that has no data at a
    // place from a model id that does not exist.
    const standin::SpotRecord* hawaii =
        catalog().nearest(21.3, -157.8, [](const standin::SpotRecord& spot) { return spot.type == 1; });
    ASSERT_NE(hawaii, nullptr);
    struct Case {
        const char* name;
        bool signedIn;
        const char* method;
        standin_rest::Params params;
        int status;
    };
    // The two requests for user spot 9001 differ only in who asks: its owner gets data, a guest is
    // told to sign in. Model 99 is not found, while model 7 exists but has no data for the
    // Hawaiian spot.
    const std::vector<Case> cases{
        {"a user spot of the account",
         true,
         "getModelDataBySpot",
         {{"fav_spot_id", "9001"}},
         Envelope::success},
        {"a user spot for a guest",
         false,
         "getModelDataBySpot",
         {{"fav_spot_id", "9001"}},
         Envelope::signInRequired},
        {"a position",
         false,
         "getModelDataByLatLon",
         {{"lat", "37.8"}, {"lon", "-122.5"}, {"model_id", "-1"}},
         Envelope::success},
        {"a position without longitude",
         false,
         "getModelDataByLatLon",
         {{"lat", "37.8"}},
         Envelope::invalidParameter},
        {"a position off the globe",
         false,
         "getModelDataByLatLon",
         {{"lat", "97.8"}, {"lon", "0"}},
         Envelope::invalidParameter},
        {"an unknown model",
         false,
         "getModelDataBySpot",
         {{"spot_id", std::to_string(station.id)}, {"model_id", "99"}},
         Envelope::notFound},
        {"a model that does not reach the spot",
         false,
         "getModelDataBySpot",
         {{"spot_id", std::to_string(hawaii->id)}, {"model_id", "7"}},
         Envelope::noData},
        {"an unknown spot", false, "getAvailableModelsBySpot", {{"spot_id", "99999999"}}, Envelope::notFound},
        {"no spot", false, "getAvailableModelsBySpot", {}, Envelope::invalidParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = c.signedIn ? asUser("model", c.method, c.params) : asGuest("model", c.method, c.params);
        EXPECT_EQ(statusOf(reply), c.status);
        // Both successful cases ask for model data, so an empty list here would mean a success
        // status without a forecast.
        if (c.status == Envelope::success) {
            EXPECT_FALSE(reply["model_data"].empty());
        }
    }
}

TEST_F(ModelServiceTest, ModelsCoverTheirAreas) {
    struct Case {
        const char* name;
        const char* method;
        Params params;
        std::set<int> models;
    };
    // For the single points neither the sea-state model 12 nor the blend -1 is expected; both
    // appear only for the area. Model 7 covers the Californian and Dutch places but not Sydney,
    // and over the open Atlantic model 1 alone remains.
    const Case cases[] = {
        {"San Francisco Bay", "getAvailableModelsByLatLon", {{"lat", "37.8"}, {"lon", "-122.45"}}, {1, 3, 7}},
        {"the Dutch coast", "getAvailableModelsByLatLon", {{"lat", "52.1"}, {"lon", "4.25"}}, {1, 3, 7}},
        {"Sydney", "getAvailableModelsByLatLon", {{"lat", "-33.89"}, {"lon", "151.27"}}, {1, 3}},
        {"the open Atlantic", "getAvailableModelsByLatLon", {{"lat", "0"}, {"lon", "-30"}}, {1}},
        {"a box reaching into Europe",
         "getAvailableModelsByArea",
         {{"max_lat", "40"}, {"max_lon", "-10"}, {"min_lat", "30"}, {"min_lon", "-20"}},
         // An area may hold sea, so the sea-state model is among its models;
         // the blend of them all (-1) comes last.
         {-1, 1, 3, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = asGuest("model", c.method, c.params);
        ASSERT_EQ(statusOf(reply), Envelope::success);
        EXPECT_EQ(modelIds(reply), c.models);
        for (const auto& model : reply["model_summary"]) {
            for (const char* key : {"model_name", "group_name", "color", "priority"}) {
                EXPECT_TRUE(model.contains(key)) << key;
            }
            ASSERT_EQ(model["model_runs"].size(), 2u);
            // The model's own run id must be that of its newest run, so a client that ignores the
            // run list still names the current one.
            EXPECT_EQ(model["model_runs"][1]["model_run_id"], model["model_run_id"]) << "the newest last";
            EXPECT_LT(model["model_runs"][0]["model_run_time_utc"].get<std::string>(),
                      model["model_runs"][1]["model_run_time_utc"].get<std::string>())
                << "oldest run first";
            // With no gap and no overlap between the two runs, a time within their span belongs to
            // one run only. The walk through the runs in the last test depends on this.
            EXPECT_EQ(model["model_runs"][0]["end_time_utc"], model["model_runs"][1]["start_time_utc"])
                << "the runs follow one another";
        }
    }
    EXPECT_EQ(statusOf(asGuest("model", "getAvailableModelsByLatLon", {{"lat", "91"}, {"lon", "0"}})),
              Envelope::invalidParameter);
}

TEST_F(ModelServiceTest, ForecastsAgreeWithTheNowcastOfThePoint) {
    // Open water off California, away from every station, so that the point
    // has a climate of its own.
    const Params point = {{"lat", "36"}, {"lon", "-124.5"}};
    // Guards the choice of the point: a station added to the catalog near it would make the test
    // fail here, before its comparisons lose their meaning.
    ASSERT_TRUE(server().service<standin::SpotService>()->catalog().within(36.0, -124.5, 3.0).empty());
    // A position stands in the spot list as latitude and longitude joined by a colon, and the
    // answer is a single row for it.
    const auto nowcast = rowsOf(asGuest("spot", "getSpotSetByList", {{"spot_list", "36:-124.5"}}));
    ASSERT_EQ(nowcast.size(), 1u);
    const double observed = nowcast[0]["avg"].get<double>();

    // The list and the forecast of a point name the same models.
    const auto models = asGuest("model", "getAvailableModelsByLatLon", point);
    ASSERT_FALSE(models["model_summary"].empty());
    const auto& finest = models["model_summary"][0];

    struct Case {
        const char* modelId;
        int expectedModel;
    };
    EXPECT_GT(finest["resolution_km"].get<double>(), 0);
    for (const Case& c : {Case{"-1", -1}, Case{"7", 7}, Case{"1", 1}}) {
        SCOPED_TRACE(c.modelId);
        // Copied anew for each case, since the model id is appended; adding to the shared list
        // would pile up several ids in one request.
        Params params = point;
        params.emplace_back("model_id", c.modelId);
        auto forecast = asGuest("model", "getModelDataByLatLon", params);
        ASSERT_EQ(statusOf(forecast), Envelope::success);
        EXPECT_EQ(forecast["model_id"], c.expectedModel);
        for (const auto& model : models["model_summary"]) {
            // Name and colour are compared only for a model that the point's list holds; an id
            // missing from the list passes through this loop unchecked.
            if (model["model_id"] == c.expectedModel) {
                EXPECT_EQ(forecast["model_name"], model["model_name"]);
                EXPECT_EQ(forecast["model_color"], model["color"]);
            }
        }
        EXPECT_EQ(forecast["units_wind"], "mph");
        EXPECT_EQ(forecast["units_distance"], "mi");
        EXPECT_EQ(forecast["local_timezone_short"], "GMT-8");
        const auto& steps = forecast["model_data"];
        // Finds the step by its time instead of taking the first one, because a point's forecast
        // may begin before the current hour.
        const auto current = std::find_if(steps.begin(), steps.end(), [](const nlohmann::json& step) {
            return step["model_time_utc"] == "2014-03-05 12:00:00+0000";
        });
        ASSERT_NE(current, steps.end()) << "the current step of the test clock";
        for (const char* key : {"prob_precip", "vis", "max_wind_speed_distance"}) {
            EXPECT_TRUE(current->contains(key)) << key;
        }
        // A few hours after its run, a model's error is a few mph at most.
        EXPECT_NEAR((*current)["wind_speed"].get<double>(), observed, 3.0);
        double strongest = 0;
        for (const auto& step : forecast["model_data"]) {
            strongest = std::max(strongest, step["wind_speed"].get<double>());
        }
        // Compared exactly, so the reported maximum has to be the very value of one of the steps,
        // not a figure rounded in another way.
        EXPECT_EQ(forecast["max_wind"].get<double>(), strongest);
        EXPECT_TRUE(forecast["max_wind_dir_txt"].is_string());
    }

    // The open Atlantic point, where model 1 alone is available. Model 7 exists, so the answer is
    // that there is no data rather than that the model is unknown.
    Params outside = {{"lat", "0"}, {"lon", "-30"}, {"model_id", "7"}};
    EXPECT_EQ(statusOf(asGuest("model", "getModelDataByLatLon", outside)), Envelope::noData);
}

// The forecast map builds its time steps from an area's model list (from
// the first run's start to the last run's end, three hours apart for the
// blend, the first run's step otherwise), names a step's run by walking the
// runs in list order, and then asks a point for the step's data. Every one
// of those steps must be answered, by the run the list says holds it.
TEST_F(ModelServiceTest, APointAnswersEveryStepOfItsAreasListFromTheRunTheListNames) {
    const auto area = asGuest(
        "model", "getAvailableModelsByArea",
        {{"max_lat", "38.2"}, {"max_lon", "-122.0"}, {"min_lat", "37.4"}, {"min_lon", "-122.9"}});
    ASSERT_EQ(statusOf(area), Envelope::success);
    // Turns a reply's time text into a number. A text that cannot be parsed records a failure and
    // yields 0, which lets the lambda return a value in either case.
    const auto time = [](const nlohmann::json& text) {
        const auto parsed = standin::ForecastPicture::parseStepTime(text.get<std::string>());
        EXPECT_TRUE(parsed) << text;
        return parsed.value_or(0);
    };
    std::set<int> checked;
    for (const auto& model : area["model_summary"]) {
        const int id = model["model_id"].get<int>();
        SCOPED_TRACE(testing::Message() << "model " << id);
        const auto& runs = model["model_runs"];
        ASSERT_FALSE(runs.empty());
        const double start = time(runs.front()["start_time_local"]);
        const double end = time(runs.back()["end_time_local"]);
        const int stepHours = id == -1 ? 3 : runs.front()["time_step"].get<int>();
        ASSERT_GT(stepHours, 0);
        // Whole hours divided by the step, rounded down. A span of 48 hours at three hours a step
        // gives 16 steps, the last of them at 45, so the end itself is not asked for.
        const auto count = static_cast<int>((end - start) / 3600) / stepHours;
        ASSERT_GT(count, 8);

        // The point lies inside the box asked for above, so the models listed for the area should
        // have data here.
        auto data = asGuest("model", "getModelDataByLatLon",
                            {{"lat", "37.7"}, {"lon", "-122.7"}, {"model_id", std::to_string(id)}});
        ASSERT_EQ(statusOf(data), Envelope::success);
        // Filled from UTC texts but searched with times that come from local ones, so both must
        // parse to the same instant. Exact lookup by a double works because whole seconds of this
        // size are held without rounding.
        std::map<double, std::string> runOfStep;
        for (const auto& step : data["model_data"]) {
            runOfStep[time(step["model_time_utc"])] = step["model_run_name"].get<std::string>();
        }
        for (int k = 0; k < count; ++k) {
            const double at = start + k * stepHours * 3600.0;
            const auto found = runOfStep.find(at);
            ASSERT_NE(found, runOfStep.end()) << "step +" << k * stepHours << " hrs has no data";
            std::string listed;
            for (const auto& run : runs) {
                // The start belongs to a run and the end does not. If one run ends at 06:00 and
                // the next starts there, the step at 06:00 is the newer run's.
                if (at >= time(run["start_time_local"]) && at < time(run["end_time_local"])) {
                    listed = run["model_run_name"].get<std::string>();
                    break;
                }
            }
            // If no listed run holds the step, the name stays empty and the comparison fails.
            EXPECT_EQ(found->second, listed) << "step +" << k * stepHours << " hrs";
        }

        checked.insert(id);
    }
    // Without these two checks a short or empty model list would pass, as the loop would have
    // little or nothing to test.
    EXPECT_TRUE(checked.count(-1)) << "the blend the forecast map starts with";
    EXPECT_GE(checked.size(), 3u);
}

} // namespace model_service_test
