/*
 * Checks how a Container is built from its two dictionary forms and how it decides whether it is
 * compatible. The device form holds its options as a nested object, while the server form holds
 * them as JSON text that has to be parsed a second time. Compatibility is worked out from the
 * marker ids and layers found in those options, and only when checkCompatibility is called. Bad
 * options must cost the container nothing but its options, and must leave a line in the log.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "Classes/server/Container.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "platform/foundation/Log.h"

namespace container_test {

// A container in the device's form with these options.
std::shared_ptr<Container> deviceContainer(const std::string& options) {
    // The options are spliced into the JSON unquoted, so they must be a complete JSON value of
    // their own; the last brace closes the outer object.
    return Container::initWithDictionary1(fnd::Value::parse(
        R"({"container_id": 3, "profile_id": 0, "container_type_id": "Map", "container_name": "Mine", "options": )" +
        options + "}"));
}

TEST(ContainerTest, CompatibleOnlyWithBothMarkerKindsAndNoForeignLayer) {
    struct Case {
        const char* name;
        const char* options;
        bool compatible;
    };
    // Both 1 and 100 must stand in "loc", in either order and also as decimals; the same ids under
    // "data" do not count. A foreign layer rules the container out by its key alone, so even a
    // null value is enough, while "radar" does no harm.
    const Case cases[] = {
        {"no overlays", R"({"lat": 1})", false},
        {"stations and nowcast points", R"({"overlays": {"markers": {"loc": [1, 100]}}})", true},
        {"as decimals", R"({"overlays": {"markers": {"loc": [100.0, 1.0]}}})", true},
        {"stations only", R"({"overlays": {"markers": {"loc": [1]}}})", false},
        {"in the other list only", R"({"overlays": {"markers": {"data": [1, 100]}}})", false},
        {"with currents", R"({"overlays": {"markers": {"loc": [1, 100]}, "currents": {}}})", false},
        {"with marine forecasts", R"({"overlays": {"markers": {"loc": [1, 100]}, "marine-fx": {}}})", false},
        {"with general weather", R"({"overlays": {"markers": {"loc": [1, 100]}, "general-weather": {}}})",
         false},
        {"a foreign layer of null is still there",
         R"({"overlays": {"markers": {"loc": [1, 100]}, "currents": null}})", false},
        {"with the radar", R"({"overlays": {"markers": {"loc": [1, 100]}, "radar": {"product": "N0Q"}}})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = deviceContainer(c.options);
        EXPECT_FALSE(container->isCompatible()) << "false until checked";
        container->checkCompatibility();
        EXPECT_EQ(container->isCompatible(), c.compatible);
    }
}

TEST(ContainerTest, ServerFormParsesItsOptionsTextAndKeepsTheRestWhenItCannot) {
    struct Case {
        const char* name;
        fnd::Value options;
        bool hasOptions;
    };
    const Case cases[] = {
        {"options text", R"({"lat": 37.5, "zoom": 9})", true},
        {"not JSON", "{lat: 37", false},
        {"JSON but no object", "[37.5]", false},
        {"a dictionary where text belongs", fnd::Value::parse(R"({"lat": 37.5})"), false},
        {"absent", nullptr, false},
    };
    fnd::Log::captureForTests(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the lines of the previous case keeps its report from being taken for this
        // one's.
        fnd::Log::clearCaptured();
        // The container id is sent as text and the profile id as a number; both must come out as
        // numbers.
        fnd::Value dictionary{{"container_id", "8001"},
                              {"profile_id", 501},
                              {"container_type_id", "Map"},
                              {"container_name", "Bay"}};
        // A null in the table stands for a missing key, so "options" is left out of the dictionary
        // altogether instead of being sent as null.
        if (!c.options.is_null()) {
            dictionary["options"] = c.options;
        }
        const auto container = Container::initWithDictionary(dictionary);
        EXPECT_EQ(container->container_id(), 8001);
        EXPECT_EQ(container->profile_id(), 501);
        EXPECT_EQ(container->name(), "Bay");
        EXPECT_EQ(container->options() != nullptr, c.hasOptions);
        const auto lines = fnd::Log::capturedLines();
        // The search compares whole lines, so the wording of the log message must match exactly.
        const bool reported =
            std::find(lines.begin(), lines.end(), "options nil - probably issue with profile") != lines.end();
        EXPECT_EQ(reported, !c.hasOptions);
    }
    fnd::Log::captureForTests(false);
}

TEST(ContainerTest, SavedForecastHoldsOnlyItsForecastId) {
    // The options are JSON inside a JSON string, hence the escaped quotes. The forecast id is text
    // there as well, and "812" is read as the number 812.
    const auto container = Container::initWithDictionary(fnd::Value::parse(
        R"({"container_id": 8002, "container_type_id": "Operational Forecast", "options": "{\"forecastId\":\"812\"}"})"));
    ASSERT_TRUE(container->options());
    const MapContainerOptions& options = *container->options();
    EXPECT_EQ(container->container_type_id(), "Operational Forecast");
    EXPECT_EQ(options.forecastId(), 812);
    EXPECT_FLOAT_EQ(options.lat(), 0.0f);
    EXPECT_EQ(options.zoom(), 0);
    // These two stop the test on a null pointer, because the lines after them read through it.
    ASSERT_TRUE(options.overlays()) << "the overlays are always made";
    ASSERT_TRUE(options.overlays()->markers());
    EXPECT_TRUE(options.overlays()->markers()->loc().empty());
    EXPECT_FALSE(options.overlays()->radar());
    container->checkCompatibility();
    EXPECT_FALSE(container->isCompatible());
}

} // namespace container_test
