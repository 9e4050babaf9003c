/*
 * Checks that each known status code gives its text and that an unknown one gives none, while the
 * numeric value is handed back unchanged either way.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/AnemometerSDK/SensorStatus.h"

namespace {

TEST(SensorStatusTest, CodesHaveTheirTexts) {
    struct Case {
        std::int64_t code;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {0, "OK"},
        {1, "Anemometer not connected"},
        {2, "Listener not active"},
        {-1, "Unknown error"},
        {7, std::nullopt},
        {-2, std::nullopt},
    };
    for (const auto& c : cases) {
        SensorStatus status;
        status.setStatusCode(c.code);
        EXPECT_EQ(status.statusCodeDisplayName(), c.text) << c.code;
        EXPECT_EQ(status.statusCodeNumericValue(), c.code);
    }
    // Adding a code changes this count, so its text belongs in the cases above too.
    EXPECT_EQ(SensorStatus::statusCodes().size(), 4u);
}

} // namespace
