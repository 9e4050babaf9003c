/*
 * Parses JSON replies into model sets, runs and forecast steps, then checks the typed values read
 * back. Each record is built from a dictionary by its own initWithDictionary, and the outer sets
 * build the inner records from their lists, so one parsed reply exercises the whole chain. The
 * time of a step is worked out from its text when asked for, and gives nothing when that text
 * lacks a part.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

#include "Classes/server/Model.h"
#include "Classes/server/ModelData.h"
#include "Classes/server/ModelDataSet.h"
#include "Classes/server/ModelRun.h"
#include "Classes/server/ModelSet.h"

namespace model_data_test {

TEST(ModelDataTest, ModelTimeNeedsTheWholePatternWithItsZone) {
    struct Case {
        const char* name;
        fnd::Value time;
        std::optional<double> epochSeconds;
    };
    // The first two rows name the same instant: 14:00 at +0200 is 12:00 UTC, so both give
    // 1433160000. A time without its zone is not taken as UTC; it gives no value.
    const Case cases[] = {
        {"UTC", "2015-06-01 12:00:00+0000", 1433160000.0},
        {"another zone", "2015-06-01 14:00:00+0200", 1433160000.0},
        {"without the zone", "2015-06-01 12:00:00", std::nullopt},
        {"not a time", "noon", std::nullopt},
        {"absent", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Value step = fnd::Value::object();
        // A null here stands for a step without the key, which differs from a step whose key holds
        // null.
        if (!c.time.is_null()) {
            step["model_time_utc"] = c.time;
        }
        EXPECT_EQ(ModelData::initWithDictionary(step)->modelTime(), c.epochSeconds);
    }
}

TEST(ModelDataTest, ModelRepliesReadTheirListsAndKeepTheValuesAsSent) {
    // The JSON types differ from the field types on purpose: model_id "7" is text but reads as the
    // number 7, and the offset -8 is a number but reads as the text "-8".
    const auto set = ModelSet::initWithDictionary(fnd::Value::parse(R"({
        "lat": 37.8, "local_timezone": "Etc/GMT+8", "local_utc_offset": -8,
        "model_summary": [{"model_id": "7", "model_name": "Coastal 3 km", "priority": 30,
                           "model_runs": [{"model_run_id": 7001, "model_run_name": "09z", "time_step": 1}]}]})"));
    ASSERT_EQ(set->models().size(), 1u);
    EXPECT_FLOAT_EQ(set->lat(), 37.8f);
    EXPECT_EQ(set->local_utc_offset(), "-8");
    const Model& model = *set->models()[0];
    EXPECT_EQ(model.model_id(), 7);
    ASSERT_EQ(model.model_runs().size(), 1u);
    EXPECT_EQ(model.model_runs()[0]->model_run_name(), "09z");
    EXPECT_TRUE(
        ModelSet::initWithDictionary(fnd::Value::parse(R"({"models": [{"model_id": 1}]})"))->models().empty())
        << "the list is read under \"model_summary\" only";

    const auto forecast = ModelDataSet::initWithDictionary(fnd::Value::parse(R"({
        "model_name": "Coastal 3 km", "max_wind": 21.5, "units_wind": "kts",
        "model_data": [{"wind_speed": 12.5, "wind_dir": 270, "wind_dir_txt": "W", "model_id": null, "temp": 58.1},
                       {"wind_speed": 14}]})"));
    ASSERT_EQ(forecast->model_data().size(), 2u);
    const ModelData& first = *forecast->model_data()[0];
    EXPECT_FLOAT_EQ(first.wind_speed(), 12.5f);
    EXPECT_EQ(first.wind_dir(), 270);
    // The key is present with a null, so the read gives the null mark -9999 and not 0.
    EXPECT_EQ(first.model_id(), -9999);
    EXPECT_FLOAT_EQ(forecast->model_data()[1]->wind_speed(), 14.0f);
    EXPECT_FLOAT_EQ(forecast->max_wind(), 21.5f);
    EXPECT_EQ(forecast->timezone_name(), std::nullopt) << "not read from the reply";
}

} // namespace model_data_test
