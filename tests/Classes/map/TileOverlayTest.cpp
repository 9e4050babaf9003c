/*
 * Checks the tile layers laid over the map, sea temperature and nautical charts, from the address
 * of a tile to the pixels on the screen. The first test needs no screen: it works out zoom levels,
 * tile numbers and addresses from map rects and stored settings. The others show a map screen
 * against a local server, change mode or map_layer, wait for the tiles and compare a render with
 * one taken before the layer was laid. Tiles are looked up by address in the shared download
 * queue, so a test can read the very pixels the layer drew from. Settings have to be stored before
 * the screen is shown or the mode applied, since that is when the layer is chosen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "Classes/map/CustomOverlayView.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/NOAATileOverlay.h"
#include "Classes/map/SSTTileOverlay.h"
#include "Classes/server/KRAPI.h"
#include "MapScreenTestSupport.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/maps/TileKey.h"
#include "platform/maps/TileWorkQueue.h"
#include "platform/net/UrlDataQueue.h"
#include "platform/ui/Renderer.h"
#include "support/TempHome.h"
#include "tools/standin-server/Fault.h"

namespace tile_overlay_test {

using velmora::test::describePixel;

// Serves both to pick sea temperature requests out of the server's record and to aim a fault at
// them alone.
constexpr const char* kSstTilePath = "/krengine/rest/sst/getMap";

// Sets the device scale for one scope and puts the old one back at its end. The scale is shared by
// the whole process, so without this a row's value would leak into the next row and into later
// tests.
class ScreenScale {
public:
    // The initialiser reads the old scale before the body overwrites it.
    explicit ScreenScale(double scale) : previous_(fnd::Device::scale()) { fnd::Device::setScale(scale); }
    ~ScreenScale() { fnd::Device::setScale(previous_); }

private:
    double previous_;
};

// A map rect of `width` map points centred on the coordinate.
maps::MapRect rectAround(double latitude, double longitude, double width) {
    const maps::MapPoint centre = maps::mapPointForCoordinate({latitude, longitude});
    // MapRect::make takes the corner and not the centre, hence the half width taken off: a width
    // of 2 reaches one map point to each side.
    return maps::MapRect::make(centre.x - width / 2, centre.y - width / 2, width, width);
}

// The expected values here are worked out by hand and do not come from a second run of the same
// formula. The home is made before the first setting is stored. Both hosts end in a slash, and the
// addresses must still have just one slash where host and path meet.
TEST(TileOverlayAddressTest, TileNumbersAndAddresses) {
    velmora::test::TempHome home;
    fnd::AppConfig::setTileHost("http://radar.test/");
    fnd::AppConfig::setValue("chart_tile_host", fnd::Value("https://charts.test/bucket/"));
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("2026-12-14"), "sst_date");
    struct Case {
        const char* name;
        double scale;
        double zoomScale;
        double latitude;
        double longitude;
        unsigned long zoom;
        unsigned long x;
        unsigned long y;
    };
    // A small rect just inside the point keeps the centre off tile edges.
    const Case cases[] = {
        {"scale 2, 1/256, the origin", 2, 1.0 / 256, 0, 0, 12, 2048, 2048},
        {"scale 1, 1/1024, 45N 90W", 1, 1.0 / 1024, 45, -90, 10, 256, 368},
        {"scale 3, 1/1024", 3, 1.0 / 1024, 0, 0, 10, 512, 512},
        {"scale 2, world scale", 2, 1.0 / 1048576, 10, 10, 1, 1, 0},
        {"antimeridian from the east", 2, 1.0 / 256, -20, 179.99, 12, 4095, 2280},
        {"antimeridian from the west", 2, 1.0 / 256, -20, -179.99, 12, 0, 2280},
        {"near the north edge", 2, 1.0 / 256, 85, 0, 12, 2048, 6},
    };
    auto noaa = NOAATileOverlay::init();
    auto sst = SSTTileOverlay::init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needs a name: an unnamed temporary would restore the old scale at the end of this very
        // statement.
        ScreenScale scale(c.scale);
        EXPECT_EQ(CustomOverlayView::zoomLevelForZoomScale(c.zoomScale), c.zoom);
        const auto tile =
            CustomOverlayView::tileForMapRect(rectAround(c.latitude, c.longitude, 2), c.zoomScale);
        EXPECT_EQ(tile.zoomLevel, c.zoom);
        EXPECT_EQ(tile.x, c.x);
        EXPECT_EQ(tile.y, c.y);
    }
    {
        SCOPED_TRACE("centres off the world keep to its tiles");
        ScreenScale scale(2);
        // The centre lies at y = -4995, above the world, and has to land in row 0 and not in a
        // negative one.
        const auto north =
            CustomOverlayView::tileForMapRect(maps::MapRect::make(1000, -5000, 10, 10), 1.0 / 256);
        EXPECT_EQ(north.y, 0u);
        // This centre falls exactly on the world's east edge. Dividing alone would give column
        // 4096, one past the last.
        const auto east = CustomOverlayView::tileForMapRect(
            maps::MapRect::make(maps::MapRect::kWorldWidth - 1, 1000, 2, 2), 1.0 / 256);
        EXPECT_LE(east.x, 4095u);
    }
    EXPECT_EQ(CustomOverlayView::worldTileWidthForZoomLevel(12), 4096u);
    // The chart address puts zoom, column and row in the path in that order, and the row goes in
    // as given, not counted from the other end.
    EXPECT_EQ(noaa->urlForPointWithX(2048, 2047, 12), "https://charts.test/bucket/NOAA-RNC/12/2048/2047.png");
    EXPECT_EQ(sst->urlForPointWithX(2048, 2047, 12),
              "http://radar.test/krengine/rest/sst/"
              "getMap?x=2048&y=2047&zoom=12&date=2026-12-14&width=256&height=256");
    // A stored date cannot add a parameter of its own.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("2026-12-14&zoom=1"), "sst_date");
    // The & and = of the stored text become %26 and %3D, so the server still reads a single zoom,
    // the 3 that was asked for.
    EXPECT_EQ(sst->urlForPointWithX(1, 2, 3),
              "http://radar.test/krengine/rest/sst/"
              "getMap?x=1&y=2&zoom=3&date=2026-12-14%26zoom%3D1&width=256&height=256");
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(), "sst_date");
    // With a null date stored the parameter is not dropped: it carries the text (null), its
    // brackets percent-encoded.
    EXPECT_NE(sst->urlForPointWithX(1, 2, 3).find("&date=%28null%29&"), std::string::npos);

    EXPECT_DOUBLE_EQ(noaa->defaultAlpha(), 0.5);
    EXPECT_DOUBLE_EQ(sst->defaultAlpha(), 0.5);
    EXPECT_EQ(sst->boundingMapRect(), maps::MapRect::make(1048600, 1048600, 268435456, 268435456));
    // The bounds checked above do not start at zero, yet the layer must agree to draw the rect of
    // the whole world.
    EXPECT_TRUE(sst->canDrawMapRect(maps::MapRect::world(), 1));
    // The checks above are EXPECTs, which carry on after a failure, so a wrong value does not keep
    // the test from reaching this reset.
    fnd::AppConfig::reset();
}

// Adds to the map screen fixture the waits for tiles and a way to read a tile's own pixel under a
// point of the view. Two waits exist because one depends on the map having its visible tiles
// ready, while the other looks at the queues only.
class TileOverlayScreenTest : public velmora::test::MapScreenTest {
protected:
    std::shared_ptr<net::UrlDataQueue> tiles() { return net::UrlDataQueue::shared(); }
    // Setting the mode alone is not enough here; applyModeChange has to follow it. A failed ASSERT
    // leaves this helper but not the test that called it.
    void switchMode(const char* mode) {
        screen_->setMode(mode);
        screen_->applyModeChange();
        ASSERT_TRUE(settle());
    }

    // Until no tile is downloading and every visible tile is drawn, twice
    // over: an arrival asks for a redraw a turn later.
    bool tilesSettled() {
        const auto map = screen_->map();
        return pumpUntilIdleTwice([&] { return tiles()->downloadsInFlight() == 0 && map->visibleTilesReady(); });
    }

    // Until no tile is downloading or being drawn and what they posted back
    // has run, without drawing the map: as a screen nobody touches.
    bool tilesArrivedWithoutAFrame() {
        return pumpUntilIdleTwice([&] {
            return tiles()->downloadsInFlight() == 0 && maps::TileWorkQueue::shared().pendingCount() == 0;
        });
    }

    // Being idle once is not enough, since a finished download may post work that starts another.
    // After the first idle moment two turns of the loop run, the second for what the first one
    // posted, and only if the condition still holds is the screen taken as settled. The limit of
    // 100 rounds turns a screen that keeps fetching into a failure instead of an endless wait.
    static bool pumpUntilIdleTwice(const std::function<bool()>& idle) {
        auto& loop = fnd::MainLoop::main();
        for (int round = 0; round < 100; ++round) {
            if (!loop.pumpUntil(idle)) {
                return false;
            }
            loop.runPending();
            loop.runPending();
            if (idle()) {
                return true;
            }
        }
        return false;
    }

    // The address and the pixel of a layer's tile under a view point.
    struct TilePixel {
        std::string url;
        gfx::Color colour;
    };
    // A fresh layer object will do, because tiles are found by address and not by the layer that
    // asked for them.
    TilePixel sstTilePixelAt(gfx::Point point) { return tilePixelAt(*SSTTileOverlay::init(), point); }
    TilePixel tilePixelAt(TileOverlay& layer, gfx::Point point) {
        auto map = screen_->map();
        const int zoom = map->tileZoom();
        const maps::MapPoint at = map->mapPointForPoint(point);
        // The width of one tile in map points. At zoom 6 the world is 64 tiles across, so a point
        // halfway across it falls in column 32.
        const double width = maps::MapRect::kWorldWidth / std::pow(2.0, zoom);
        const auto x = static_cast<unsigned long>(std::floor(at.x / width));
        const auto y = static_cast<unsigned long>(std::floor(at.y / width));
        TilePixel result;
        result.url = layer.urlForPointWithX(x, y, static_cast<unsigned long>(zoom));
        // Without data, or with data that is no image, the colour keeps its default while the
        // address is still returned. Callers that compare colours therefore first check that the
        // queue holds the address.
        if (auto data = tiles()->dataForUrl(result.url)) {
            if (auto image = gfx::Image::fromData(*data)) {
                // Pixels per map point, used for both axes as tiles are square. In a tile 256
                // pixels wide, a point a quarter of the way across reads pixel 64.
                const double scale = image->pixelWidth() / width;
                result.colour = image->colorAtPixel(static_cast<int>((at.x - x * width) * scale),
                                                    static_cast<int>((at.y - y * width) * scale));
            }
        }
        return result;
    }
};

// Compares the blended colours at three points, then goes away and comes back to show that nothing
// is fetched twice.
TEST_F(TileOverlayScreenTest, SeaTemperatureTilesFillTheSeaAtHalfOpacityAndAreFetchedOnce) {
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("2026-12-14"), "sst_date");
    showScreen(MapSearchViewController::kModeWindObs, 30.0, -40.0, 6);
    ASSERT_TRUE(tilesSettled());
    const ui::Renderer renderer(2);
    // The picture without the layer has to be taken before the mode changes, since the blend below
    // is worked out from its pixels.
    auto bare = renderer.render(*screen_->map());

    switchMode(MapSearchViewController::kModeSst);
    ASSERT_EQ(screen_->map()->overlays().size(), 1u);
    auto view = screen_->map()->viewForOverlay(screen_->map()->overlays().front());
    ASSERT_TRUE(std::dynamic_pointer_cast<CustomOverlayView>(view));
    ASSERT_TRUE(tilesSettled());
    auto drawn = renderer.render(*screen_->map());
    // Counted after the render, so a tile that the drawing itself asked for is included.
    const std::size_t fetched = server().recordedRequests(kSstTilePath).size();
    EXPECT_GE(fetched, 2u);
    // The server's record and the queue's own count must agree: a tile asked for twice would raise
    // both, but a download that never reached the server would part them.
    EXPECT_EQ(tiles()->downloadsStarted(), fetched) << "one download per tile";
    EXPECT_EQ(server().recordedRequests(kSstTilePath).front().queryValue("date"), "2026-12-14");

    const gfx::Rect bounds = screen_->map()->bounds();
    for (const gfx::Point point : {gfx::Point{bounds.midX(), bounds.midY()}, gfx::Point{40, 60},
                                   gfx::Point{bounds.maxX() - 30, bounds.maxY() - 50}}) {
        SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
        const TilePixel tile = sstTilePixelAt(point);
        ASSERT_TRUE(tiles()->hasDataForUrl(tile.url)) << tile.url;
        // The renderer was made with scale 2, so a view point lies at twice its coordinates in the
        // picture.
        const int px = static_cast<int>(point.x * 2);
        const int py = static_cast<int>(point.y * 2);
        const gfx::Color base = bare->colorAtPixel(px, py);
        const gfx::Color seen = drawn->colorAtPixel(px, py);
        // Half the tile plus half the map: a tile red of 0.8 over a base of 0.4 should show as
        // 0.6. The tolerance leaves room for resampling and rounding.
        EXPECT_NEAR(seen.red(), 0.5 * tile.colour.red() + 0.5 * base.red(), 0.05)
            << describePixel(*drawn, px, py);
        EXPECT_NEAR(seen.green(), 0.5 * tile.colour.green() + 0.5 * base.green(), 0.05);
        EXPECT_NEAR(seen.blue(), 0.5 * tile.colour.blue() + 0.5 * base.blue(), 0.05);
        // Without this, a tile of nearly the same colour as the map would pass the blend checks
        // even if nothing had been drawn.
        EXPECT_GT(std::abs(seen.blue() - base.blue()), 0.1) << "the warm Atlantic is not the base map's sea";
    }

    // The same layer again, and a new one: every tile comes from the cache.
    switchMode(MapSearchViewController::kModeWindObs);
    EXPECT_TRUE(screen_->map()->overlays().empty());
    switchMode(MapSearchViewController::kModeSst);
    ASSERT_TRUE(tilesSettled());
    EXPECT_EQ(server().recordedRequests(kSstTilePath).size(), fetched);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole PNG files.
    EXPECT_TRUE(renderer.render(*screen_->map())->pngData() == drawn->pngData());
}

// Both layers lie over the map at half opacity once their tiles have come,
// without waiting for anything else to draw the map: a screen the user only
// looks at shows them too.
TEST_F(TileOverlayScreenTest, TheLayersShowOverTheMapAtHalfOpacityWithoutAFrameToAskForThem) {
    // The layer in each row only works out tile addresses for the comparison; the one on the map
    // is made by the screen.
    const struct {
        const char* name;
        const char* mode;
        const char* mapLayer;
        std::shared_ptr<TileOverlay> layer;
    } cases[] = {
        {"sea temperature", MapSearchViewController::kModeSst, "0", SSTTileOverlay::init()},
        {"nautical charts", MapSearchViewController::kModeWindObs, "2", NOAATileOverlay::init()},
    };
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("2026-12-14"), "sst_date");
    showScreen(MapSearchViewController::kModeWindObs, 30.0, -40.0, 6);
    ASSERT_TRUE(tilesSettled());
    const ui::Renderer renderer(2);
    auto bare = renderer.render(*screen_->map());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the chart row the screen is already in the wind mode, so this setting is the only
        // thing that changes and must be stored before applyModeChange.
        KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(c.mapLayer), "map_layer");
        screen_->setMode(c.mode);
        screen_->applyModeChange();
        // Waits on the counts of downloads and tile work alone and does not ask the map whether
        // its visible tiles are ready, so the layer has to get its tiles without that help.
        ASSERT_TRUE(tilesArrivedWithoutAFrame());
        ASSERT_EQ(screen_->map()->overlays().size(), 1u);
        auto drawn = renderer.render(*screen_->map());

        const gfx::Rect bounds = screen_->map()->bounds();
        int checked = 0;
        for (double fx : {0.31, 0.57, 0.83}) {
            for (double fy : {0.29, 0.53, 0.81}) {
                const gfx::Point point{bounds.width() * fx, bounds.height() * fy};
                const TilePixel tile = tilePixelAt(*c.layer, point);
                ASSERT_TRUE(tiles()->hasDataForUrl(tile.url)) << tile.url;
                // The half and half sum holds only for opaque tile pixels. One with alpha 0.5
                // would add just a quarter of its colour, so such points are passed over.
                if (tile.colour.alpha() < 0.99) {
                    continue;
                }
                ++checked;
                const int px = static_cast<int>(point.x * 2);
                const int py = static_cast<int>(point.y * 2);
                const gfx::Color base = bare->colorAtPixel(px, py);
                const gfx::Color seen = drawn->colorAtPixel(px, py);
                EXPECT_NEAR(seen.red(), 0.5 * tile.colour.red() + 0.5 * base.red(), 0.05)
                    << describePixel(*drawn, px, py) << " over " << describePixel(*bare, px, py);
                EXPECT_NEAR(seen.green(), 0.5 * tile.colour.green() + 0.5 * base.green(), 0.05);
                EXPECT_NEAR(seen.blue(), 0.5 * tile.colour.blue() + 0.5 * base.blue(), 0.05);
            }
        }
        // Makes sure the skipping above did not leave out all nine points, which would let the row
        // pass with nothing compared.
        EXPECT_GT(checked, 0) << "no point of the view lies under an opaque part of a tile";
        // Takes the layer off again, so the next row starts from the map that the shared bare
        // picture shows.
        KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("0"), "map_layer");
        screen_->setMode(MapSearchViewController::kModeWindObs);
        screen_->applyModeChange();
        ASSERT_TRUE(settle());
    }
}

// Each fault is met by a fresh visit to the sea temperature mode, and the picture must stay byte
// for byte the one without the layer.
TEST_F(TileOverlayScreenTest, FailedTilesAndErrorPagesLeaveTheAreaEmptyAndAreNotKept) {
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("2026-12-14"), "sst_date");
    showScreen(MapSearchViewController::kModeWindObs, 30.0, -40.0, 6);
    ASSERT_TRUE(tilesSettled());
    const ui::Renderer renderer(2);
    const std::string bare = renderer.render(*screen_->map())->pngData();
    struct Case {
        const char* name;
        standin::Fault fault;
    };
    standin::Fault status;
    status.httpStatus = 500;
    standin::Fault page;
    page.malformedBody = true;
    standin::Fault dropped;
    dropped.dropConnection = true;
    const Case cases[] = {
        {"HTTP 500", status}, {"a 200 that is no image", page}, {"a dropped connection", dropped}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the mode changes, so that the first request already meets the fault.
        server().injectFault(kSstTilePath, c.fault);
        switchMode(MapSearchViewController::kModeSst);
        ASSERT_TRUE(tilesSettled());
        // Shows that the tiles were asked for and failed; an empty sea would prove nothing if no
        // request had gone out. From the second row on it also shows that the earlier failure was
        // not remembered in place of a tile.
        EXPECT_FALSE(server().recordedRequests(kSstTilePath).empty());
        const gfx::Rect bounds = screen_->map()->bounds();
        EXPECT_FALSE(tiles()->hasDataForUrl(sstTilePixelAt({bounds.midX(), bounds.midY()}).url));
        EXPECT_TRUE(renderer.render(*screen_->map())->pngData() == bare) << "nothing drawn over the sea";
        server().clearFaults();
        // Empties the record so that the next row's check counts its own requests only.
        server().clearRecordedRequests();
        switchMode(MapSearchViewController::kModeWindObs);
    }
    // Once the server answers again the next drawing fetches the tiles.
    switchMode(MapSearchViewController::kModeSst);
    ASSERT_TRUE(tilesSettled());
    EXPECT_FALSE(renderer.render(*screen_->map())->pngData() == bare);
}

TEST_F(TileOverlayScreenTest, ChartTilesLieOverTheMapWhenTheChartLayerIsChosen) {
    // Stored before the screen exists, as this test never changes the mode and the first showing
    // has to pick the layer up.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("2"), "map_layer");
    // The screen lays the layer as it first shows, with no change of mode.
    showScreen(MapSearchViewController::kModeWindObs, 41.3, -70.5, 8);
    ASSERT_EQ(screen_->map()->overlays().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<NOAATileOverlay>(screen_->map()->overlays().front()));
    ASSERT_TRUE(tilesSettled());
    const auto requests = server().recordedRequests();
    // Chart tiles have no fixed path to ask the server for, since zoom, column and row are part of
    // it, so they are counted by their prefix among all requests.
    const auto charts = std::count_if(requests.begin(), requests.end(), [](const auto& request) {
        return request.path.starts_with("/NOAA-RNC/");
    });
    EXPECT_GE(charts, 2);
    // The queue started as many downloads as there were chart requests, so no other layer fetched
    // through it. The cast is needed because count_if returns a signed number.
    EXPECT_EQ(tiles()->downloadsStarted(), static_cast<std::size_t>(charts));
}

} // namespace tile_overlay_test
