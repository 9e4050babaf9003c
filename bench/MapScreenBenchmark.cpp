// The map screen's frame: a phone-size map (320 x 568 points at scale 2)
// over the German Bight with its base tiles cached and kMarkers spot markers
// (wind arrows turned to the wind, with their number plates and numbers),
// drawn through the view tree, against bare cairo drawing of the same tiles
// and the same marker images (symbol turned, plate) at the same places, in
// the same run. The target is at most 1.5 times the bare drawing; the bare
// drawing leaves out the numbers' text, which the view tree draws. The view
// tree paints each marker from the picture the renderer keeps of it;
// MapScreenFreshMarkers draws every marker afresh in every frame, as the
// first frame after the markers change does (shown, not held to a target).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/map/KRSpotView.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "bench/PixelCanvas.h"
#include "bench/RatioReporter.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapData.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/maps/TileKey.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"

namespace {

// Must be the names registered with Name() below, not the function names: the drawing function is
// called BareScreenFrameDrawing. The reporter receives these same constants in main.
constexpr const char* kBareScreenFrame = "BareScreenFrame";
constexpr const char* kMapScreenFrame = "MapScreenFrame";
constexpr int kMarkers = 300;
constexpr double kScale = 2;
constexpr double kWidth = 320;
constexpr double kHeight = 568;

// Builds a new marker view for each annotation the map asks about. The station switch is set
// before the spot is handed over, so updateSpot runs with it in place.
class SpotMarkers : public maps::MapViewDelegate {
public:
    std::shared_ptr<maps::AnnotationView>
    mapViewViewForAnnotation(maps::MapView&, const std::shared_ptr<maps::Annotation>& annotation) override {
        auto marker = KRSpotView::initWithDataManager(KRAPI::sharedKRAPI(), KRSpotView::kReuseIdentifier);
        marker->setShowWeatherStations(true);
        // The cast is unchecked. It holds because makeScene puts only KRSpot objects on the map;
        // any other annotation type would need a delegate that tells them apart.
        marker->updateSpot(std::static_pointer_cast<KRSpot>(annotation));
        return marker;
    }
};

// Makes one spot with its reading. The generator comes by reference, so each spot moves it on and
// gets its own wind; a copy would give them repeated values.
std::shared_ptr<KRSpot> benchSpot(int index, const maps::Coordinate& place, std::mt19937& random) {
    const fnd::Value row{{"spot_id", 1000 + index},
                         {"name", "Spot " + std::to_string(index)},
                         {"type", 1},
                         {"spot_rank", 50},
                         {"provider", index % 3 == 0 ? 7 : 1},
                         {"spot_status", 1},
                         {"lat", place.latitude},
                         {"lon", place.longitude}};
    auto spot = KRSpot::initWithSpotData(KRDataRow(row));
    std::uniform_real_distribution<double> direction(0, 360);
    std::uniform_real_distribution<double> wind(2, 30);
    // Braced lists are evaluated from left to right, so the direction is drawn before the speed.
    // Swapping the two fields would change the scene.
    const fnd::Value reading{
        {"timestamp", "2014-03-05 04:00:00-08"}, {"dir", direction(random)}, {"avg", wind(random)}};
    spot->setObservation(KRObservation::initWithObservationData(KRDataRow(reading), "c", "kts", nullptr));
    return spot;
}

// Holds the delegate beside the map, so it lives at least as long as the scene that uses it.
struct Scene {
    std::shared_ptr<maps::MapView> map;
    std::shared_ptr<SpotMarkers> delegate;
};

// The order matters: the delegate is set before the annotations it makes views for, and the
// visible area before screen points are turned into coordinates. Callers get a map that is laid
// out.
Scene makeScene() {
    fnd::Device::setScale(kScale);
    Scene scene;
    scene.delegate = std::make_shared<SpotMarkers>();
    scene.map = fnd::make<maps::MapView>(gfx::Rect(0, 0, kWidth, kHeight));
    scene.map->setDelegate(scene.delegate);
    const maps::MapPoint center = maps::mapPointForCoordinate({54.2, 8.0});
    // Map points to one screen point, so the screen spans 320 * 8192 = 2621440 of them across.
    // Taking half the span from the centre puts the chosen place in the middle.
    const double size = 8192;
    scene.map->setVisibleMapRect(maps::MapRect::make(
        center.x - kWidth / 2 * size, center.y - kHeight / 2 * size, kWidth * size, kHeight * size));
    // A fixed seed gives the same places and winds on each call, so the benchmarks and the check
    // all work on equal scenes.
    std::mt19937 random(7);
    // The right margin is wider because a number plate reaches 25 + 27 = 52 points to the right of
    // its marker's origin.
    std::uniform_real_distribution<double> x(20, kWidth - 60);
    std::uniform_real_distribution<double> y(20, kHeight - 20);
    for (int i = 0; i < kMarkers; ++i) {
        const maps::Coordinate place =
            scene.map->convertPointToCoordinate({x(random), y(random)}, scene.map.get());
        scene.map->addAnnotation(benchSpot(i, place, random));
    }
    // Runs the main loop until the visible tiles are ready or the limit is reached. BareScreen
    // reads tiles from the cache only, so they have to be there before it is built.
    fnd::MainLoop::main().pumpUntil([&] { return scene.map->visibleTilesReady(); }, 120);
    // Marker positions are read from the views afterwards, so the layout must be settled first.
    scene.map->layoutIfNeeded();
    return scene;
}

// The same tiles and marker images by hand.
class BareScreen {
public:
    // Collects the images and places up front, so draw has only painting to do. Tiles go into the
    // list before markers, and draw keeps that order, which leaves the markers on top. The scene
    // has to be ready: a tile missing from the cache is left out.
    explicit BareScreen(const Scene& scene) {
        const maps::MapView& map = *scene.map;
        const int zoom = map.tileZoom();
        const double width = maps::TileKey::tileMapWidth(zoom);
        const maps::MapRect visible = map.visibleMapRect();
        // Starts at the tile holding the top edge and goes on while a tile begins above the bottom
        // edge. With tiles 100 wide and a view from 250 to 430, that gives 2, 3 and 4.
        for (long ty = static_cast<long>(std::floor(visible.minY() / width)); ty * width < visible.maxY();
             ++ty) {
            for (long tx = static_cast<long>(std::floor(visible.minX() / width)); tx * width < visible.maxX();
                 ++tx) {
                const maps::TileKey key{map.mapType(), zoom, tx, ty, kScale};
                if (auto image = maps::BaseMapTiles::shared().cachedTile(key)) {
                    items_.push_back({image, map.rectForMapRect(key.mapRect()), 0});
                }
            }
        }
        for (const auto& annotation : map.annotations()) {
            auto marker = std::dynamic_pointer_cast<KRSpotView>(map.viewForAnnotation(annotation));
            // A view that is absent or of another class adds no item.
            if (!marker) {
                continue;
            }
            const gfx::Point origin = marker->convertPointToView({0, 0}, scene.map.get());
            const auto& symbol = marker->windDirectionArrow();
            const gfx::AffineTransform& turn = symbol->transform();
            // The symbol's angle is recovered from its transform: a is the cosine and b the sine,
            // so a quarter turn with a = 0 and b = 1 gives pi / 2. The const is cast away only to
            // fit Item; draw just reads the image.
            items_.push_back({std::const_pointer_cast<gfx::Image>(symbol->image()),
                              {origin.x, origin.y, 30, 30},
                              std::atan2(turn.b, turn.a)});
            const auto& plate = marker->windSpeedLabelBackground();
            // A hidden plate is skipped, so the bare side is not charged for an image the view
            // tree leaves out.
            if (!plate->isHidden()) {
                items_.push_back({std::const_pointer_cast<gfx::Image>(plate->image()),
                                  {origin.x + 25, origin.y + 7.5, 27, 15},
                                  0});
            }
        }
        // Counts the annotations on the map, not the items, which also include tiles and plates.
        markers_ = map.annotations().size();
    }

    void draw(cairo_t* cr) const {
        cairo_save(cr);
        cairo_scale(cr, kScale, kScale);
        cairo_set_source_rgb(cr, 166 / 255.0, 205 / 255.0, 227 / 255.0);
        cairo_paint(cr);
        for (const Item& item : items_) {
            // A symbol or plate may have no image, and the lines below dereference it.
            if (!item.image) {
                continue;
            }
            cairo_save(cr);
            // Turns about the middle of the item: go to the centre, rotate, then step back by half
            // the size. An item at {100, 50, 30, 30} turns about (115, 65).
            cairo_translate(cr, item.rect.midX(), item.rect.midY());
            cairo_rotate(cr, item.angle);
            cairo_translate(cr, -item.rect.width() / 2, -item.rect.height() / 2);
            // Fits the image's pixels to the item's size in points: 60 pixels across 30 points
            // gives 0.5, whatever scale the image was made for.
            cairo_scale(cr, item.rect.width() / item.image->pixelWidth(),
                        item.rect.height() / item.image->pixelHeight());
            cairo_set_source_surface(cr, item.image->cairoSurface(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    }

    std::size_t markers() const { return markers_; }

private:
    // The rectangle is in points within the map view and the angle in radians about its middle.
    struct Item {
        std::shared_ptr<gfx::Image> image;
        gfx::Rect rect;
        double angle;
    };
    std::vector<Item> items_;
    std::size_t markers_ = 0;
};

// The same map is drawn in each pass, so pictures kept from an earlier pass can be used again.
// Building the scene inside the loop would lose that.
void MapScreenFrame(benchmark::State& state) {
    const Scene scene = makeScene();
    const ui::Renderer renderer(kScale);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        auto context = gfx::DrawingContext::forSurface(canvas.surface(), kScale);
        renderer.draw(*scene.map, *context);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

void MapScreenFreshMarkers(benchmark::State& state) {
    const Scene scene = makeScene();
    const ui::Renderer renderer(kScale);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    // Gathered before the loop, so looking up the views is not timed.
    std::vector<std::shared_ptr<ui::View>> markers;
    for (const auto& annotation : scene.map->annotations()) {
        if (auto marker = scene.map->viewForAnnotation(annotation)) {
            markers.push_back(marker);
        }
    }
    for (auto _ : state) {
        // Dropping the kept pictures is part of the measured pass and must come before the draw,
        // or the renderer could paint from them.
        for (const auto& marker : markers) {
            marker->setKeptPicture(nullptr);
        }
        auto context = gfx::DrawingContext::forSurface(canvas.surface(), kScale);
        renderer.draw(*scene.map, *context);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

void BareScreenFrameDrawing(benchmark::State& state) {
    const Scene scene = makeScene();
    const BareScreen bare(scene);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    // A new cairo context is made in each pass, to match the drawing context the view tree's loops
    // make in theirs.
    for (auto _ : state) {
        cairo_t* cr = cairo_create(canvas.surface());
        bare.draw(cr);
        cairo_destroy(cr);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BareScreenFrameDrawing)->Name(kBareScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MapScreenFrame)->Name(kMapScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MapScreenFreshMarkers)->Name("MapScreenFreshMarkers")->Unit(benchmark::kMicrosecond);

bool sceneIsSound() {
    // Asked before a scene is built, so that missing map data ends the run with a hint on how to
    // install it.
    if (maps::BaseMapData::shared().land(maps::MapDetail::Fine).paths.empty()) {
        std::printf("no base map data: run scripts/install-map-data\n");
        return false;
    }
    const Scene scene = makeScene();
    const BareScreen bare(scene);
    std::printf("%zu spot markers on the map\n", bare.markers());
    return bare.markers() == kMarkers;
}

} // namespace

int main(int argc, char** argv) {
    fnd::MainLoop::main().bindToCurrentThread();
    // Set before any scene is made, so the tiles drawn here go to a scratch folder that can be
    // deleted as a whole.
    const auto home = std::filesystem::temp_directory_path() / "velmora-map-screen-benchmark";
    fnd::AppDirectories::setHome(home);
    bench::RatioReporter reporter({kBareScreenFrame, "bare drawing"}, {kMapScreenFrame, "map screen"}, 1.5);
    // The status is kept so that the folder can be removed before returning. The error code
    // overload doesn't throw when the removal fails, so the result of the run still reaches the
    // caller.
    const int status = reporter.runMain(argc, argv, sceneIsSound);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
