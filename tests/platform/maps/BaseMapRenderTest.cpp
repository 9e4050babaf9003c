#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/maps/ZoomLevel.h"
#include "platform/ui/Renderer.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace base_map_render_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

class BaseMapRenderTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        maps::BaseMapTiles::shared().clearMemory();
    }
    velmora::test::TempHome home;
};

// Tile zoom 7 over the German Bight: the Frisian coast, Jutland and the
// Dutch border in one phone screen.
TEST_F(BaseMapRenderTest, NorthSeaCoastAtZoomSeven) {
    auto map = std::make_shared<maps::MapView>(gfx::Rect(0, 0, 320, 568));
    const maps::MapPoint center = maps::mapPointForCoordinate({54.2, 8.0});
    map->setVisibleMapRect(maps::MapRect::make(center.x - 160 * 8192, center.y - 284 * 8192, 320 * 8192, 568 * 8192));
    ASSERT_NEAR(map->zoomScale(), 1.0 / 8192, 1e-12);
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }, 60));
    auto image = ui::Renderer(2).render(*map);
    ASSERT_TRUE(image);
    image->writePng("/tmp/north-sea.png");
}

} // namespace base_map_render_test
