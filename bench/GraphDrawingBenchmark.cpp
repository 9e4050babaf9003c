// The stand-in's drawing of a station's wind graph (640 x 300 points at scale
// 2, the default style with direction arrows, six hours either side of now),
// against stroking the graph's average wind as one polyline with bare cairo
// on the same pixels, in the same run. The target is at most twice the bare
// polyline's time.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/RatioReporter.h"
#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/WeatherPlace.h"
#include "tools/standin-server/WindGraph.h"

namespace {

// These must match the function names registered with BENCHMARK below, as main passes them to the
// reporter to name the two sides of the ratio.
constexpr const char* kBarePolyline = "BarePolyline";
constexpr const char* kStandinGraph = "StandinGraph";

// In points; with the scale of 2 the canvas is 1280 x 600 pixels.
constexpr double kGraphWidth = 640;
constexpr double kGraphHeight = 300;
constexpr double kGraphScale = 2;
// 2014-03-05 20:00 UTC, the afternoon breeze on the Californian coast.
constexpr double kGraphNow = 1394049600.0;

// What both benchmarks draw from. The flag stays false until a station is found and its series is
// long enough, so a default-made value counts as unusable.
struct GraphInputs {
    standin::WindGraphStyle style;
    standin::WindSeries series;
    bool sound = false;
};

// Prepared once, on the first call, and shared from then on. The benchmarks call it before their
// loops, so the catalogue search is never timed.
const GraphInputs& inputs() {
    static const GraphInputs prepared = [] {
        GraphInputs made;
        const auto catalog = standin::SpotCatalog::fromDataSet(standin::DataSet());
        // The catalogue stays a named local because this pointer is used after the search. A
        // station reporting at least every 5 minutes yields about 72 readings in six hours,
        // comfortably over the 50 asked for below.
        const standin::SpotRecord* station =
            catalog->nearest(37.8, -122.4, [](const standin::SpotRecord& spot) {
                return spot.type == 1 && spot.status == 1 && spot.reportMinutes <= 5;
            });
        if (station == nullptr) {
            return made;
        }
        const standin::WeatherPlace place = standin::WeatherPlace::ofSpot(*station);
        // The window is twelve hours with now in the middle, so the series has both readings and
        // forecast. The width is passed in pixels, 1280, not in points.
        made.series = standin::WindSeries::forPlace(place, kGraphNow - 6 * 3600.0, kGraphNow + 6 * 3600.0,
                                                    kGraphNow, "kts", 0, false, kGraphWidth * kGraphScale);
        made.style.axes = standin::Rgba::fromBytes(0x33, 0x33, 0x33);
        made.sound = made.series.observed.size() >= 50 && made.series.forecast.size() >= 5;
        return made;
    }();
    return prepared;
}

std::unique_ptr<standin::Canvas> makeCanvas() {
    return std::make_unique<standin::Canvas>(static_cast<int>(kGraphWidth * kGraphScale),
                                             static_cast<int>(kGraphHeight * kGraphScale), kGraphScale);
}

// The graph's average wind, observed and forecast, across the whole canvas.
std::vector<std::pair<double, double>> averagePolyline(const standin::WindSeries& series) {
    std::vector<std::pair<double, double>> points;
    // Starts at 1, not 0, so a series without gusts can't cause a division by zero below. Both
    // lists are searched first so that they share one scale.
    double strongest = 1.0;
    for (const auto* samples : {&series.observed, &series.forecast}) {
        for (const standin::WindSample& sample : *samples) {
            strongest = std::max(strongest, sample.gust.value_or(0.0));
        }
    }
    for (const auto* samples : {&series.observed, &series.forecast}) {
        for (const standin::WindSample& sample : *samples) {
            // Samples without an average are left out, and the line runs straight between their
            // neighbours.
            if (sample.average) {
                // A sample halfway through the window lands at x = 320. An average equal to the
                // strongest gust lands at y = 300 - 300 / 1.1, about 27, which leaves some room at
                // the top.
                points.emplace_back((sample.time - series.start) / (series.end - series.start) * kGraphWidth,
                                    kGraphHeight - *sample.average / (strongest * 1.1) * kGraphHeight);
            }
        }
    }
    return points;
}

void BarePolyline(benchmark::State& state) {
    const auto canvas = makeCanvas();
    const auto points = averagePolyline(inputs().series);
    // The surface borrows the canvas's pixels without owning them, so the canvas must outlive it
    // and the stride must be the canvas's own.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(canvas->pixelData(), CAIRO_FORMAT_ARGB32, canvas->pixelWidth(),
                                            canvas->pixelHeight(), canvas->stride());
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, kGraphScale, kGraphScale);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // With no current point, cairo_line_to acts as a move, so the first point starts the line
        // and needs no special case.
        for (const auto& [x, y] : points) {
            cairo_line_to(cr, x, y);
        }
        // The width is in scaled units, so the stroke is 4 pixels wide.
        cairo_set_line_width(cr, 2.0);
        cairo_set_source_rgb(cr, 33 / 255.0, 118 / 255.0, 214 / 255.0);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(surface);
}

// Paints into one canvas again and again. Handing the pixel pointer to DoNotOptimize and then
// clobbering memory keeps the compiler from dropping the painting as unused.
void StandinGraph(benchmark::State& state) {
    const auto canvas = makeCanvas();
    const GraphInputs& prepared = inputs();
    for (auto _ : state) {
        standin::WindGraph::paint(*canvas, prepared.style, prepared.series);
        benchmark::DoNotOptimize(canvas->pixelData());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BarePolyline)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandinGraph)->Unit(benchmark::kMicrosecond);

// The graph must really show the wind, or the comparison means nothing.
bool graphIsDrawn() {
    // Tested first, since without a station the series is still empty and painting it would prove
    // nothing.
    if (!inputs().sound) {
        std::printf("no reporting station with readings for the graph\n");
        return false;
    }
    const auto canvas = makeCanvas();
    standin::WindGraph::paint(*canvas, inputs().style, inputs().series);
    // Every second pixel in both directions gives 640 x 300 = 192000 samples, of which over 500
    // must be clearly bluer than red. Greys such as the axes have equal channels and don't count.
    int coloured = 0;
    for (int y = 0; y < canvas->pixelHeight(); y += 2) {
        for (int x = 0; x < canvas->pixelWidth(); x += 2) {
            const standin::Rgba pixel = canvas->pixel(x, y);
            coloured += pixel.blue > pixel.red + 0.3 ? 1 : 0;
        }
    }
    std::printf("%zu readings and %zu forecast steps; %d sampled pixels show the wind\n",
                inputs().series.observed.size(), inputs().series.forecast.size(), coloured);
    return coloured > 500;
}

} // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter({kBarePolyline, "bare polyline"}, {kStandinGraph, "stand-in graph"}, 2.0);
    return reporter.runMain(argc, argv, graphIsDrawn);
}
