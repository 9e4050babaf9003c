/*
 * Checks how the layers a map shows are taken from its mode and settings, kept with a saved map
 * and brought back when that map is opened. SavedMapLayers::shownIn turns a mode and a settings
 * suite into a plain value, and writeInto puts that value into a container's overlays. The last
 * test closes the circle: the overlays go into a container, MapContainerSettings turns the
 * container into settings, and shownIn on those must equal the value that was saved. The fixture
 * supplies the home directory under which the settings files are named.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include <nlohmann/json.hpp>

#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/SavedMapLayers.h"
#include "Classes/server/Container.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/shell/MapContainerSettings.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/TempHome.h"

// Failures name the layers rather than the bytes.
void PrintTo(const SavedMapLayers& layers, std::ostream* out) {
    *out << "{markers";
    // The codes follow the word markers with no comma, so a map with both station kinds, radar and
    // charts reads {markers 1 100, radar, charts}.
    for (int code : layers.markerCodes) {
        *out << ' ' << code;
    }
    *out << (layers.radar ? ", radar" : "") << (layers.seaSurfaceTemperature ? ", sst" : "")
         << (layers.onsiteReports ? ", onsite" : "") << (layers.nauticalCharts ? ", charts" : "");
    // An absent forecast prints nothing, while a present one prints its whole JSON, so a wrong
    // modelId or param can be read from the failure.
    if (layers.forecast) {
        *out << ", forecast " << layers.forecast->dump();
    }
    *out << '}';
}

namespace saved_map_layers_test {

using Settings = std::map<std::string, std::int64_t>;
using Mode = MapSearchViewController;

class SavedMapLayersTest : public testing::Test {
protected:
    std::shared_ptr<fnd::SettingsSuite> suiteWith(const Settings& values) {
        auto suite = std::make_shared<fnd::SettingsSuite>(home_.path() / "layers.json");
        for (const auto& [key, value] : values) {
            suite->setObject(key, value);
        }
        return suite;
    }

    // As a fixture member the home outlives the suites that a test body holds, since locals go
    // before the fixture does.
    velmora::test::TempHome home_;
};

// What each mode shows: the single-purpose modes their own layers whatever
// the Customize choices say, the customised modes the choices.
TEST_F(SavedMapLayersTest, EachModeRecordsTheLayersItShows) {
    // Every layer switched on in the Customize choices, a model and the
    // precipitation chosen for the customised forecast.
    const Settings allOn = {{"weather_stations", 0},     {"virtual_stations", 0},
                            {"radar_layer", 0},          {"sst_layer", 0},
                            {"onsite_reports", 1},       {"map_layer", 2},
                            {"active_model_setting", 7}, {"active_model_parameter_setting", 3}};
    // The rows fill these fields by position, so the four flags must stay in the order radar, sst,
    // onsite, charts. A forecast of nullopt expects none at all, which differs from a forecast
    // whose modelId is -1.
    struct Case {
        const char* mode;
        Settings settings;
        std::vector<int> markers;
        bool radar, sst, onsite, charts;
        std::optional<fnd::Value> forecast;
    };
    // The stored numbers do not share one meaning of on. In the second Customize row 1 turns off
    // both station kinds and the radar while 0 leaves sst on, yet allOn switches the onsite
    // reports on with 1 and the charts with 2. Charts are expected in each allOn row, whatever the
    // mode.
    const Case cases[] = {
        {Mode::kModeWindObs, allOn, {1}, false, false, false, true, std::nullopt},
        {Mode::kModeNowcast, allOn, {100}, false, false, false, true, std::nullopt},
        {Mode::kModeRadar, allOn, {}, true, false, false, true, std::nullopt},
        {Mode::kModeSst, {}, {}, false, true, false, false, std::nullopt},
        {Mode::kModeOnsite, {}, {}, false, false, true, false, std::nullopt},
        {Mode::kModeSatellite, allOn, {}, false, false, false, true, std::nullopt},
        {Mode::kModeCustomize, allOn, {1, 100}, true, true, true, true, std::nullopt},
        {Mode::kModeCustomize,
         {{"weather_stations", 1}, {"virtual_stations", 1}, {"radar_layer", 1}, {"sst_layer", 0}},
         {},
         false,
         true,
         false,
         false,
         std::nullopt},
        // The plain forecast map draws the wind whatever parameter is stored.
        {Mode::kModeWindForecast,
         allOn,
         {},
         false,
         false,
         false,
         true,
         fnd::Value{{"modelId", 7}, {"param", 1}}},
        {Mode::kModeWindForecast,
         {},
         {},
         false,
         false,
         false,
         false,
         fnd::Value{{"modelId", -1}, {"param", 1}}},
        {Mode::kModeWindForecastCustom,
         allOn,
         {},
         false,
         false,
         false,
         true,
         fnd::Value{{"modelId", 7}, {"param", 3}}},
    };
    for (const auto& c : cases) {
        // The number of settings tells apart rows of the same mode: the two Customize rows report
        // 8 and 4, the two plain forecast rows 8 and 0.
        SCOPED_TRACE(testing::Message() << c.mode << " with " << c.settings.size() << " settings");
        const SavedMapLayers expected{c.markers, c.radar, c.sst, c.onsite, c.charts, c.forecast};
        // Whole values are compared, so a layer too many fails just as a missing one does.
        EXPECT_EQ(SavedMapLayers::shownIn(c.mode, *suiteWith(c.settings)), expected);
    }
}

// The layers a map view gathered before (the radar of a radar mode left
// since, the marker kinds of every mode visited) give way to what is shown;
// what the screen does not know of stays for the clients that do.
TEST_F(SavedMapLayersTest, WritingReplacesGatheredLayersAndKeepsForeignOnes) {
    // The markers hold code 1 twice, so that the write below has to remove each copy and not just
    // the first.
    const auto options = MapContainerOptions::initWithDictionary(KRDataRow(*fnd::parseJson(
        R"({"overlays":{"markers":{"data":[1,100,101,1],"loc":[100,1]},"radar":{"product":"N0Q"},)"
        R"("onsite-reports":{},"fx":{"modelId":7,"param":3},"currents":{"depth":2}}})")));
    // An ASSERT, because the next line dereferences both pointers.
    ASSERT_TRUE(options && options->overlays());
    auto& overlays = *options->overlays();

    SavedMapLayers sst;
    sst.seaSurfaceTemperature = true;
    sst.writeInto(overlays);
    // Of [1,100,101,1] only 101 is left: 1 and 100 are marker codes these layers manage, 101 is
    // not.
    EXPECT_EQ(overlays.markers()->data(), std::vector<fnd::Value>{101});
    EXPECT_TRUE(overlays.markers()->loc().empty());
    EXPECT_FALSE(overlays.radar());
    EXPECT_FALSE(overlays.onsitereports());
    EXPECT_FALSE(overlays.fx());
    EXPECT_TRUE(overlays.sst());
    ASSERT_TRUE(overlays.currents());
    EXPECT_EQ(*overlays.currents(), (fnd::Value{{"depth", 2}}));

    // A second write into the same overlays shows that each write starts from what the last one
    // left: 1 is added behind the kept 101, and the sst of the first write goes.
    SavedMapLayers stations;
    stations.markerCodes = {1};
    stations.writeInto(overlays);
    EXPECT_EQ(overlays.markers()->data(), (std::vector<fnd::Value>{101, 1}));
    EXPECT_EQ(overlays.markers()->loc(), std::vector<fnd::Value>{1});
    EXPECT_FALSE(overlays.sst());
}

// Opened, a saved map shows again what it was saved with: the settings the
// loader makes of it give the customised mode the same layers.
TEST_F(SavedMapLayersTest, ASavedMapOpensWithTheLayersItWasSavedWith) {
    // The plain forecast row stores parameter 3 but is saved with param 1. Opened in the
    // customised mode, which does follow the stored parameter, it must still come to model 4 with
    // param 1.
    const struct {
        const char* mode;
        Settings settings;
    } cases[] = {
        {Mode::kModeWindObs, {}},
        {Mode::kModeNowcast, {}},
        {Mode::kModeRadar, {}},
        {Mode::kModeSst, {{"map_layer", 2}}},
        {Mode::kModeOnsite, {}},
        {Mode::kModeCustomize, {{"weather_stations", 1}, {"virtual_stations", 0}, {"sst_layer", 0}}},
        {Mode::kModeWindForecast, {{"active_model_setting", 4}, {"active_model_parameter_setting", 3}}},
        {Mode::kModeWindForecastCustom, {{"active_model_setting", 4}, {"active_model_parameter_setting", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto saved = SavedMapLayers::shownIn(c.mode, *suiteWith(c.settings));
        auto overlays = std::make_shared<MapContainerOverlay>();
        saved.writeInto(*overlays);
        auto options = MapContainerOptions::initWithDictionary(KRDataRow(fnd::Value::object()));
        options->setMapMode(std::string(Mode::isForecastMode(c.mode) ? "fx" : "obs"));
        options->setOverlays(overlays);
        // The options go in as their dictionary form, so the layers have to survive being written
        // out and parsed again, not just being handed over as objects.
        const auto container =
            Container::initWithDictionary1(fnd::Value{{"container_id", 2},
                                                      {"container_type_id", "Map"},
                                                      {"options", options->dictionaryRepresentation()}});

        // Settings of their own: nothing of the saving map's is left.
        auto opened = std::make_shared<fnd::SettingsSuite>(home_.path() / "opened.json");
        for (const auto& [key, value] : MapContainerSettings::forContainer(container.get()).settings) {
            opened->setObject(key, value);
        }
        // The opened map does not return to the single-purpose mode it was saved from. The
        // customize_mode among the loaded settings picks one of the two customised modes, the
        // forecast one for values above 1.
        const char* openedMode = opened->integerForKey("customize_mode") > 1 ? Mode::kModeWindForecastCustom
                                                                             : Mode::kModeCustomize;
        EXPECT_EQ(SavedMapLayers::shownIn(openedMode, *opened), saved);
    }
}

} // namespace saved_map_layers_test
