/*
 * Draws real base map tiles into a map view and checks the result by the colour of pixels at known
 * places. Each test sets the visible area, runs the main loop until the tiles are ready, renders
 * the view and converts coordinates to pixels. The last two tests ask the shared tile store
 * directly and check what it keeps on disk. The fixture gives each test its own home folder and an
 * empty tile memory, so no tile comes from an earlier test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/maps/TileWorkQueue.h"
#include "platform/maps/ZoomLevel.h"
#include "platform/ui/Renderer.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

namespace base_map_render_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

class BaseMapRenderTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The tile store is shared by the process. A tile left in memory would be handed out
        // without being drawn or written to this test's home.
        maps::BaseMapTiles::shared().clearMemory();
    }
    velmora::test::TempHome home;
};

// Tile zoom 7 over the German Bight: the Frisian coast, Jutland and the
// Dutch border in one phone screen.
TEST_F(BaseMapRenderTest, NorthSeaCoastAtZoomSeven) {
    auto map = fnd::make<maps::MapView>(gfx::Rect(0, 0, 320, 568));
    // The visible area is built around this point: 160 and 284 are half the view's width and
    // height, and each view point covers 8192 map points.
    const maps::MapPoint center = maps::mapPointForCoordinate({54.2, 8.0});
    map->setVisibleMapRect(
        maps::MapRect::make(center.x - 160 * 8192, center.y - 284 * 8192, 320 * 8192, 568 * 8192));
    // The area has the view's own proportions, so it fits exactly and the scale is not adjusted.
    ASSERT_NEAR(map->zoomScale(), 1.0 / 8192, 1e-12);
    // Tiles arrive through the main loop, so it has to run while the test waits; rendering earlier
    // would leave holes where tiles are missing.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }, 60));
    auto image = ui::Renderer(2).render(*map);
    ASSERT_TRUE(image);
    image->writePng(std::filesystem::temp_directory_path() / "velmora-north-sea.png");
    struct Case {
        const char* name;
        maps::Coordinate place;
        gfx::Color color;
    };
    const Case cases[] = {
        {"German Bight", {54.5, 7.0}, maps::BaseMapStyle::sea()},
        {"off the Dutch islands", {53.7, 6.4}, maps::BaseMapStyle::sea()},
        {"Elbe estuary", {53.9, 8.6}, maps::BaseMapStyle::sea()},
        {"Lower Saxony", {53.0, 8.5}, maps::BaseMapStyle::land()},
        {"Jutland", {55.6, 9.0}, maps::BaseMapStyle::land()},
        {"Drenthe", {52.8, 6.55}, maps::BaseMapStyle::land()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gfx::Point point = map->convertCoordinateToPoint(c.place, map.get());
        // The image has two pixels to a point, so a place's point is doubled to find its pixel.
        const int x = static_cast<int>(point.x * 2);
        const int y = static_cast<int>(point.y * 2);
        EXPECT_TRUE(pixelIs(*image, x, y, c.color)) << describePixel(*image, x, y);
    }
    // The grey border between Germany and the Netherlands crosses the row of
    // 53 degrees north somewhere near 7.2 degrees east.
    const int row = static_cast<int>(map->convertCoordinateToPoint({53.0, 7.0}, map.get()).y * 2);
    // At this zoom a degree of longitude is about 91 points, so the half degree searched is about
    // 91 pixels wide.
    const int from = static_cast<int>(map->convertCoordinateToPoint({53.0, 6.9}, map.get()).x * 2);
    const int to = static_cast<int>(map->convertCoordinateToPoint({53.0, 7.4}, map.get()).x * 2);
    bool border = false;
    for (int x = from; x <= to && !border; ++x) {
        const gfx::Color pixel = image->colorAtPixel(x, row);
        // Grey is told from the land's colour by being darker and by red and blue being nearly
        // equal.
        border = pixel.red() < 0.8 && std::abs(pixel.red() - pixel.blue()) < 0.06;
    }
    EXPECT_TRUE(border);
}

// The same place as a satellite picture: blue sea and green land, with
// light coasts and borders over it in the hybrid map.
TEST_F(BaseMapRenderTest, SatelliteAndHybridMaps) {
    auto map = fnd::make<maps::MapView>(gfx::Rect(0, 0, 320, 568));
    map->setRegion({{54.2, 8.0}, {3, 3}});
    for (maps::MapType type : {maps::MapType::Satellite, maps::MapType::Hybrid}) {
        SCOPED_TRACE(std::string(maps::mapTypeName(type)));
        map->setMapType(type);
        // Asked again for each type, since a change of type needs other tiles than those already
        // shown.
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }, 60));
        auto image = ui::Renderer(2).render(*map);
        auto pixelAt = [&](maps::Coordinate place) {
            const gfx::Point p = map->convertCoordinateToPoint(place, map.get());
            return image->colorAtPixel(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
        };
        const gfx::Color sea = pixelAt({54.6, 6.5});
        const gfx::Color land = pixelAt({53.2, 9.2});
        // A picture has no single sea or land colour, so the order of the channels is compared
        // instead of exact values.
        EXPECT_GT(sea.blue(), sea.green());
        EXPECT_GT(sea.green(), sea.red());
        EXPECT_GT(land.green(), land.blue());
        EXPECT_GT(land.red(), land.blue());
        if (type == maps::MapType::Hybrid) {
            image->writePng(std::filesystem::temp_directory_path() / "velmora-north-sea-hybrid.png");
        }
    }
}

// A phone-size map at zoom 12 around `centre`, its tiles drawn, rendered at
// scale 2.
struct BeachScaleMap {
    std::shared_ptr<maps::MapView> map;
    std::shared_ptr<gfx::Image> image;

    // Uses EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot
    // be used in a constructor. The object therefore exists even when a check fails.
    BeachScaleMap(maps::Coordinate centre, maps::MapType type = maps::MapType::Standard) {
        map = fnd::make<maps::MapView>(gfx::Rect(0, 0, 320, 568));
        map->setMapType(type);
        // 256 map points a view point: tile zoom 12 drawn at its own size.
        const maps::MapPoint middle = maps::mapPointForCoordinate(centre);
        // Five zoom levels above the North Sea test, and so 32 times as close: 8192 / 32 = 256.
        map->setVisibleMapRect(maps::MapRect::make(middle.x - 160 * 256, middle.y - 284 * 256, 320 * 256, 568 * 256));
        EXPECT_EQ(map->tileZoom(), 12);
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }, 60));
        image = ui::Renderer(2).render(*map);
    }
    gfx::Point pixel(maps::Coordinate place) const {
        const gfx::Point p = map->convertCoordinateToPoint(place, map.get());
        // Rounded down, not towards zero, so that a place just left of the map gets pixel -1 and
        // not the first column.
        return {std::floor(p.x * 2), std::floor(p.y * 2)};
    }
    bool is(maps::Coordinate place, const gfx::Color& color) const {
        const gfx::Point p = pixel(place);
        return pixelIs(*image, static_cast<int>(p.x), static_cast<int>(p.y), color);
    }
    std::string describe(maps::Coordinate place) const {
        const gfx::Point p = pixel(place);
        return describePixel(*image, static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Whether some pixel within `points` of the place passes `test`.
    template <typename Test>
    bool anyNear(maps::Coordinate place, double pointsAcross, double pointsDown, Test test) const {
        // The distances are in points and the search in pixels: 25 across and 6 down reach 50 and
        // 12 pixels each way, a box of 101 by 25. Pixels outside the image are skipped, so a place
        // near the edge may be asked for.
        const gfx::Point p = pixel(place);
        for (int dy = static_cast<int>(-pointsDown * 2); dy <= pointsDown * 2; ++dy) {
            for (int dx = static_cast<int>(-pointsAcross * 2); dx <= pointsAcross * 2; ++dx) {
                const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
                if (x >= 0 && y >= 0 && x < image->pixelWidth() && y < image->pixelHeight() &&
                    test(image->colorAtPixel(x, y))) {
                    return true;
                }
            }
        }
        return false;
    }
};

struct Sample {
    const char* name;
    maps::Coordinate place;
    gfx::Color color;
};

// At beach scale the coast, the lakes and the islands in them come from the
// full-resolution shorelines: a bay's water and its shore land fall on the
// right sides, a lake inside land is water and an island in it land again.
TEST_F(BaseMapRenderTest, BaysLakesAndIslandsInLakesAtBeachScale) {
    // A view at this scale spans about 0.11 degrees of longitude, so samples have to lie close to
    // the centre. The sea sample at 4.49 is 0.04 degrees west of 4.53, about 117 points, and falls
    // some 43 points from the left edge.
    const struct {
        const char* name;
        maps::Coordinate centre;
        std::vector<Sample> samples;
    } scenes[] = {
        {"the North Sea coast at Zandvoort",
         {52.37, 4.53},
         {{"sea off the beach", {52.37, 4.49}, maps::BaseMapStyle::sea()},
          {"the dunes behind it", {52.375, 4.57}, maps::BaseMapStyle::land()}}},
        {"Chiemsee and its islands",
         {47.87, 12.43},
         {{"the lake", {47.875, 12.455}, maps::BaseMapStyle::sea()},
          {"Herreninsel", {47.866, 12.402}, maps::BaseMapStyle::land()},
          {"the land south of the lake", {47.83, 12.43}, maps::BaseMapStyle::land()}}},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const BeachScaleMap shown(scene.centre);
        ASSERT_TRUE(shown.image);
        for (const Sample& sample : scene.samples) {
            EXPECT_TRUE(shown.is(sample.place, sample.color)) << sample.name << ": " << shown.describe(sample.place);
        }
    }
}

// The demo's search: the river gorge with its river between two shores and
// the town's name; the hybrid map puts the name over the picture.
TEST_F(BaseMapRenderTest, TheRiverGorgeShowsItsRiverShoresAndTownName) {
    const maps::Coordinate river{45.7315, -121.5100};
    const maps::Coordinate hoodRiver{45.7054, -121.5215};
    // Measures for lettering: near black on the standard map, near white on the hybrid one. Each
    // asks all three channels, so a strong colour does not count.
    const auto dark = [](const gfx::Color& c) { return c.red() < 0.4 && c.green() < 0.4 && c.blue() < 0.4; };
    const auto light = [](const gfx::Color& c) { return c.red() > 0.95 && c.green() > 0.95 && c.blue() > 0.95; };
    {
        const BeachScaleMap shown({45.70, -121.50});
        shown.image->writePng(std::filesystem::temp_directory_path() / "velmora-gorge.png");
        EXPECT_TRUE(shown.is(river, maps::BaseMapStyle::sea())) << shown.describe(river);
        EXPECT_TRUE(shown.is({45.66, -121.45}, maps::BaseMapStyle::land())) << shown.describe({45.66, -121.45});
        // Zero across makes this a single column of pixels, 30 points up and down from the river.
        // It is long enough to meet a shore, whose colour is compared in red and blue.
        EXPECT_TRUE(shown.anyNear(river, 0, 30, [](const gfx::Color& c) {
            return std::abs(c.red() - 128 / 255.0) < 0.05 && std::abs(c.blue() - 194 / 255.0) < 0.05;
        })) << "a shore line runs along the river";
        EXPECT_TRUE(shown.anyNear(hoodRiver, 25, 6, dark)) << "the town's name";
        // The same box and test at a place without a town. It shows that the dark pixels found
        // above are the name and not something found all over the map.
        EXPECT_FALSE(shown.anyNear({45.66, -121.45}, 25, 6, dark)) << "no name where no town is";
    }
    {
        const BeachScaleMap shown({45.70, -121.50}, maps::MapType::Hybrid);
        EXPECT_TRUE(shown.anyNear(hoodRiver, 25, 6, light)) << "the name in white over the picture";
    }
}

// Tiles drawn once are kept under Caches and read back from there.
TEST_F(BaseMapRenderTest, TilesAreKeptOnDisk) {
    const maps::TileKey key{maps::MapType::Standard, 6, 33, 20, 2};
    const auto kept = maps::BaseMapTiles::diskPath(key);
    ASSERT_TRUE(kept);
    // The file must be absent first, or finding it later would say nothing about this request.
    ASSERT_FALSE(std::filesystem::exists(*kept));
    bool ready = false;
    maps::BaseMapTiles::shared().requestTile(key, [&] { ready = true; });
    // Waits for both, because the tile is handed over before its file is written.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return ready && std::filesystem::exists(*kept); }, 60));
    auto drawn = maps::BaseMapTiles::shared().cachedTile(key);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->pixelWidth(), 512);
    EXPECT_TRUE(kept->string().starts_with(home.path().string()));

    // Empties the memory, so the second request cannot be met from there and has to go to the kept
    // file.
    maps::BaseMapTiles::shared().clearMemory();
    // Reset before asking again; with the old value the wait below would end at once.
    ready = false;
    maps::BaseMapTiles::shared().requestTile(key, [&] { ready = true; });
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return ready; }, 60));
    auto read = maps::BaseMapTiles::shared().cachedTile(key);
    ASSERT_TRUE(read);
    // Compared as encoded bytes, so the tile read back must be the same picture to the last pixel.
    EXPECT_EQ(read->pngData(), drawn->pngData());
}

// A link left where the tiles are kept sends none of them elsewhere; the
// map is drawn all the same.
TEST_F(BaseMapRenderTest, NoTileIsKeptBehindALinkInTheHome) {
    const velmora::test::ScratchFolder elsewhereFolder("velmora-elsewhere");
    const auto& elsewhere = elsewhereFolder.path();
    // The link's parent folders have to exist first, as creating a link does not make them. The
    // link itself must be in place before the request, to stand where the tile folder would be
    // made.
    std::filesystem::create_directories(home.path() / "Library" / "Caches");
    std::filesystem::create_directory_symlink(elsewhere, home.path() / "Library" / "Caches" / "BaseMapTiles");
    // The same tile as in the test before. It is drawn afresh because the fixture has emptied the
    // memory and the home is new.
    const maps::TileKey key{maps::MapType::Standard, 6, 33, 20, 2};
    bool ready = false;
    maps::BaseMapTiles::shared().requestTile(key, [&] { ready = true; });
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return ready; }, 60));
    ASSERT_TRUE(maps::BaseMapTiles::shared().cachedTile(key));
    // The tile is stored after the map has it.
    ASSERT_TRUE(
        fnd::MainLoop::main().pumpUntil([] { return maps::TileWorkQueue::shared().pendingCount() == 0; }));
    // With a link in the way there is no path to keep the tile at, and the store goes on without
    // one instead of failing the request.
    EXPECT_FALSE(maps::BaseMapTiles::diskPath(key).has_value());
    // Meaningful because the work queue is empty by now; earlier, a write could still have been on
    // its way.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

} // namespace base_map_render_test
