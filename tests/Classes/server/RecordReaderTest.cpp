/*
 * Checks the conversions that server records share, first one value at a time and then through
 * whole records. The readers take a pointer to a JSON value, where a null pointer means an absent
 * key, and turn numbers, texts and booleans into the type asked for. Absent keys and stored nulls
 * give different results for numbers, and records built on these readers inherit that difference.
 * Nested parts that are missing become empty records, so callers can follow them without a check.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>

#include "Classes/server/Bulletin.h"
#include "Classes/server/Forecast.h"
#include "Classes/server/ModelRun.h"
#include "Classes/server/OperationalForecast.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

namespace record_reader_test {

// One JSON value (none: the key is absent) and what each numeric and text
// read makes of it.
struct ValueCase {
    const char* name;
    // An empty optional means that there is no key at all, while the text "null" is a key that
    // holds a JSON null. The first gives 0 and the second -9999.
    std::optional<const char*> json;
    std::int64_t integer;
    double number;
    bool flag;
    std::optional<std::string> text;
};

TEST(RecordReaderTest, EachReadGivesItsNullMarkAndConvertsNumbersAndTexts) {
    // Integers are cut towards zero, so -12.7 gives -12. A text has to be a number as a whole: "7
    // knots" gives 0, yet its flag is true, because flags of texts go by the first character. For
    // the same reason "0.5" reads as 0.5 but its flag is false.
    const ValueCase cases[] = {
        {"absent key", std::nullopt, 0, 0.0, false, std::nullopt},
        {"JSON null", "null", -9999, -9999.9, false, std::nullopt},
        {"whole number", "12", 12, 12.0, true, "12"},
        {"fraction is cut for integers", "-12.7", -12, -12.7, true, "-12.7"},
        {"numeric text", "\"6\"", 6, 6.0, true, "6"},
        {"decimal text", "\"4.25\"", 4, 4.25, true, "4.25"},
        {"text that is no number", "\"calm\"", 0, 0.0, false, "calm"},
        {"zero", "0", 0, 0.0, false, "0"},
        {"true", "true", 1, 1.0, true, "1"},
        {"false", "false", 0, 0.0, false, "0"},
        {"text starting with T", "\"True\"", 0, 0.0, true, "True"},
        {"text starting with y", "\"yes\"", 0, 0.0, true, "yes"},
        {"text starting with a digit 1-9", "\"7 knots\"", 0, 0.0, true, "7 knots"},
        {"text starting with 0", "\"0.5\"", 0, 0.5, false, "0.5"},
        {"list", "[1, 2]", 0, 0.0, false, std::nullopt},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<fnd::Value> parsed =
            c.json ? std::optional<fnd::Value>(fnd::Value::parse(*c.json)) : std::nullopt;
        // The pointer refers into parsed, which therefore has to outlive the reads below.
        const fnd::Value* value = parsed ? &*parsed : nullptr;
        EXPECT_EQ(RecordReader::integerValue(value), c.integer);
        EXPECT_EQ(RecordReader::intValue(value), static_cast<std::int32_t>(c.integer));
        EXPECT_DOUBLE_EQ(RecordReader::doubleValue(value), c.number);
        EXPECT_FLOAT_EQ(RecordReader::floatValue(value), static_cast<float>(c.number));
        EXPECT_EQ(RecordReader::flagValue(value), c.flag);
        EXPECT_EQ(RecordReader::textValue(value), c.text);
    }
}

TEST(RecordReaderTest, ObjectsKeepTheNullItselfAndNumbersBeyondAnyReadingAreMissing) {
    // A default-constructed value is a JSON null. objectValue hands it back as a value, and gives
    // nothing just for a null pointer.
    const fnd::Value null;
    ASSERT_TRUE(RecordReader::objectValue(&null));
    EXPECT_TRUE(RecordReader::objectValue(&null)->is_null()) << "a stored null is not an absent value";
    EXPECT_FALSE(RecordReader::objectValue(nullptr));

    // Integers beyond the range are held at its end: 1e12 becomes 2147483647. Decimals are treated
    // differently below, where such values count as missing.
    const fnd::Value huge = 1e12;
    EXPECT_EQ(RecordReader::intValue(&huge), std::numeric_limits<std::int32_t>::max());
    // Beyond any reading, decimals are as missing as a null.
    for (const fnd::Value& beyond : {fnd::Value(1e300), fnd::Value(-3e9), fnd::Value("1e40")}) {
        SCOPED_TRACE(fnd::description(beyond));
        EXPECT_EQ(RecordReader::doubleValue(&beyond), RecordReader::kNullDouble);
        // The mark is cast to float before comparing, because -9999.9 has no exact binary form and
        // its float and double roundings differ.
        EXPECT_EQ(RecordReader::floatValue(&beyond), static_cast<float>(RecordReader::kNullDouble));
    }
    // Half above the largest 32-bit integer is still accepted as a decimal, so the limit lies
    // beyond that integer and not at it.
    const fnd::Value largestReading = 2147483647.5;
    EXPECT_EQ(RecordReader::doubleValue(&largestReading), 2147483647.5);

    // A text is not split at its commas; a value that is not a JSON list gives an empty list.
    const fnd::Value notAList = "1,2";
    EXPECT_TRUE(RecordReader::listValue(&notAList).empty());
}

TEST(RecordReaderTest, MissingPartsGiveEmptyRecordsAndListsNotNone) {
    // A daily part without its extended part, and a bulletin without its area.
    const auto forecast = OperationalForecast::initWithDictionary(fnd::Value::parse(R"({
        "daily": {"forecast_id": 812, "forecast_name": "Bay", "lat_max": 38.25, "forecast": "W 12-18 mph"},
        "data_date": "2014-03-05 06:00:00",
        "status": {"status_code": 0, "status_message": "OK"}})"));
    ASSERT_TRUE(forecast->daily());
    EXPECT_EQ(forecast->daily()->forecast_id(), 812);
    EXPECT_FLOAT_EQ(forecast->daily()->lat_max(), 38.25f);
    EXPECT_EQ(forecast->daily()->forecast(), "W 12-18 mph");
    ASSERT_TRUE(forecast->extended()) << "an absent part is an empty record";
    // The extended part has no keys, so its id is the 0 of an absent key and not -9999, which
    // would mean that the server sent a null.
    EXPECT_EQ(forecast->extended()->forecast_id(), 0);
    EXPECT_EQ(forecast->extended()->forecast_name(), std::nullopt);
    EXPECT_EQ(forecast->status()->statusCode(), 0);

    const auto withArea = Bulletin::initWithDictionary(
        fnd::Value::parse(R"({"polygon_lat": [37.1, 37.2], "polygon_lon": [-122.1, -122.3], "extra": 1})"));
    EXPECT_EQ(withArea->polygon_lat(), (std::vector<fnd::Value>{37.1, 37.2}));
    EXPECT_EQ(withArea->polygon_lon(), (std::vector<fnd::Value>{-122.1, -122.3}));
    const auto withoutArea = Bulletin::initWithDictionary(fnd::Value::parse("{}"));
    EXPECT_TRUE(withoutArea->polygon_lat().empty());
    EXPECT_TRUE(withoutArea->polygon_lon().empty());

    // A reply whose top level is a list still gives a record, with its fields as if the keys were
    // absent.
    const auto notADictionary = Forecast::initWithDictionary(fnd::Value::parse("[1, 2]"));
    EXPECT_EQ(notADictionary->forecast_id(), 0);
}

// The step passes through the integer read before it is stored as a float, so 3.9 loses its
// fraction and gives 3.0.
TEST(RecordReaderTest, TimeStepIsReadAsAWholeNumberAndHeldAsAFloat) {
    for (const char* step : {"3", "\"3\"", "3.9"}) {
        SCOPED_TRACE(step);
        const auto run =
            ModelRun::initWithDictionary(fnd::Value::parse(std::string(R"({"time_step": )") + step + "}"));
        EXPECT_FLOAT_EQ(run->time_step(), 3.0f);
    }
}

} // namespace record_reader_test
