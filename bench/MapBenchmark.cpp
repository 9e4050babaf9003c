// The map's speed targets.
//
// Base tile: one tile of the offline base map at zoom 6 over the North Sea
// (the German Bight, tile 33/20), drawn from the Natural Earth data at
// scale 2 with nothing cached; the goal is under 10 ms. The shapefiles are
// read once before, and how long that takes is printed.
//
// Beach tile: one tile at zoom 12 drawn from the full-resolution GSHHG
// shorelines, rivers and borders with the place names, at scale 2, cold:
// neither the tile nor the data's bins it needs are kept from before (the
// files are open and the place list is read once before, and how long that
// takes is printed). Two places: the river gorge of the demo (tile
// 665/1462) and the Stockholm archipelago (2260/1204), whose bin holds two
// thousand islands. The goal is under 10 ms of CPU.
//
// Frame: one frame of a phone-size map view (320 x 568 points at scale 2)
// with its base tiles cached and kMarkers annotation views showing marker
// images, through the view tree, against bare cairo drawing of the same
// tiles and the same images at the same places, in the same run. The map
// screen adds its own markers and bars on top of this; its benchmark can
// reuse makeMap() and the bare drawing here.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/PixelCanvas.h"
#include "bench/RatioReporter.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/BaseMapData.h"
#include "platform/maps/BaseMapTileRenderer.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/GshhgData.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/maps/PlaceNames.h"
#include "platform/maps/TileKey.h"
#include "platform/ui/Renderer.h"

namespace {

constexpr const char* kBareFrame = "BareFrame";
constexpr const char* kMapFrame = "MapFrame";
constexpr int kMarkers = 300;
constexpr double kScale = 2;
constexpr double kWidth = 320;
constexpr double kHeight = 568;
const maps::TileKey kNorthSeaTile{maps::MapType::Standard, 6, 33, 20, kScale};
const maps::TileKey kBeachTiles[] = {
    {maps::MapType::Standard, 12, 665, 1462, kScale},
    {maps::MapType::Standard, 12, 2260, 1204, kScale},
};

class Marker : public maps::Annotation {
public:
    explicit Marker(maps::Coordinate coordinate) : coordinate_(coordinate) {}
    maps::Coordinate coordinate() const override { return coordinate_; }

private:
    maps::Coordinate coordinate_;
};

// A 30-point wind arrow on a disc, like the map's markers.
std::shared_ptr<gfx::Image> markerImage() {
    gfx::ImageContext canvas({30, 30}, kScale);
    gfx::DrawingContext& context = canvas.context();
    context.setFillColor(gfx::Color::withRGB255(20, 60, 120, 0.85));
    context.fillEllipse({2, 2, 26, 26});
    context.setFillColor(gfx::Color::whiteColor());
    context.beginPath();
    context.moveTo({15, 5});
    context.lineTo({23, 24});
    context.lineTo({15, 19});
    context.lineTo({7, 24});
    context.closePath();
    context.fillPath();
    return canvas.makeImage();
}

class MarkerDelegate : public maps::MapViewDelegate {
public:
    std::shared_ptr<gfx::Image> image = markerImage();
    std::shared_ptr<maps::AnnotationView>
    mapViewViewForAnnotation(maps::MapView&, const std::shared_ptr<maps::Annotation>& annotation) override {
        auto view = fnd::make<maps::AnnotationView>(annotation, "marker");
        view->setImage(image);
        return view;
    }
};

struct MapScene {
    std::shared_ptr<maps::MapView> map;
    std::shared_ptr<MarkerDelegate> delegate;
};

// The German Bight at zoom 7 with markers scattered over the screen, its
// tiles drawn and cached.
MapScene makeMap() {
    fnd::Device::setScale(kScale);
    MapScene scene;
    scene.delegate = std::make_shared<MarkerDelegate>();
    scene.map = fnd::make<maps::MapView>(gfx::Rect(0, 0, kWidth, kHeight));
    scene.map->setDelegate(scene.delegate);
    const maps::MapPoint center = maps::mapPointForCoordinate({54.2, 8.0});
    const double size = 8192;
    scene.map->setVisibleMapRect(maps::MapRect::make(
        center.x - kWidth / 2 * size, center.y - kHeight / 2 * size, kWidth * size, kHeight * size));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(10, kWidth - 10);
    std::uniform_real_distribution<double> y(10, kHeight - 10);
    for (int i = 0; i < kMarkers; ++i) {
        scene.map->addAnnotation(std::make_shared<Marker>(
            scene.map->convertPointToCoordinate({x(random), y(random)}, scene.map.get())));
    }
    fnd::MainLoop::main().pumpUntil([&] { return scene.map->visibleTilesReady(); }, 120);
    scene.map->layoutIfNeeded();
    return scene;
}

// The same picture by hand: each tile's pixels at its place, then each
// marker image at its place.
class BareFrame {
public:
    explicit BareFrame(const MapScene& scene) {
        const maps::MapView& map = *scene.map;
        const int zoom = map.tileZoom();
        const double width = maps::TileKey::tileMapWidth(zoom);
        const maps::MapRect visible = map.visibleMapRect();
        for (long ty = static_cast<long>(std::floor(visible.minY() / width)); ty * width < visible.maxY();
             ++ty) {
            for (long tx = static_cast<long>(std::floor(visible.minX() / width)); tx * width < visible.maxX();
                 ++tx) {
                const maps::TileKey key{map.mapType(), zoom, tx, ty, kScale};
                if (auto image = maps::BaseMapTiles::shared().cachedTile(key)) {
                    const gfx::Rect rect = map.rectForMapRect(key.mapRect());
                    tiles_.push_back({image,
                                      {std::round(rect.minX() * kScale) / kScale,
                                       std::round(rect.minY() * kScale) / kScale,
                                       std::round(rect.width() * kScale) / kScale,
                                       std::round(rect.height() * kScale) / kScale}});
                }
            }
        }
        for (const auto& annotation : map.annotations()) {
            if (auto view = map.viewForAnnotation(annotation)) {
                markers_.push_back({view->image(), view->frame()});
            }
        }
        background_ = gfx::Color::withRGB255(166, 205, 227);
    }

    void draw(cairo_t* cr) const {
        cairo_save(cr);
        cairo_scale(cr, kScale, kScale);
        cairo_set_source_rgb(cr, background_.red(), background_.green(), background_.blue());
        cairo_paint(cr);
        for (const auto& [image, rect] : tiles_) {
            paint(cr, *image, rect);
        }
        for (const auto& [image, rect] : markers_) {
            paint(cr, *image, rect);
        }
        cairo_restore(cr);
    }

    size_t tileCount() const { return tiles_.size(); }

private:
    static void paint(cairo_t* cr, const gfx::Image& image, const gfx::Rect& rect) {
        cairo_save(cr);
        cairo_translate(cr, rect.minX(), rect.minY());
        cairo_scale(cr, rect.width() / image.pixelWidth(), rect.height() / image.pixelHeight());
        cairo_set_source_surface(cr, image.cairoSurface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    std::vector<std::pair<std::shared_ptr<gfx::Image>, gfx::Rect>> tiles_;
    std::vector<std::pair<std::shared_ptr<gfx::Image>, gfx::Rect>> markers_;
    gfx::Color background_;
};

void BaseTileCold(benchmark::State& state) {
    for (auto _ : state) {
        auto tile = maps::BaseMapTileRenderer::render(kNorthSeaTile);
        benchmark::DoNotOptimize(tile);
    }
}

void HybridTileCold(benchmark::State& state) {
    maps::TileKey key = kNorthSeaTile;
    key.type = maps::MapType::Hybrid;
    for (auto _ : state) {
        auto tile = maps::BaseMapTileRenderer::render(key);
        benchmark::DoNotOptimize(tile);
    }
}

void BeachTileCold(benchmark::State& state) {
    const maps::TileKey key = kBeachTiles[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        maps::GshhgData::shared().clearBins();
        state.ResumeTiming();
        auto tile = maps::BaseMapTileRenderer::render(key);
        benchmark::DoNotOptimize(tile);
    }
}

void MapFrame(benchmark::State& state) {
    const MapScene scene = makeMap();
    const ui::Renderer renderer(kScale);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        auto context = gfx::DrawingContext::forSurface(canvas.surface(), kScale);
        renderer.draw(*scene.map, *context);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

void BareFrameDrawing(benchmark::State& state) {
    const MapScene scene = makeMap();
    const BareFrame bare(scene);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(canvas.surface());
        bare.draw(cr);
        cairo_destroy(cr);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BaseTileCold)->Unit(benchmark::kMillisecond);
BENCHMARK(HybridTileCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BeachTileCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BareFrameDrawing)->Name(kBareFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MapFrame)->Name(kMapFrame)->Unit(benchmark::kMicrosecond);

// Reads the data the tiles need and checks that both frames draw the same
// picture, or the comparison means nothing.
bool inputsAreSound() {
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    auto start = std::chrono::steady_clock::now();
    const std::size_t places = maps::PlaceNames::shared().count();
    std::printf("reading and ranking %zu place names: %.0f ms\n", places, since(start));
    start = std::chrono::steady_clock::now();
    auto first = maps::BaseMapTileRenderer::render(kNorthSeaTile);
    std::printf("first zoom-6 tile, reading the 1:10m shapefiles: %.0f ms\n", since(start));
    maps::TileKey hybrid = kNorthSeaTile;
    hybrid.type = maps::MapType::Hybrid;
    maps::BaseMapTileRenderer::render(hybrid);
    if (maps::BaseMapData::shared().land(maps::MapDetail::Fine).paths.empty() ||
        !maps::GshhgData::shared().isAvailable(maps::GshhgResolution::Full) || places == 0) {
        std::printf("no base map data: run scripts/install-map-data\n");
        return false;
    }
    start = std::chrono::steady_clock::now();
    for (const maps::TileKey& key : kBeachTiles) {
        maps::BaseMapTileRenderer::render(key);
    }
    std::printf("first zoom-12 tiles, opening the full-resolution files and placing the names: %.0f ms\n",
                since(start));
    const MapScene scene = makeMap();
    const BareFrame bare(scene);
    bench::PixelCanvas tree(kWidth, kHeight, kScale);
    bench::PixelCanvas hand(kWidth, kHeight, kScale);
    {
        auto context = gfx::DrawingContext::forSurface(tree.surface(), kScale);
        ui::Renderer(kScale).draw(*scene.map, *context);
    }
    {
        cairo_t* cr = cairo_create(hand.surface());
        bare.draw(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(tree.surface());
    cairo_surface_flush(hand.surface());
    const int stride = cairo_image_surface_get_stride(tree.surface());
    const int height = cairo_image_surface_get_height(tree.surface());
    const int width = cairo_image_surface_get_width(tree.surface());
    const unsigned char* a = cairo_image_surface_get_data(tree.surface());
    const unsigned char* b = cairo_image_surface_get_data(hand.surface());
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) {
            const int delta = a[y * stride + x] - b[y * stride + x];
            differing += (delta > 8 || delta < -8) ? 1 : 0;
        }
    }
    const double share = static_cast<double>(differing) / (static_cast<double>(width) * height * 4);
    std::printf("%zu tiles, %d markers; the two frames differ in %.3f%% of their channel values\n",
                bare.tileCount(), kMarkers, share * 100);
    return share < 0.01;
}

} // namespace

int main(int argc, char** argv) {
    fnd::MainLoop::main().bindToCurrentThread();
    // Tiles drawn here go to a scratch home, not the user's caches.
    const auto home = std::filesystem::temp_directory_path() / "velmora-map-benchmark";
    fnd::AppDirectories::setHome(home);
    bench::RatioReporter reporter({kBareFrame, "bare drawing"}, {kMapFrame, "map view"}, 1.5);
    const int status = reporter.runMain(argc, argv, inputsAreSound);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
