#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "StandinRest.h"
#include "platform/foundation/Clock.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/ForecastModel.h"
#include "tools/standin-server/ForecastService.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotService.h"
#include "tools/standin-server/Units.h"
#include "tools/standin-server/WeatherModel.h"

namespace model_service_test {

using standin::Envelope;
using standin_rest::statusOf;

class ModelServiceTest : public standin_rest::SignedInTest {
protected:
    const standin::SpotCatalog& catalog() { return server().service<standin::SpotService>()->catalog(); }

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
    EXPECT_EQ(reply["tz_name"], "Etc/GMT+8");
    const auto& summary = reply["model_summary"];
    ASSERT_EQ(summary.size(), 4u) << "coastal, regional, global and sea state";
    std::set<double> resolutions;
    std::set<std::string> ends;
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
        EXPECT_LE(model["model_run_time_utc"].get<std::string>(), "2014-03-05 12:00:00");
    }
    EXPECT_EQ(resolutions.size(), 4u);
    EXPECT_EQ(ends.size(), 4u) << "each model reaches its own horizon";

    // On the Great Lakes neither the coastal nor the sea model runs.
    const standin::SpotRecord* lake = catalog().nearest(
        43.0, -82.0, [](const standin::SpotRecord& spot) { return spot.type == 1 && !spot.hasWaves; });
    ASSERT_NE(lake, nullptr);
    auto inland = asGuest("model", "getAvailableModelsBySpot", {{"spot_id", std::to_string(lake->id)}});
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
        EXPECT_EQ(steps.size(),
                  static_cast<std::size_t>((run.endTime - std::floor(now / 3600) * 3600) / 3600) + 1);
        EXPECT_GE(steps.size(), model.horizonHours >= 72 ? 48u : 24u) << "days ahead";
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
        EXPECT_EQ(steps[0].contains("wave_height"), model.waves);

        // Over the next hours the forecast wind stays close to what the
        // station reports then.
        double difference = 0;
        for (std::size_t hour = 0; hour < 6; ++hour) {
            const double time = std::floor(now / 3600) * 3600 + 3600.0 * static_cast<double>(hour);
            const double observed =
                standin::WeatherModel::conditions(station.climate, time).average.value_or(0);
            difference +=
                std::fabs(steps[hour]["wind_speed"].get<double>() - standin::Units::milesPerHour(observed));
        }
        EXPECT_LT(difference / 6, 3.0) << "mph on average";
    }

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
        if (c.status == Envelope::success) {
            EXPECT_FALSE(reply["model_data"].empty());
        }
    }
}

TEST_F(ModelServiceTest, OperationalForecastsKnowTheirSeasons) {
    // The test clock stands on 5 March 2014.
    auto world = asGuest(
        "forecast", "getAvailableOperationalForecasts",
        {{"max_lat", "80"}, {"min_lat", "-80"}, {"max_lon", "180"}, {"min_lon", "-180"}, {"type", "all"}});
    ASSERT_EQ(statusOf(world), Envelope::success);
    EXPECT_EQ(world["forecasts"].size(), 4u);
    auto bay = asGuest("forecast", "getAvailableOperationalForecasts",
                       {{"max_lat", "38.5"}, {"min_lat", "37"}, {"max_lon", "-122"}, {"min_lon", "-123"}});
    ASSERT_EQ(bay["forecasts"].size(), 1u);
    EXPECT_EQ(bay["forecasts"][0]["forecast_id"], 201);
    auto surf = asGuest(
        "forecast", "getAvailableOperationalForecasts",
        {{"max_lat", "80"}, {"min_lat", "-80"}, {"max_lon", "180"}, {"min_lon", "-180"}, {"type", "surf"}});
    ASSERT_EQ(surf["forecasts"].size(), 1u);
    EXPECT_EQ(statusOf(asGuest("forecast", "getAvailableOperationalForecasts",
                               {{"max_lat", "1"}, {"min_lat", "0"}, {"max_lon", "1"}, {"min_lon", "0"}})),
              Envelope::noData);
    EXPECT_EQ(statusOf(asGuest("forecast", "getAvailableOperationalForecasts", {{"max_lat", "1"}})),
              Envelope::invalidParameter);

    struct Case {
        int id;
        std::size_t dailyParts;
        const char* daily;
        const char* extended;
    };
    for (const Case& c : {Case{201, 3, "active", "active"}, Case{202, 1, "inactive", "inactive"},
                          Case{203, 3, "active", "inactive"}}) {
        SCOPED_TRACE(c.id);
        auto reply = asGuest("forecast", "getOperationalForecast", {{"forecast_id", std::to_string(c.id)}});
        ASSERT_EQ(statusOf(reply), Envelope::success);
        ASSERT_EQ(reply["daily_forecasts"].size(), c.dailyParts);
        std::set<long long> published;
        for (const auto& part : reply["daily_forecasts"]) {
            EXPECT_EQ(part["season_status"], c.daily);
            EXPECT_FALSE(part["forecast"].get<std::string>().empty());
            published.insert(part["published_forecast_id"].get<long long>());
        }
        EXPECT_EQ(published.size(), c.dailyParts) << "each part has its own published id";
        ASSERT_EQ(reply["extended"].size(), 1u);
        EXPECT_EQ(reply["extended"][0]["season_status"], c.extended);
        EXPECT_EQ(reply["daily"], reply["daily_forecasts"][0]);
    }
    EXPECT_EQ(statusOf(asGuest("forecast", "getOperationalForecast", {{"forecast_id", "999"}})),
              Envelope::notFound);

    // Seasons that run over the new year.
    const auto* service = server().service<standin::ForecastService>().get();
    const auto* australia = service->region(203);
    ASSERT_NE(australia, nullptr);
    const double newYear = 1388534400.0;   // 2014-01-01 00:00 UTC
    const double midwinter = 1404086400.0; // 2014-06-30 00:00 UTC
    EXPECT_TRUE(service->inSeason(*australia, false, newYear));
    EXPECT_TRUE(service->inSeason(*australia, true, newYear));
    EXPECT_FALSE(service->inSeason(*australia, false, midwinter));
}

} // namespace model_service_test
