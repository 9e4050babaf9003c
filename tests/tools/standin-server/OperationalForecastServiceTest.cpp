#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "StandinRest.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/OperationalForecastService.h"

namespace operational_forecast_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::statusOf;

class OperationalForecastServiceTest : public standin_rest::SignedInTest {
protected:
    nlohmann::json forecast(const std::string& id) {
        return asGuest("forecast", "getOperationalForecast",
                       {{"forecast_id", id}, {"cache_buster", "1394020800"}});
    }
};

TEST_F(OperationalForecastServiceTest, ListsTheForecastsOfAnAreaWithTheirSeason) {
    struct Case {
        const char* name;
        Params box;
        int status;
        std::set<std::int64_t> ids;
    };
    const Params bay = {{"max_lat", "38.5"}, {"min_lat", "37"}, {"max_lon", "-121.5"}, {"min_lon", "-123"}};
    Params bayDaily = bay;
    // The type narrows the same box: of the two bay forecasts, 813 is the extended one and drops
    // out.
    bayDaily.emplace_back("type", "daily");
    const Case cases[] = {
        {"the bay", bay, Envelope::success, {812, 813}},
        {"the bay, daily forecasts only", bayDaily, Envelope::success, {812}},
        {"the whole world",
         {{"max_lat", "90"}, {"min_lat", "-90"}, {"max_lon", "180"}, {"min_lon", "-180"}},
         Envelope::success,
         {812, 813, 820, 821, 830, 840, 841}},
        {"open sea",
         {{"max_lat", "1"}, {"min_lat", "0"}, {"max_lon", "-29"}, {"min_lon", "-30"}},
         Envelope::noData,
         {}},
        {"no area", {}, Envelope::invalidParameter, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = asGuest("forecast", "getAvailableOperationalForecasts", c.box);
        EXPECT_EQ(statusOf(reply), c.status);
        std::set<std::int64_t> ids;
        // Replies for the open sea and for a missing area may lack the list, which then counts as
        // empty and matches the empty set of ids.
        for (const auto& entry : reply.value("forecasts", nlohmann::json::array())) {
            ids.insert(entry["forecast_id"].get<std::int64_t>());
            EXPECT_FALSE(entry.contains("forecast")) << "the list carries no texts";
            // The test clock stands in early March.
            const bool inSeason =
                entry["forecast_id"] != 820 && entry["forecast_id"] != 821 && entry["forecast_id"] != 841;
            EXPECT_EQ(entry["season_status"], inSeason ? "active" : "inactive") << entry["forecast_id"];
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(OperationalForecastServiceTest, AForecastHasTheDaysIssuesAndItsExtendedPart) {
    // Either id of the pair brings the same daily and extended parts; the reply differs in the
    // type it names as requested.
    for (const char* id : {"812", "813"}) {
        SCOPED_TRACE(id);
        auto reply = forecast(id);
        ASSERT_EQ(statusOf(reply), Envelope::success);
        EXPECT_EQ(reply["requested_forecast_type"], std::string(id) == "812" ? "daily" : "extended");
        // At 04:00 local time the newest issue is yesterday's afternoon one.
        ASSERT_EQ(reply["daily_forecasts"].size(), 1u);
        // The issues run from oldest to newest, and "daily" repeats the last of them.
        EXPECT_EQ(reply["daily"], reply["daily_forecasts"].back());
        EXPECT_EQ(reply["daily"]["forecast_id"], 812);
        EXPECT_EQ(reply["daily"]["issue_time_local"], "2014-03-04 15:00:00");
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the text begins with the prefix.
        EXPECT_EQ(reply["daily"]["forecast"].get<std::string>().rfind("Today: ", 0), 0u);
        ASSERT_EQ(reply["extended"].size(), 1u);
        EXPECT_EQ(reply["extended"][0]["forecast_id"], 813);
        EXPECT_EQ(reply["extended"][0]["forecast"].get<std::string>().rfind("Thursday: ", 0), 0u);
    }
    auto sydney = forecast("830");
    EXPECT_EQ(sydney["daily_forecasts"].size(), 2u) << "22:00 local time: both of the day's issues are out";
    // A forecast without an extended part has an empty list there, not a missing one.
    EXPECT_TRUE(sydney["extended"].empty());
    EXPECT_EQ(sydney["daily"]["special_update"], "Southerly change expected late in the week.");
    EXPECT_EQ(statusOf(forecast("999")), Envelope::notFound);
}

TEST_F(OperationalForecastServiceTest, EachPartTellsItsOwnSeason) {
    // The test clock stands on 5 March 2014.
    struct Case {
        const char* id;
        const char* daily;
        const char* extended;
    };
    // Forecast 840 shows that the parts are judged separately: its daily part is in season while
    // its extended part is not.
    for (const Case& c : {Case{"812", "active", "active"}, Case{"820", "inactive", "inactive"},
                          Case{"840", "active", "inactive"}}) {
        SCOPED_TRACE(c.id);
        auto reply = forecast(c.id);
        ASSERT_EQ(statusOf(reply), Envelope::success);
        // With no issues the loop below would check nothing and still pass.
        ASSERT_FALSE(reply["daily_forecasts"].empty());
        std::set<std::int64_t> published;
        for (const auto& part : reply["daily_forecasts"]) {
            EXPECT_EQ(part["season_status"], c.daily);
            // A part that is out of season still carries its text.
            EXPECT_FALSE(part["forecast"].get<std::string>().empty());
            published.insert(part["published_forecast_id"].get<std::int64_t>());
        }
        // A set drops duplicates, so equal sizes mean that no two issues share an id.
        EXPECT_EQ(published.size(), reply["daily_forecasts"].size()) << "each issue has its own published id";
        ASSERT_EQ(reply["extended"].size(), 1u);
        EXPECT_EQ(reply["extended"][0]["season_status"], c.extended);
    }
    // Forecast 812 has a single issue at this hour, which cannot show a clash of ids. Sydney has
    // two. The array is copied, since the reply it comes from is gone after this statement.
    const auto sydney = forecast("830")["daily_forecasts"];
    ASSERT_EQ(sydney.size(), 2u);
    EXPECT_NE(sydney[0]["published_forecast_id"], sydney[1]["published_forecast_id"]);

    // Seasons that run over the new year, and those that do not.
    const auto service = server().service<standin::OperationalForecastService>();
    const double newYear = 1388534400.0;   // 2014-01-01 00:00 UTC
    const double midwinter = 1404086400.0; // 2014-06-30 00:00 UTC
    // Forecast 830 is in season at the turn of the year and out of it in mid-year; 841 is the
    // reverse.
    EXPECT_TRUE(service->inSeason(830, newYear));
    EXPECT_FALSE(service->inSeason(830, midwinter));
    EXPECT_FALSE(service->inSeason(841, newYear));
    EXPECT_TRUE(service->inSeason(841, midwinter));
    EXPECT_FALSE(service->inSeason(999, midwinter)) << "an unknown forecast";
}

TEST_F(OperationalForecastServiceTest, FeedbackIsKeptAsSent) {
    struct Case {
        const char* name;
        Params params;
        int status;
    };
    // The second case differs from a valid request by its unknown forecast, the others by a blank
    // text and by a missing issue id. Spaces alone count as blank.
    const Case cases[] = {
        {"feedback",
         {{"forecast_id", "812"}, {"published_forecast_id", "81211111"}, {"feedback", "Spot on & more"}},
         Envelope::success},
        {"an unknown forecast",
         {{"forecast_id", "999"}, {"published_forecast_id", "1"}, {"feedback", "x"}},
         Envelope::notFound},
        {"an empty text",
         {{"forecast_id", "812"}, {"published_forecast_id", "1"}, {"feedback", "  "}},
         Envelope::invalidParameter},
        {"no issue", {{"forecast_id", "812"}, {"feedback", "x"}}, Envelope::invalidParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusOf(asGuest("forecast", "addFeedback", c.params)), c.status);
    }
    const auto kept = server().service<standin::OperationalForecastService>()->feedback();
    // Of the four requests only the first was accepted, so a second entry would mean that refused
    // feedback was stored.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].forecastId, 812);
    EXPECT_EQ(kept[0].publishedForecastId, 81211111);
    // The ampersand must come through the request as part of the text instead of ending the
    // parameter.
    EXPECT_EQ(kept[0].text, "Spot on & more");
}

} // namespace operational_forecast_service_test
