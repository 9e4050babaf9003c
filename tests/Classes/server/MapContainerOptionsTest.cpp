/*
 * Reads map options from JSON, writes them back and compares the two, with no server involved.
 * Both texts are parsed again before they are compared, so spacing does not matter. The last test
 * changes options through their setters and checks the dictionary form instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"

namespace map_container_options_test {

std::string written(const char* options) {
    return MapContainerOptions::initWithDictionary(fnd::Value::parse(options))->jsonString();
}

TEST(MapContainerOptionsTest, OptionsJsonReadsAndWritesBackUnchanged) {
    // Empty layers such as marine-fx and sst have to come back as empty objects: they are kept
    // because they are present, not because they have content.
    const char* full = R"({"lat":37.75,"lon":-122.25,"zoom":11,"mapBackground":"Hybrid","mapMode":"fx",)"
                       R"("overlays":{"markers":{"data":[1],"loc":[1,100]},"nautical":{"chart":"harbour"},)"
                       R"("marine-fx":{},"sst":{},"satellite":{"band":"ir"},"radar":{"product":"N0Q"},)"
                       R"("general-weather":{"kind":2},"currents":{},"fx":{"modelId":7,"param":1},)"
                       R"("onsite-reports":{"time_start_offset_minutes":-180}}})";
    EXPECT_EQ(fnd::parseJson(written(full)), fnd::parseJson(full));
}

TEST(MapContainerOptionsTest, WritingKeepsTheFiveValuesAndOnlyTheLayersThatArePresent) {
    struct Case {
        const char* name;
        const char* read;
        const char* writtenBack;
    };
    // Background and mode are left out when they were not given, while lat, lon and zoom become 0.
    // An empty sst is written, but markers need a code in at least one list, and then both lists
    // are written. Zoom 11.7 becomes 11. Single precision values near 37 lie about 0.000004 apart,
    // so 37.123456789 comes back as 37.123455.
    const Case cases[] = {
        {"missing keys take their defaults", "{}", R"({"lat":0,"lon":0,"zoom":0,"overlays":{}})"},
        {"empty marker lists are left out",
         R"({"lat":1,"lon":2,"zoom":3,"mapBackground":"Map","mapMode":"obs","overlays":{"markers":{"data":[],"loc":[]}}})",
         R"({"lat":1,"lon":2,"zoom":3,"mapBackground":"Map","mapMode":"obs","overlays":{}})"},
        {"one list with codes writes both", R"({"overlays":{"markers":{"loc":[100]}}})",
         R"({"lat":0,"lon":0,"zoom":0,"overlays":{"markers":{"data":[],"loc":[100]}}})"},
        {"the zoom is cut to a whole number", R"({"zoom":11.7})",
         R"({"lat":0,"lon":0,"zoom":11,"overlays":{}})"},
        {"the centre passes through single precision", R"({"lat":37.123456789,"lon":-122.987654321})",
         R"({"lat":37.123455,"lon":-122.987656,"zoom":0,"overlays":{}})"},
        {"unknown layers and keys and the forecast id are not written",
         R"({"forecastId":"812","tilt":3,"overlays":{"wind-barbs":{},"sst":{}}})",
         R"({"lat":0,"lon":0,"zoom":0,"overlays":{"sst":{}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fnd::parseJson(written(c.read)), fnd::parseJson(c.writtenBack)) << written(c.read);
    }
}

TEST(MapContainerOptionsTest, ChangesInPlaceAreWritten) {
    auto options = MapContainerOptions::initWithDictionary(
        fnd::Value::parse(R"({"lat":37.5,"lon":-122.5,"zoom":9,"mapBackground":"Map","mapMode":"obs"})"));
    // The input has no overlays, yet a markers object is available, and setLoc on it changes what
    // the options write because they share it.
    auto markers = options->overlays()->markers();
    markers->setLoc({1, 100});
    options->overlays()->setRadar(std::make_shared<const fnd::Value>(fnd::Value{{"product", "N0Q"}}));
    options->setZoom(12);
    const fnd::Value expected =
        fnd::Value::parse(R"({"lat":37.5,"lon":-122.5,"zoom":12,"mapBackground":"Map","mapMode":"obs",)"
                          R"("overlays":{"markers":{"data":[],"loc":[1,100]},"radar":{"product":"N0Q"}}})");
    EXPECT_EQ(options->dictionaryRepresentation(), expected);
}

} // namespace map_container_options_test
