// The map screen's map (320 x 568 points at scale 2) over the eastern
// Atlantic with the sea-surface-temperature layer over the base map, its
// tiles fetched once from the stand-in server into the URL-keyed tile cache
// before timing, against the same map without the layer, in the same run.
// The target is at most 1.5 times the map without the layer.
//
// SstLayerFrame is a frame as the map draws it while it is shown: the layer's
// tiles as the map keeps them once drawn, blended with the base tile beneath
// them once, not in every frame. SstLayerFreshTiles makes the layer
// draw every tile again from the URL-keyed cache in every frame (decoding
// each tile's image on the map's drawing threads), as the first frame after
// a zoom or a new date does (shown, not held to a target).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/map/CustomOverlayView.h"
#include "Classes/map/SSTTileOverlay.h"
#include "Classes/server/KRAPI.h"
#include "bench/PixelCanvas.h"
#include "bench/RatioReporter.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapData.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/maps/TileKey.h"
#include "platform/net/UrlDataQueue.h"
#include "platform/ui/Renderer.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/ServiceCatalog.h"

namespace {

constexpr const char* kBareMapFrame = "MapWithoutLayerFrame";
constexpr const char* kSstLayerFrame = "SstLayerFrame";
constexpr const char* kSstTilePath = "/krengine/rest/sst/getMap";
constexpr double kScale = 2;
constexpr double kWidth = 320;
constexpr double kHeight = 568;
// Map points per view point: the Bay of Biscay to the Canaries on one screen.
constexpr double kMapPointsPerPoint = 16384;

class TileLayerViews : public maps::MapViewDelegate {
public:
    std::shared_ptr<maps::OverlayView>
    mapViewViewForOverlay(maps::MapView&, const std::shared_ptr<maps::Overlay>& overlay) override {
        return CustomOverlayView::initWithOverlay(overlay);
    }
};

// The stand-in server for the whole run: the layer's tiles come from it.
struct Environment {
    Environment() {
        standin::ServiceCatalog::installAll(server, standin::DataSet());
        server.start();
        fnd::AppConfig::setServerBaseAddress(server.baseAddress());
        fnd::AppConfig::setTileHost(server.baseAddress());
        KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("2026-12-14"), "sst_date");
    }
    standin::Server server;
};

Environment& environment() {
    static Environment instance;
    return instance;
}

struct Scene {
    std::shared_ptr<maps::MapView> map;
    std::shared_ptr<TileLayerViews> delegate;
    std::shared_ptr<maps::OverlayView> layer;
};

// Until no tile is downloading and every visible tile is drawn, twice over:
// an arrival asks for a redraw a turn later.
bool tilesSettled(maps::MapView& map) {
    auto& loop = fnd::MainLoop::main();
    const auto tiles = net::UrlDataQueue::shared();
    const auto idle = [&] { return tiles->downloadsInFlight() == 0 && map.visibleTilesReady(); };
    for (int round = 0; round < 100; ++round) {
        if (!loop.pumpUntil(idle, 120)) {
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

Scene makeScene(bool withLayer) {
    environment();
    fnd::Device::setScale(kScale);
    Scene scene;
    scene.delegate = std::make_shared<TileLayerViews>();
    scene.map = fnd::make<maps::MapView>(gfx::Rect(0, 0, kWidth, kHeight));
    scene.map->setDelegate(scene.delegate);
    const maps::MapPoint center = maps::mapPointForCoordinate({38.0, -14.0});
    scene.map->setVisibleMapRect(maps::MapRect::make(
        center.x - kWidth / 2 * kMapPointsPerPoint, center.y - kHeight / 2 * kMapPointsPerPoint,
        kWidth * kMapPointsPerPoint, kHeight * kMapPointsPerPoint));
    if (withLayer) {
        auto overlay = SSTTileOverlay::init();
        scene.map->addOverlay(overlay);
        scene.map->layoutIfNeeded();
        scene.map->visibleTilesReady();
        scene.layer = scene.map->viewForOverlay(overlay);
    }
    tilesSettled(*scene.map);
    scene.map->layoutIfNeeded();
    return scene;
}

void drawFrame(const ui::Renderer& renderer, maps::MapView& map, const bench::PixelCanvas& canvas) {
    auto context = gfx::DrawingContext::forSurface(canvas.surface(), kScale);
    renderer.draw(map, *context);
    cairo_surface_flush(canvas.surface());
    benchmark::ClobberMemory();
}

void MapFrame(benchmark::State& state, bool withLayer) {
    const Scene scene = makeScene(withLayer);
    const ui::Renderer renderer(kScale);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        drawFrame(renderer, *scene.map, canvas);
    }
}

void MapWithoutLayerFrame(benchmark::State& state) {
    MapFrame(state, false);
}

void SstLayerFrame(benchmark::State& state) {
    MapFrame(state, true);
}

void SstLayerFreshTiles(benchmark::State& state) {
    const Scene scene = makeScene(true);
    const ui::Renderer renderer(kScale);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        scene.layer->setNeedsDisplay();
        if (!tilesSettled(*scene.map)) {
            state.SkipWithError("the layer's tiles were not drawn again");
            break;
        }
        drawFrame(renderer, *scene.map, canvas);
    }
}

BENCHMARK(MapWithoutLayerFrame)->Name(kBareMapFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(SstLayerFrame)->Name(kSstLayerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(SstLayerFreshTiles)->Name("SstLayerFreshTiles")->Unit(benchmark::kMicrosecond)->UseRealTime();

// Every visible tile of the layer is a real image from the stand-in in the
// URL-keyed cache, each was fetched once, and the layer changes the frame.
bool sceneIsSound() {
    if (maps::BaseMapData::shared().land(maps::MapDetail::Fine).paths.empty()) {
        std::printf("no base map data: run scripts/install-map-data\n");
        return false;
    }
    const Scene bare = makeScene(false);
    const Scene scene = makeScene(true);
    if (!scene.layer || !tilesSettled(*scene.map)) {
        std::printf("the layer's tiles did not settle\n");
        return false;
    }
    const auto overlay = std::static_pointer_cast<SSTTileOverlay>(scene.layer->overlay());
    const maps::MapRect visible = scene.map->visibleMapRect();
    const int zoom = scene.map->tileZoom();
    const double width = maps::TileKey::tileMapWidth(zoom);
    std::set<std::string> urls;
    for (double y = std::floor(visible.minY() / width) * width; y < visible.maxY(); y += width) {
        for (double x = std::floor(visible.minX() / width) * width; x < visible.maxX(); x += width) {
            const maps::MapRect tileRect = maps::MapRect::make(x, y, width, width);
            const auto tile = CustomOverlayView::tileForMapRect(tileRect, maps::TileKey::kTilePoints / width);
            const std::string url = overlay->urlForPointWithX(tile.x, tile.y, tile.zoomLevel);
            const auto data = net::UrlDataQueue::shared()->dataForUrl(url);
            if (!data || !gfx::Image::fromData(*data)) {
                std::printf("no cached image for %s\n", url.c_str());
                return false;
            }
            urls.insert(url);
        }
    }
    const std::size_t fetched = environment().server.requestCount(kSstTilePath);
    std::printf("%zu layer tiles at zoom %d in the URL-keyed cache, %zu fetched from the stand-in\n",
                urls.size(), zoom, fetched);
    const ui::Renderer renderer(kScale);
    if (urls.size() < 4 || fetched != urls.size() ||
        renderer.render(*scene.map)->pngData() == renderer.render(*bare.map)->pngData()) {
        std::printf("the layer's tiles are not what the frame shows\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    fnd::MainLoop::main().bindToCurrentThread();
    const auto home = std::filesystem::temp_directory_path() / "velmora-sst-layer-benchmark";
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    fnd::AppDirectories::setHome(home);
    bench::RatioReporter reporter({kBareMapFrame, "map without the layer"},
                                  {kSstLayerFrame, "map with the layer"}, 1.5);
    const int status = reporter.runMain(argc, argv, sceneIsSound);
    environment().server.stop();
    std::filesystem::remove_all(home, ignored);
    return status;
}
