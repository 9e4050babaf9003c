#include <gtest/gtest.h>

#include "Classes/map/MapSearchViewController.h"
#include "Classes/server/Container.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/shell/AppDelegate.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace map_background_test {

class MapBackgroundTest : public velmora::test::MapScreenTest {
protected:
    // The screen with its map's tiles drawn, as a picture at scale 2.
    std::shared_ptr<gfx::Image> drawnScreen() {
        auto& map = *screen_->map();
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map.visibleTilesReady(); }, 60));
        return ui::Renderer(2).render(*window_);
    }
    gfx::Color colorAt(const gfx::Image& image, maps::Coordinate place) {
        auto& map = *screen_->map();
        const gfx::Point point = map.convertCoordinateToPoint(place, nullptr);
        return image.colorAtPixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
    }
};

// A saved map keeps the background the map had: loaded, it shows over the
// whole-Earth picture (land green or brown, sea blue), the hybrid one with
// the country borders over it.
TEST_F(MapBackgroundTest, ASavedMapOpensWithItsBackground) {
    showScreen(MapSearchViewController::kModeWindObs, 54.0, 8.0, 6);
    auto& map = *screen_->map();
    ASSERT_EQ(map.mapType(), maps::MapType::Standard);
    const maps::Coordinate land{53.2, 9.2};
    const maps::Coordinate sea{54.6, 6.5};
    const struct {
        const char* background;
        maps::MapType type;
    } cases[] = {{"Satellite", maps::MapType::Satellite}, {"Hybrid", maps::MapType::Hybrid}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.background);
        map.setMapType(c.type);
        screen_->saveMapWithName(std::string("Bight on ") + c.background);
        ASSERT_TRUE(settle());
        const auto saved = app_->localContainers().back();

        // Back on the drawn map, then the saved one is opened.
        app_->userDefaults()->setObject("map_type", fnd::Value(0));
        fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "RefreshMap");
        ASSERT_TRUE(settle());
        ASSERT_EQ(map.mapType(), maps::MapType::Standard);
        bool loaded = false;
        app_->loadActiveMapContainer(saved->container_id(), [&](bool ok) { loaded = ok; });
        ASSERT_TRUE(loaded);
        fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "RefreshMap");
        ASSERT_TRUE(settle());
        map.setCenterCoordinate({54.0, 8.0}, 6, false);
        EXPECT_EQ(map.mapType(), c.type);

        const auto shot = drawnScreen();
        ASSERT_TRUE(shot);
        const gfx::Color ground = colorAt(*shot, land);
        const gfx::Color water = colorAt(*shot, sea);
        EXPECT_GT(ground.green(), ground.blue()) << "land in the picture";
        EXPECT_GT(water.blue(), water.red()) << "sea in the picture";
        EXPECT_GT(water.blue() - water.red(), 0.1) << "not the navy of a map without its picture";
        // The Dutch-German border crosses these rows between 6.85 and 7.4
        // degrees east: a light yellow line over the dark land (a row may
        // pass under a name).
        bool borderDrawn = false;
        for (double latitude : {52.6, 52.95}) {
            const gfx::Point west = map.convertCoordinateToPoint({latitude, 6.85}, nullptr);
            const gfx::Point east = map.convertCoordinateToPoint({latitude, 7.4}, nullptr);
            for (int x = static_cast<int>(west.x * 2); x <= east.x * 2 && !borderDrawn; ++x) {
                const gfx::Color pixel = shot->colorAtPixel(x, static_cast<int>(west.y * 2));
                borderDrawn = pixel.red() > 0.6 && pixel.green() > 0.55 && pixel.blue() < pixel.red() - 0.15;
            }
        }
        EXPECT_EQ(borderDrawn, c.type == maps::MapType::Hybrid);
    }
}

} // namespace map_background_test
