/*
 * Turns the JSON options of a map view into the integer settings of the Customize menu and checks
 * the result key by key. A case's JSON goes into a Container, MapContainerSettings::forContainer
 * reads that container, and settingsOf copies the outcome into a sorted map for comparison. The
 * forecast model id is checked separately because it is held beside the settings, not just among
 * them. The cases share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "Classes/server/Container.h"
#include "Classes/shell/MapContainerSettings.h"

namespace {

// Wraps the options in a container of type "Map" with fixed id and name, so the options are what
// differs between cases. The parse result is dereferenced at once, so optionsJson has to be valid
// JSON.
std::shared_ptr<Container> containerWithOptions(const char* optionsJson) {
    return Container::initWithDictionary1(fnd::Value{{"container_id", 5},
                                                     {"container_type_id", "Map"},
                                                     {"container_name", "View"},
                                                     {"options", *fnd::parseJson(optionsJson)}});
}

// Copying into a std::map makes the comparison independent of the order in which the settings are
// held. Comparing whole maps also means that an unexpected extra key fails a case just as a
// missing one does.
std::map<std::string, std::int64_t> settingsOf(const MapContainerSettings& settings) {
    return {settings.settings.begin(), settings.settings.end()};
}

TEST(MapContainerSettingsTest, OptionsBecomeMapSettings) {
    using Settings = std::map<std::string, std::int64_t>;
    struct Case {
        const char* name;
        const char* options;
        Settings expected;
        // Empty when the options name no forecast model. Otherwise it is the number read from the
        // text of modelId, so "7" gives 7.
        std::optional<std::int64_t> model;
    };
    // The values do not share one meaning of on. For weather_stations, virtual_stations, sst_layer
    // and radar_layer 0 is shown and 1 is hidden, while onsite_reports uses 1 for shown. Marker 1
    // stands for weather stations and 100 for virtual stations, so loc [1,100] gives 0 for both.
    // map_layer is 2 with "nautical" and 1 without it, and map_type is 0 for Map, 1 for Satellite
    // and 2 for Hybrid.
    const Case cases[] = {
        {"the default view: stations on a satellite map",
         R"({"lat":0,"lon":0,"zoom":11,"mapBackground":"Satellite","mapMode":"obs","overlays":{"markers":{"data":[1],"loc":[1]}}})",
         {{"customize_mode", 1},
          {"weather_stations", 0},
          {"virtual_stations", 1},
          {"sst_layer", 1},
          {"onsite_reports", 0},
          {"radar_layer", 1},
          {"map_type", 1},
          {"map_layer", 1}},
         std::nullopt},
        {"markers in either list show both kinds",
         R"({"mapBackground":"Map","mapMode":"obs","overlays":{"markers":{"data":[],"loc":[1,100]}}})",
         {{"customize_mode", 1},
          {"weather_stations", 0},
          {"virtual_stations", 0},
          {"sst_layer", 1},
          {"onsite_reports", 0},
          {"radar_layer", 1},
          {"map_type", 0},
          {"map_layer", 1}},
         std::nullopt},
        {"layers on a hybrid map",
         R"({"mapBackground":"Hybrid","mapMode":"obs","overlays":{"markers":{"data":[100],"loc":[]},"sst":{},"radar":{"product":"N0Q"},"onsite-reports":{},"nautical":{}}})",
         {{"customize_mode", 1},
          {"weather_stations", 1},
          {"virtual_stations", 0},
          {"sst_layer", 0},
          {"onsite_reports", 1},
          {"radar_layer", 0},
          {"map_type", 2},
          {"map_layer", 2}},
         std::nullopt},
        {"an unknown background is a satellite map",
         R"({"mapBackground":"Terrain","mapMode":"obs","overlays":{}})",
         {{"customize_mode", 1},
          {"weather_stations", 1},
          {"virtual_stations", 1},
          {"sst_layer", 1},
          {"onsite_reports", 0},
          {"radar_layer", 1},
          {"map_type", 1},
          {"map_layer", 1}},
         std::nullopt},
        {"a forecast map hides the layers, opens on its background and names its model",
         R"({"mapBackground":"Map","mapMode":"fx","overlays":{"fx":{"modelId":"7","param":3},"radar":{},"nautical":{}}})",
         {{"customize_mode", 2},
          {"weather_stations", 1},
          {"virtual_stations", 1},
          {"sst_layer", 1},
          {"onsite_reports", 0},
          {"radar_layer", 1},
          {"map_type", 0},
          {"map_layer", 2},
          {"active_model_setting", 7},
          {"active_model_parameter_setting", 3}},
         7},
        {"a forecast map without a model or background leaves both alone",
         R"({"mapMode":"fx","overlays":{}})",
         {{"customize_mode", 2},
          {"weather_stations", 1},
          {"virtual_stations", 1},
          {"sst_layer", 1},
          {"onsite_reports", 0},
          {"radar_layer", 1},
          {"map_layer", 1}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto container = containerWithOptions(c.options);
        // A raw pointer is passed, so the container is kept in a local that lives until the checks
        // are done.
        const auto settings = MapContainerSettings::forContainer(container.get());
        EXPECT_EQ(settingsOf(settings), c.expected);
        EXPECT_EQ(settings.forecastModelId, c.model);
    }
}

// A null container and a container without options must agree. Both leave out map_layer, unlike a
// view with an empty overlays object, which gets map_layer 1.
TEST(MapContainerSettingsTest, NoViewGivesTheSettingsOfAMapWithoutOptions) {
    const std::map<std::string, std::int64_t> expected = {
        {"customize_mode", 1}, {"weather_stations", 1}, {"virtual_stations", 1}, {"sst_layer", 1},
        {"onsite_reports", 0}, {"radar_layer", 1},      {"map_type", 1}};
    EXPECT_EQ(settingsOf(MapContainerSettings::forContainer(nullptr)), expected);
    const auto withoutOptions = Container::initWithDictionary1(fnd::Value{{"container_id", 3}});
    EXPECT_EQ(settingsOf(MapContainerSettings::forContainer(withoutOptions.get())), expected);
}

} // namespace
