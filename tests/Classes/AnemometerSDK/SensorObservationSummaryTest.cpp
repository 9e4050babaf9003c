/*
 * Checks that a SensorObservationSummary writes the fields that were set, and no others, to its
 * dictionary and to both JSON forms.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/SensorObservationSummary.h"

namespace {

TEST(SensorObservationSummaryTest, DictionaryHoldsSetFieldsWithSinglePrecisionValuesAsWritten) {
    auto summary = SensorObservationSummary::init();
    EXPECT_EQ(summary->objectAsDictionary(), fnd::Value::object());

    summary->setInternal_id(12);
    // 5.1f widened directly to double is about 5.0999999, which would not equal 5.1, so the
    // summary has to convert by way of the short decimal form.
    summary->setReport_avg(5.1f);
    summary->setLatitude(37.7749f);
    summary->setTimestamp("2015-06-01 17:03:21+0000");
    // An empty text counts as set and is written, while std::nullopt leaves the key out.
    summary->setUser_notes("");
    summary->setUrl(std::nullopt);
    const fnd::Value expected = {{"internal_id", 12},
                                 {"report_avg", 5.1},
                                 {"latitude", 37.7749},
                                 {"timestamp", "2015-06-01 17:03:21+0000"},
                                 {"user_notes", ""}};
    EXPECT_EQ(summary->objectAsDictionary(), expected);
    EXPECT_EQ(fnd::parseJson(summary->jsonString()), expected);
    EXPECT_NE(summary->jsonString().find("\"report_avg\":5.1"), std::string::npos) << summary->jsonString();
    EXPECT_EQ(fnd::parseJson(summary->prettyJsonString()), expected);
}

} // namespace
